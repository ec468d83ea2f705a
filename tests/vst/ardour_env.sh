# shellcheck shell=bash
# Sourced by the Ardour tests with <Vorlance.so> <source dir>: a scratch home
# for the host and our data folder, and the plug-in installed into it as the
# README says (scripts/install-vst.sh, with this build's files, into ~/.vst).
# Leaves the folder in $work and the installed folder in $vst.
plugin=$1
source_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vlx-ardour-XXXXXX")
trap '[ -n "${VLX_KEEP:-}" ] || rm -rf "$work"' EXIT
# Nothing of the user's: configuration, caches, plug-in paths and our data folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
export VORLANCE_SHARED_DIR=$work/shared
unset LXVST_PATH VST_PATH
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
BUILD_DIR=$(dirname "$(dirname "$plugin")") "$source_dir/scripts/install-vst.sh" --built >/dev/null
vst=$HOME/.vst
for file in Vorlance.so Vorlance.so.core qwxVSTscan; do
  [ -f "$vst/$file" ] || { echo "FAIL: scripts/install-vst.sh did not install $file into $vst"; exit 1; }
done
# The plug-in's session log shows what the host asked of it.
printf '[options]\nlog=true\n' >"$VORLANCE_SHARED_DIR/options.ini"

# The headless Lua host discovers no plug-ins itself: it is shown the folder
# (LXVST_PATH) and a scan of the bundle by the host's scanner, cached in the
# cache folder given. The host trusts a scan cache only when it is newer than
# the bundle, to the second: the bundle gets a time in the past.
scan_for_lua() {
  touch -d "@$(($(date +%s) - 60))" "$vst/Vorlance.so" "$vst/Vorlance.so.core"
  XDG_CACHE_HOME=$1 LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f "$vst/Vorlance.so"
  ls "$1"/ardour7/vst/*.v2i >/dev/null
}
