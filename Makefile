# Wraps the CMake build. `make test` and `make run` work on a fresh Debian 12 machine as root:
# both install what is missing first.

BUILD_DIR ?= build
SAN_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
# Seconds per fuzz target for `make fuzz`, and how many targets run at once.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
# Seconds per target of the short CI pass (nine targets, two at a time: about a minute).
FUZZ_CI_SECONDS ?= 12
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# The make that CMake's build runs inherits this: no "Entering directory" lines.
MAKEFLAGS += --no-print-directory

.PHONY: all deps test-deps fuzz-deps configure build build-for-test quiet-build test run demo package bench data images study-images validate test-sanitize fuzz-build fuzz fuzz-ci clean format tidy

all: build

# The Debian packages by group (tools/install-deps.sh): building and running need only the
# first; the tests add a few, fuzzing its compiler.
deps:
	@./tools/install-deps.sh build

test-deps:
	@./tools/install-deps.sh build test

fuzz-deps:
	@./tools/install-deps.sh build fuzz

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The build of `make test` after its own package check (build and test groups at once), so that
# the packages are looked up once.
build-for-test: test-deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The build before `make run` and `make demo`: one line, the compiler's output in a log that is
# shown only when the build fails.
quiet-build: configure
	@echo "Building in $(BUILD_DIR)/ (log: $(BUILD_DIR)/build.log)"
	@cmake --build $(BUILD_DIR) -j $(JOBS) >$(BUILD_DIR)/build.log 2>&1 || \
	  { cat $(BUILD_DIR)/build.log; exit 1; }

test: build-for-test
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The main job: the calculator window in work/ (the worked example when there is no display).
run: quiet-build
	@./tools/run-main.sh $(BUILD_DIR)

# The worked example: fluencalc, a seeded phantomrun and phantomview on the shipped data, in a
# fresh work/demo/ (the user's files in work/ are never touched).
demo: quiet-build
	@./tools/run-demo.sh $(BUILD_DIR)

# The Debian package of the installation (CPack), written into the build folder.
package: build
	@./tools/install-deps.sh package
	@cd $(BUILD_DIR) && cpack -G DEB

bench: build
	@./tools/run-bench.sh $(BUILD_DIR)

data:
	@./tools/make-data.sh

# Pictures of both editions' windows for the README, rendered off screen into docs/images/.
images: build
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/fluenview-render docs/images

# The README's pictures of a study: a seeded run of 10^7 histories and a reference run of the
# same inputs, drawn and compared by phantomview, into docs/images/.
study-images: build
	@./tools/make-study-pictures.sh $(BUILD_DIR)

# The validation report docs/validation.md with its plots in docs/validation/: the model and the
# Monte Carlo against reference data and closed forms, a few minutes on two cores. Exits non-zero
# when a check leaves its tolerance. VALIDATE_LONG=1 compares the generators at 10^8 histories.
VALIDATE_LONG ?=
validate: test-deps build
	@/usr/bin/python3 tools/validation/validate.py --build $(BUILD_DIR) --out docs \
	  --mode $(if $(VALIDATE_LONG),long,default)

# The whole test suite under AddressSanitizer (with leak checks) and UndefinedBehaviorSanitizer;
# any finding fails its test. Leaks inside system libraries are suppressed by the list in
# tools/sanitizer, never leaks of project code.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitizer/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Two tests check results rather than memory and repeat under the sanitizers what `make test`
# checks, at a fraction of the speed: the physics validation (its statistical bands) and the
# staged installation (the package's layout); every program path they run is run under the
# sanitizers by the programs' own tests.
SAN_SKIP = ^(validation_short|staged_install)$$

test-sanitize: test-deps
	@cmake -S . -B $(SAN_DIR) -DXRAY_SANITIZE=ON -DXRAY_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(SAN_DIR) -j $(JOBS)
	@cd $(SAN_DIR) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS) -E '$(SAN_SKIP)'

# The libFuzzer targets of the file readers, built with clang in a build of their own.
fuzz-build: fuzz-deps
	@cmake -S . -B $(FUZZ_DIR) -DXRAY_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	@./tools/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

fuzz-ci: fuzz-build
	@./tools/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_CI_SECONDS) $(JOBS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# The naming checks of .clang-tidy (per folder) over every source file of the build (after it, for
# the files it generates); not part of `make test`.
tidy: build
	@./tools/install-deps.sh tidy
	@./tools/run-tidy.sh $(BUILD_DIR)

clean:
	@rm -rf $(BUILD_DIR) $(SAN_DIR) $(FUZZ_DIR)
