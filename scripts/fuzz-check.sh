#!/usr/bin/env bash
# Builds the whole tree with clang, libFuzzer and ASan/UBSan in a build folder of
# its own and replays each fuzz target's seed corpus once, so neither the clang
# build nor the fuzz targets can rot.
# Usage: scripts/fuzz-check.sh [build-dir]   (JOBS sets the parallelism)
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_DIR=${1:-${FUZZ_BUILD_DIR:-build-fuzz}}
JOBS=${JOBS:-$(nproc)}

# Line tables only: a finding keeps its file and line, the folder a third the size.
CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DVLX_FUZZ=ON -DVLX_BUILD_BENCH=OFF
cmake --build "$FUZZ_DIR" --parallel "$JOBS"

# A leak in a reader would show here; the replay stops at the first finding.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$FUZZ_DIR" -L fuzz --output-on-failure -j "$JOBS" --timeout 600
