#!/usr/bin/env bash
# Installs the project's data files into a shared data folder (created when missing).
# Usage: scripts/install-data.sh [folder]; default: the folder the program uses.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ge 1 ]; then
  dest=$1
elif [ -n "${VORLANCE_SHARED_DIR:-}" ]; then
  dest=$VORLANCE_SHARED_DIR
else
  dest="${XDG_DATA_HOME:-$HOME/.local/share}/Ostrel Electronics/Vorlance"
fi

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
