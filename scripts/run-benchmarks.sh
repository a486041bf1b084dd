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
  # A benchmark that gives up (SkipWithError) still exits 0; only its result tells.
  if grep -Eq '"error_occurred": *true' "$out/$name.json"; then
    echo "$name: a benchmark gave up with an error" >&2
    exit 1
  fi
done
for script in bench/load_*.py; do
  name=$(basename "$script" .py)
  echo "-- $name"
  /usr/bin/python3 "$script" --build "$build" --brief | tee "$out/$name.txt"
done
