#!/usr/bin/env bash
# Builds everything and runs every test. Installs what is missing first and
# starts what the tests need (a virtual display); stops it again afterwards.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --parallel "$JOBS"

# Tests never touch the user's data folder.
scratch=$(mktemp -d /tmp/vlx-test-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export VORLANCE_SHARED_DIR="$scratch/shared"
./scripts/install-data.sh "$VORLANCE_SHARED_DIR"
export XDG_DATA_HOME="$scratch/xdg"

# One virtual display for the whole run; xvfb-run stops it when ctest ends.
xvfb-run -a -s '-screen 0 1280x1024x24' \
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 900

# The sanitizer job (CI sets VLX_SANITIZE=1): see scripts/sanitize.sh.
if [ "${VLX_SANITIZE:-0}" = 1 ]; then
  JOBS="$JOBS" ./scripts/sanitize.sh all
fi
