#!/usr/bin/env bash
# Builds the VST 2 plug-in and installs it for this user: Vorlance.so, its
# companion Vorlance.so.core and the vsthost module's scan helper qwxVSTscan,
# side by side in one folder, and the data files into the shared data folder.
# Usage: scripts/install-vst.sh [--built] [folder]; default folder: ~/.vst
#   --built  installs what $BUILD_DIR (default: build) holds, building nothing.
set -euo pipefail

build_it=1
if [ "${1:-}" = --built ]; then
  build_it=
  shift
fi
dest=${1:-$HOME/.vst}
# A relative folder is taken from where we were called, before we move to the checkout.
case $dest in
  /*) ;;
  *) dest=$PWD/$dest ;;
esac
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

if [ -n "$build_it" ]; then
  ./scripts/setup-deps.sh --run
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVLX_BUILD_TESTS=OFF -DVLX_BUILD_BENCH=OFF
  cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" --target Vorlance_vst firstbank userguide
fi
BUILD_DIR="$BUILD_DIR" ./scripts/install-data.sh

for file in Vorlance.so Vorlance.so.core qwxVSTscan; do
  if [ ! -f "$BUILD_DIR/vst/$file" ]; then
    echo "install-vst: $BUILD_DIR/vst/$file is not built (ninja -C $BUILD_DIR Vorlance_vst)" >&2
    exit 1
  fi
done

# Each file is copied beside its place and renamed over it, so that a host
# scanning the folder meanwhile never loads half a file. The bundle, which
# hosts look for, comes last, when its companion is in place.
mkdir -p "$dest"
pending=
trap '[ -z "$pending" ] || rm -f "$pending"' EXIT
for file in Vorlance.so.core qwxVSTscan Vorlance.so; do
  pending=$(mktemp "$dest/.$file.XXXXXX")
  install -m 0755 "$BUILD_DIR/vst/$file" "$pending"
  mv -f "$pending" "$dest/$file"
  pending=
done
echo "Installed Vorlance.so, Vorlance.so.core and qwxVSTscan in $dest"
