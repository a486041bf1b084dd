#!/usr/bin/env bash
# Runs a libFuzzer target deterministically over its committed corpus.
# Usage: scripts/run-fuzz.sh FUZZER CORPUS_DIR RUNS
# New inputs go to a scratch directory, so the committed corpus only changes by hand; a crash
# leaves its input in the scratch directory's artifacts and fails the test.
set -euo pipefail
fuzzer=$1 corpus=$2 runs=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/new" "$corpus"
if ! "$fuzzer" -seed=1 -runs="$runs" -max_total_time=60 -artifact_prefix="$scratch/" "$scratch/new" "$corpus"; then
  for crash in "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-*; do
    [ -e "$crash" ] && { echo "crashing input (add it to $corpus):"; od -A x -t x1z "$crash" | head -20; }
  done
  exit 1
fi
