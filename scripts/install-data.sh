#!/usr/bin/env bash
# Installs the project's data files into a shared data folder (created when missing).
# Usage: scripts/install-data.sh [folder]; default: the folder the program uses.
# The first bank and the user guide are made by the build: they are taken from
# $BUILD_DIR (default: build) when it holds them.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ge 1 ]; then
  dest=$1
elif [ -n "${VORLANCE_SHARED_DIR:-}" ]; then
  dest=$VORLANCE_SHARED_DIR
else
  dest="${XDG_DATA_HOME:-$HOME/.local/share}/Ostrel Electronics/Vorlance"
fi

build=${BUILD_DIR:-build}
mkdir -p "$dest"
install -m 0644 data/keys/utility_keys.txt "$dest/utility_keys.txt"

# The skin: images, layouts and module descriptions (made by tools/skingen).
mkdir -p "$dest/skins"
install -m 0644 skins/* "$dest/skins/"

# Impulse responses of our own making (tools/irgen), sub-folders included.
for folder in impulses reverbs; do
  (cd data && find "$folder" -type f -name '*.ewav' -print0) | while IFS= read -r -d '' file; do
    install -D -m 0644 "data/$file" "$dest/$file"
  done
done

# Speaker-model files of our own making (tools/spkgen).
mkdir -p "$dest/speakers"
install -m 0644 data/speakers/*.eq8 "$dest/speakers/"

# Folders the program writes into but never creates: banks and saved module
# parameter files.
mkdir -p "$dest/banks" "$dest/moduleparams"

# The first bank (made by tools/bankgen); a bank 0 of the user's own stays.
if [ -f "$build/data/banks/0.bank" ]; then
  if [ ! -e "$dest/banks/0.bank" ]; then
    install -m 0644 "$build/data/banks/0.bank" "$dest/banks/0.bank"
  fi
else
  echo "install-data: $build/data/banks/0.bank is not built yet (ninja -C $build firstbank)" >&2
fi

# The user guide (made by tools/guidegen from docs/userguide.txt).
if [ -f "$build/docs/userguide.pdf" ]; then
  install -m 0644 "$build/docs/userguide.pdf" "$dest/userguide.pdf"
else
  echo "install-data: $build/docs/userguide.pdf is not built yet (ninja -C $build userguide)" >&2
fi
