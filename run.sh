#!/usr/bin/env bash
# Sets up, builds and starts the headless gateway on a demo home (build/demo) whose ports are
# unprivileged. Ctrl+C ends it; "kill -HUP <pid>" restarts it with the stored settings.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages $BUILD_PACKAGES
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >/dev/null
cmake --build build -j "$(nproc)" --target qarn qarn-phonesim

home=build/demo
http_port=8080
snpp_port=4444
mkdir -p "$home"
build/qarn --home "$home" config set HttpPort "$http_port"
build/qarn --home "$home" config set SnppPort "$snpp_port"

# Route 1: a simulated AT phone on "COM1" (the link dev/COM1), covering every number.
sim_inbox="$home/sim-inbox"
sim_outbox="$home/sim-outbox.txt"
mkdir -p "$home/dev" "$sim_inbox"
build/qarn --home "$home" config set GsmEn1 T
build/qarn --home "$home" config set GsmPhoneType1 1
build/qarn --home "$home" config set GsmPortStr1 "COM1 baud=115200"
build/qarn --home "$home" config set GsmPhonePrefix1 "0,1,2,3,4,5,6,7,8,9"
# It answers each submit asking for a status report with a delivered one, as a +CDS line.
build/tools/phonesim/qarn-phonesim --link "$home/dev/COM1" --mode siemens \
    --inbox "$sim_inbox" --outbox "$sim_outbox" --reports delivered --report-delay 500 --cds \
    2>>"$home/sim-stderr.txt" &
sim_pid=$!
# The gateway takes over this shell's process id; the simulator ends with it.
( while kill -0 $$ 2>/dev/null; do sleep 1; done; kill "$sim_pid" 2>/dev/null ) &

# The demo's API token, made anew each run (only its hash is kept).
build/qarn --home "$home" token remove demo 2>/dev/null || true
token=$(build/qarn --home "$home" token add demo)

cat <<INFO
Qarn demo gateway, home $(cd "$home" && pwd)/
  web site:  http://127.0.0.1:$http_port/
  send page: http://127.0.0.1:$http_port/send.htm
  sent SMS:  $(cd "$home" && pwd)/sim-outbox.txt (one submitted unit in hex per line)
  received:  drop an SMS-DELIVER unit in hex into $(cd "$home" && pwd)/sim-inbox/;
             it becomes an insms file in $(cd "$home" && pwd)/Msg/
  SNPP:      telnet 127.0.0.1 $snpp_port
  queue:     build/qarn --home $home send +79021234567 Hello; build/qarn --home $home messages
  reports:   build/qarn --home $home send --report +79021234567 Hello; build/qarn --home $home message ID
  API token: $token
  API send:  curl -H 'Authorization: Bearer $token' -H 'Content-Type: application/json' -d '{"to": "+79021234567", "text": "Hello"}' http://127.0.0.1:$http_port/api/v1/messages
  API state: curl -H 'Authorization: Bearer $token' 'http://127.0.0.1:$http_port/api/v1/messages?limit=1'
  settings:  build/qarn --home $home config list
  restart:   kill -HUP $$   (the gateway keeps this process id)
  stop:      Ctrl+C
INFO
exec build/qarn --home "$home" --headless
