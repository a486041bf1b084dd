#!/usr/bin/env bash
# Sets up, builds and starts the gateway.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages $BUILD_PACKAGES
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >/dev/null
cmake --build build -j "$(nproc)" --target qarn
exec build/qarn --help
