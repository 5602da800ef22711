# Wraps the CMake build. `make test` and `make run` work on a fresh Debian 12 machine as root:
# both install what is missing first.

BUILD_DIR ?= build
SAN_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run demo bench data images test-sanitize clean format

all: build

deps:
	@./tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The main job: the calculator window in work/ (the headless pipeline when there is no display).
run: build
	@./tools/run-main.sh $(BUILD_DIR)

# The worked example: fluencalc, phantomrun and phantomview on the shipped data, in work/.
demo: build
	@./tools/run-demo.sh $(BUILD_DIR)

bench: build
	@./tools/run-bench.sh $(BUILD_DIR)

data:
	@./tools/make-data.sh

# Pictures of both editions' windows for the README, rendered off screen into docs/images/.
images: build
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/fluenview-render docs/images

test-sanitize: deps
	@cmake -S . -B $(SAN_DIR) -DXRAY_SANITIZE=ON -DXRAY_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(SAN_DIR) -j $(JOBS)
	@cd $(SAN_DIR) && ctest --output-on-failure -j $(JOBS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) $(SAN_DIR)
