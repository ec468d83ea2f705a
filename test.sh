#!/usr/bin/env bash
# Builds everything and runs every test. Installs what is missing first and
# starts what the tests need (a virtual display); stops it again afterwards.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup-deps.sh --all

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

# On CI the normal, clang and sanitizer builds would sit on the disk together
# (about 20 GB with a cold compiler cache); there each folder is removed once its
# tests have run. Locally they stay, so the next run builds incrementally.
if [ "${CI:-0}" != 0 ] && [ "${CI:-}" != false ]; then
  export VLX_PRUNE_BUILDS=${VLX_PRUNE_BUILDS:-1}
fi
prune() {  # folder
  if [ "${VLX_PRUNE_BUILDS:-0}" = 1 ]; then
    rm -rf "$1"
  fi
  df -h . | tail -n 1 | awk '{print "Disk: " $4 " free"}'
}
df -h . | tail -n 1 | awk '{print "Disk: " $4 " free"}'

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLX_BUILD_TESTS=ON -DVLX_BUILD_BENCH=ON
cmake --build "$BUILD_DIR" --parallel "$JOBS"

# Tests never touch the user's data folder.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vlx-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Nor do they leave anything in the temporary folder: they are given one of
# their own, which must be empty again after each part of the run.
export TMPDIR="$scratch/tmp"
mkdir "$TMPDIR"
left_nothing() {  # the part of the run
  local left
  left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1)
  if [ -n "$left" ]; then
    echo "$1 left this in the temporary folder:" >&2
    printf '%s\n' "$left" >&2
    return 1
  fi
}
export VORLANCE_SHARED_DIR="$scratch/shared"
BUILD_DIR="$BUILD_DIR" ./scripts/install-data.sh "$VORLANCE_SHARED_DIR"
export XDG_DATA_HOME="$scratch/xdg"

# A JACK dummy server of our own name (a clocked sound device without a card):
# a server that already runs is left alone, and a failed start leaves the tests
# that need one to start their own. Stopped by its pid when the run ends.
export JACK_NO_START_SERVER=1
jack_pid=""
if jack_pid=$(./scripts/jack-dummy.sh start "vlxtest-$$"); then
  export JACK_DEFAULT_SERVER="vlxtest-$$"
else
  echo "Could not start a JACK dummy server; the audio tests start their own." >&2
  jack_pid=""
fi
trap '[ -n "$jack_pid" ] && ./scripts/jack-dummy.sh stop "$jack_pid"; rm -rf "$scratch"' EXIT

# One virtual display for the whole run; xvfb-run stops it when ctest ends.
xvfb-run -a -s '-screen 0 1280x1024x24' \
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 900
left_nothing "The tests"
prune "$BUILD_DIR"

# The whole tree once more with clang, libFuzzer and ASan/UBSan, and one replay of
# every fuzz target's seed corpus, so the clang build cannot rot.
if [ "${VLX_SKIP_FUZZ:-0}" != 1 ]; then
  JOBS="$JOBS" ./scripts/fuzz-check.sh "${FUZZ_BUILD_DIR:-build-fuzz}"
  left_nothing "The fuzz check"
  prune "${FUZZ_BUILD_DIR:-build-fuzz}"
fi

# The sanitizer job (VLX_SANITIZE=1, as CI sets it): see scripts/sanitize.sh.
if [ "${VLX_SANITIZE:-0}" = 1 ]; then
  JOBS="$JOBS" ./scripts/sanitize.sh all
  left_nothing "The sanitizer job"
fi
