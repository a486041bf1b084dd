#!/usr/bin/env bash
# Sets up and runs every test: a g++ Release build with assertions, then clang builds under
# AddressSanitizer with UndefinedBehaviorSanitizer (with the fuzz targets) and under
# ThreadSanitizer (without Qt). Any failure ends it with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev python3 python3-gammu curl \
  chromium chromium-driver python3-selenium libnet-snpp-perl lighttpd xvfb trayer x11-utils imagemagick python3-xlib \
  util-linux procps"
ensure_packages $BUILD_PACKAGES $TEST_PACKAGES

jobs=$(nproc)
started=$(date +%s)
stage_start=$started
stage() {
  local now
  now=$(date +%s)
  printf '== %s: %d s\n' "$1" $((now - stage_start))
  stage_start=$now
}

build() { # DIR CMAKE-ARGS...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build build -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc
stage "g++ build"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
stage "g++ tests"
scripts/run-benchmarks.sh build
stage "benchmarks (one brief run each)"

build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DQARN_SANITIZE=address,undefined -DQARN_FUZZ=ON -DQARN_BENCH=OFF
stage "clang ASan+UBSan build"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600 -L 'unit|sanitize|fuzz'
stage "ASan+UBSan tests and fuzzing"

build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DQARN_SANITIZE=thread -DQARN_WITH_QT=OFF -DQARN_BENCH=OFF
stage "clang TSan build"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan -j "$jobs" --output-on-failure --timeout 900 -L 'unit|sanitize'
stage "TSan tests"

printf '== all tests passed in %d s\n' $(( $(date +%s) - started ))
