#!/usr/bin/env bash
# Installs the Debian packages of the groups named on the command line, but only those that are
# missing, so that a machine that has them all never touches apt. Groups:
#   build        configure, build and run everything `make build` makes (the tests and
#                benchmarks included, the Python module with pybind11), and the fonts the
#                windows draw with
#   test         what some tests use besides the build: GNU parallel and h5py for the README's
#                recipe test (it is skipped without them); numpy, matplotlib, h5py and scipy for
#                the validation report (`make validate` and its short version among the tests);
#                python3-debian, whose reader of Debian's copyright format checks the installed
#                copyright file (staged install test); an X server without a screen and a window
#                manager for the window test that needs one (it is skipped without them);
#                pytest, numpy and matplotlib for the Python module's tests
#   cluster      Slurm (controller, node daemon, client commands) and munge, for the test that
#                runs the README's job-array recipe on a private single-node cluster (it is
#                skipped without them); CI installs them
#   fuzz         clang and its fuzzing runtime for `make fuzz`
#   screenshots  an X server without a screen, to take pictures of the real windows by hand
#   tidy         clang-tidy for `make tidy`
#   profile      valgrind, whose callgrind counts the instructions per history of
#                bench/history_cost.sh
#   package      what CPack's Debian generator calls for `make package` (dpkg-shlibdeps, file)
#   all          every group (the default)
set -euo pipefail

group_packages() {
  case "$1" in
    build)
      echo cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev \
        qt6-base-dev fonts-liberation fonts-ipafont-gothic \
        libhdf5-dev libcli11-dev librandom123-dev libtiff-dev libtomlplusplus-dev help2man \
        python3-dev pybind11-dev python3-pybind11 ;;
    test) echo parallel python3-h5py python3-numpy python3-matplotlib python3-scipy python3-debian \
        xvfb twm python3-pytest ;;
    cluster) echo slurmctld slurmd slurm-client munge ;;
    package) echo dpkg-dev file ;;
    fuzz) echo clang libclang-rt-14-dev ;;
    screenshots) echo xvfb xauth ;;
    tidy) echo clang-tidy ;;
    profile) echo valgrind ;;
    all) for g in build test cluster fuzz screenshots tidy package profile; do group_packages "$g"; done ;;
    *)
      echo "error: unknown package group '$1' (build, test, cluster, fuzz, screenshots, tidy, package, profile or all)" >&2
      return 1 ;;
  esac
}

packages=()
for group in "${@:-all}"; do
  list=$(group_packages "$group")
  read -r -a words <<<"$(echo $list)"
  packages+=("${words[@]}")
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "error: packages are missing and this is not root; install them with apt-get: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
