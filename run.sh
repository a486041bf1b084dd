#!/usr/bin/env bash
# Sets up, builds and starts the headless gateway on a demo home (build/demo) whose ports are
# unprivileged. Ctrl+C ends it; "kill -HUP <pid>" restarts it with the stored settings.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages $BUILD_PACKAGES
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >/dev/null
cmake --build build -j "$(nproc)" --target qarn

home=build/demo
http_port=8080
snpp_port=4444
mkdir -p "$home"
build/qarn --home "$home" config set HttpPort "$http_port"
build/qarn --home "$home" config set SnppPort "$snpp_port"

cat <<INFO
Qarn demo gateway, home $(cd "$home" && pwd)/
  web site:  http://127.0.0.1:$http_port/
  SNPP:      telnet 127.0.0.1 $snpp_port
  settings:  build/qarn --home $home config list
  restart:   kill -HUP $$   (the gateway keeps this process id)
  stop:      Ctrl+C
INFO
exec build/qarn --home "$home" --headless
