#!/usr/bin/env bash
# Sets every 4-byte word of every registered module's record alone to each hostile
# value, in both engines, and checks the output stays finite and below 1e6
# (tests/Vorlance/word_sweep.cpp). Modules run in parallel, one process each.
# With RANDOM_RECORDS=N, N records per module and engine instead, each with two to
# eight random words set together, to hostile or stray finite values (SEED picks
# another draw; SECONDS_EACH sets how long each record plays).
# Usage: scripts/word-sweep.sh [module...]   (BUILD_DIR, JOBS, RATE, RANDOM_RECORDS, SEED, SECONDS_EACH)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-8}
RATE=${RATE:-48000}
ninja -C "$BUILD_DIR" vlx_word_sweep >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# A copy: a rebuild during the run does not change the program half-way.
tool="$out/vlx_word_sweep"
cp "$BUILD_DIR/tests/Vorlance/vlx_word_sweep" "$tool"
extra="${RANDOM_RECORDS:+--random $RANDOM_RECORDS}${SEED:+ --seed $SEED}${SECONDS_EACH:+ --seconds $SECONDS_EACH}"

start=$(date +%s)
if [ $# -gt 0 ]; then printf '%s\n' "$@"; else "$tool" --list; fi |
  xargs -P "$JOBS" -I{} sh -c '"$1" --rate "$2" $5 "$3" > "$4/$3.txt" 2>&1 || true' _ "$tool" "$RATE" {} "$out" "$extra"
took=$(( $(date +%s) - start ))

cat "$out"/*.txt | grep '^FAIL' || true
cat "$out"/*.txt | awk -v mode="${RANDOM_RECORDS:+random records of 2..8 words}" -v took="$took" '
  /^MODULE/ { modules++; words += $4; runs += $8; fails += $10 }
  /^FAIL/ && !/ offset | words / { broken++ }
  END {
    printf "%d modules, %d words, 2 engines%s: %d runs, %d failures; %d s\n", modules, words,
      mode == "" ? "" : ", " mode, runs, fails, took
    exit (fails + broken) > 0
  }'
