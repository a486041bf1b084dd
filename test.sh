#!/usr/bin/env bash
# Sets up and runs every test: the include check of the modules, a g++ Release build with
# assertions, then clang builds under AddressSanitizer with UndefinedBehaviorSanitizer (with the
# fuzz targets) and under ThreadSanitizer (without Qt). Any failure ends it with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev python3 python3-gammu curl \
  chromium chromium-driver python3-selenium libnet-snpp-perl lighttpd xvfb trayer x11-utils imagemagick python3-xlib \
  util-linux procps prometheus python3-jsonschema systemd mandoc postgresql"
ensure_packages $BUILD_PACKAGES $TEST_PACKAGES
ensure_localhost

# The module check (every include against the declarations, the declared graph against the
# layers) stops the run before any build.
python3 scripts/check-includes.py

jobs=$(nproc)
started=$(date +%s)
stage_start=$started
stage() {
  local now
  now=$(date +%s)
  printf '== %s: %d s\n' "$1" $((now - stage_start))
  stage_start=$now
}

build() { # DIR CXX-COMPILER CMAKE-ARGS...
  local dir=$1 cxx=$2
  shift 2
  # A build directory configured with another compiler would make CMake drop this run's
  # settings along with its cache: start that directory afresh instead.
  if [ -f "$dir/CMakeCache.txt" ]; then
    local cached
    cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")
    [ "$cached" = "$cxx" ] || [ "$cached" = "$(command -v "$cxx")" ] || rm -rf "$dir"
  fi
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build build g++ -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc
stage "g++ build"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
stage "g++ tests"
scripts/run-benchmarks.sh build
stage "benchmarks (one brief run each)"
scripts/check-package.sh build/package
stage "Debian package (build, lintian, install in a fresh root, the service booted)"

build build-asan clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DQARN_SANITIZE=address,undefined -DQARN_FUZZ=ON -DQARN_BENCH=OFF
stage "clang ASan+UBSan build"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600 -L 'unit|sanitize|fuzz'
stage "ASan+UBSan tests and fuzzing"

build build-tsan clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DQARN_SANITIZE=thread -DQARN_WITH_QT=OFF -DQARN_BENCH=OFF
stage "clang TSan build"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan -j "$jobs" --output-on-failure --timeout 900 -L 'unit|sanitize'
stage "TSan tests"

printf '== all tests passed in %d s\n' $(( $(date +%s) - started ))
