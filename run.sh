#!/usr/bin/env bash
# Sets up what is missing, builds the standalone program and its data (first
# bank, user guide), and starts it. Tests and benchmarks are left to ./test.sh.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup-deps.sh --run

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVLX_BUILD_TESTS=OFF -DVLX_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" --target Vorlance_Live firstbank userguide
BUILD_DIR="$BUILD_DIR" ./scripts/install-data.sh

if [ -x "$BUILD_DIR/Vorlance_Live_All/Vorlance_Live" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Vorlance_Live needs a display (an X or Wayland session, or xvfb-run)." >&2
    exit 1
  fi
  if ! JACK_NO_START_SERVER=1 jack_lsp >/dev/null 2>&1 && ! grep -qs '^ *[0-9]' /proc/asound/cards; then
    echo "No sound card and no JACK server found. Start one, for example:" >&2
    echo "  jackd -d dummy -r 48000 &      (no sound card: a silent, clocked device)" >&2
    echo "  jackd -d alsa -d hw:0 &        (a sound card)" >&2
    echo "then choose File > Audio devices in Vorlance_Live." >&2
  fi
  exec "$BUILD_DIR/Vorlance_Live_All/Vorlance_Live"
fi
echo "The build finished without $BUILD_DIR/Vorlance_Live_All/Vorlance_Live; see the build output above." >&2
exit 1
