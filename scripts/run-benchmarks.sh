#!/usr/bin/env bash
# Runs every benchmark of a build once, briefly, to prove it works; figures go to
# BUILD/bench-results/. Usage: scripts/run-benchmarks.sh BUILD
set -euo pipefail
build=$1
out="$build/bench-results"
mkdir -p "$out"
shopt -s nullglob
for bench in "$build"/bench/bench_*; do
  [ -x "$bench" ] || continue
  name=$(basename "$bench")
  echo "-- $name"
  "$bench" --benchmark_min_time=0.01 --benchmark_out="$out/$name.json" --benchmark_out_format=json
done
for script in bench/load_*.py; do
  name=$(basename "$script" .py)
  echo "-- $name"
  /usr/bin/python3 "$script" --build "$build" --brief | tee "$out/$name.txt"
done
