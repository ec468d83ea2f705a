#!/usr/bin/env bash
# Installs the project's data files into a shared data folder (created when missing).
# Usage: scripts/install-data.sh [folder]; default: the folder the program uses.
# The first bank and the user guide are made by the build: they are taken from
# $BUILD_DIR (default: build) when it holds them.
set -euo pipefail

if [ $# -ge 1 ]; then
  dest=$1
elif [ -n "${VORLANCE_SHARED_DIR:-}" ]; then
  dest=$VORLANCE_SHARED_DIR
else
  dest="${XDG_DATA_HOME:-$HOME/.local/share}/Ostrel Electronics/Vorlance"
fi
# A relative folder is taken from where we were called, before we move to the checkout.
case $dest in
  /*) ;;
  *) dest=$PWD/$dest ;;
esac
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}

# put <folder> <file>...: the files into the folder under their own names. They
# are copied into a hidden folder beside their place and then renamed into it,
# so that a set-up that fails (a full disk) or is stopped leaves every file
# whole or absent. Stopped by TERM or INT, it removes that folder once the copy
# under way has ended (an EXIT trap alone runs at once, while the copy still
# writes into it), and stops by the same signal.
pending=
drop_pending() {
  [ -z "$pending" ] || rm -rf "$pending"
  pending=
}
trap drop_pending EXIT
trap 'drop_pending; trap - INT; kill -INT $$' INT
trap 'drop_pending; trap - TERM; kill -TERM $$' TERM
put() {
  local dir=$1 file moved=()
  shift
  [ $# -gt 0 ] || return 0
  mkdir -p "$dir"
  # Named before it exists, so that a signal never finds it made but unnamed;
  # made by this run alone (mkdir fails on a name that is there already).
  local tries=0
  until pending="$dir/.install-$$-$RANDOM$RANDOM"; mkdir "$pending" 2>/dev/null; do
    pending=
    tries=$((tries + 1))
    if [ $tries -ge 20 ]; then
      echo "install-data: cannot make a staging folder in $dir" >&2
      return 1
    fi
  done
  for file in "$@"; do moved+=("$pending/${file##*/}"); done
  if install -m 0644 "$@" "$pending/" && mv -f -t "$dir" "${moved[@]}"; then
    rmdir "$pending"
    pending=
    return 0
  fi
  rm -rf "$pending"
  pending=
  return 1
}

# What a run that was killed (SIGKILL runs no trap) left: its staging folders.
# Its copy may still be writing into one, which then may not go at once: this
# run stages under names of its own and tries again when it has done.
drop_stale() {
  [ ! -d "$dest" ] || find "$dest" -type d -name '.install-*' -prune -exec rm -rf {} + 2>/dev/null || true
}
drop_stale

mkdir -p "$dest"
put "$dest" data/keys/utility_keys.txt

# The skin: images, layouts and module descriptions (made by tools/skingen).
put "$dest/skins" skins/*

# Impulse responses of our own making (tools/irgen), sub-folders included.
for folder in impulses reverbs; do
  while IFS= read -r -d '' sub; do
    files=()
    while IFS= read -r -d '' file; do files+=("$file"); done < <(find "data/$sub" -maxdepth 1 -type f -name '*.ewav' -print0)
    put "$dest/$sub" "${files[@]}"
  done < <(cd data && find "$folder" -type d -print0)
done

# Speaker-model files of our own making (tools/spkgen).
put "$dest/speakers" data/speakers/*.eq8

# Folders the program writes into but never creates: banks and saved module
# parameter files.
mkdir -p "$dest/banks" "$dest/moduleparams"

# The first bank (made by tools/bankgen); a bank 0 of the user's own stays,
# even a link that points nowhere.
if [ -f "$build/data/banks/0.bank" ]; then
  if [ ! -e "$dest/banks/0.bank" ] && [ ! -L "$dest/banks/0.bank" ]; then
    put "$dest/banks" "$build/data/banks/0.bank"
  fi
else
  echo "install-data: $build/data/banks/0.bank is not built yet (ninja -C $build firstbank)" >&2
fi

# The user guide (made by tools/guidegen from docs/userguide.txt).
if [ -f "$build/docs/userguide.pdf" ]; then
  put "$dest" "$build/docs/userguide.pdf"
else
  echo "install-data: $build/docs/userguide.pdf is not built yet (ninja -C $build userguide)" >&2
fi

drop_stale
