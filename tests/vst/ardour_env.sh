# shellcheck shell=bash
# Sourced by the Ardour tests with <Vorlance.so> <source dir>: a scratch home
# for the host and our data folder, the bundle installed beside its companion
# as a user does, and scanned by the host. Leaves the folder in $work.
plugin=$1
source_dir=$2
work=$(mktemp -d /tmp/vlx-ardour-XXXXXX)
trap '[ -n "${VLX_KEEP:-}" ] || rm -rf "$work"' EXIT
# Nothing of the user's: configuration, caches, plug-in paths and our data folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
export VORLANCE_SHARED_DIR=$work/shared
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$work/vst"
"$source_dir/scripts/install-data.sh" "$VORLANCE_SHARED_DIR" >/dev/null
# The plug-in's session log shows what the host asked of it.
printf '[options]\nlog=true\n' >"$VORLANCE_SHARED_DIR/options.ini"
cp "$plugin" "$plugin.core" "$work/vst/"
# The host trusts a scan cache only when it is newer than the bundle, to the
# second: the copy gets a time in the past.
touch -d "@$(($(date +%s) - 60))" "$work/vst/Vorlance.so" "$work/vst/Vorlance.so.core"
export LXVST_PATH=$work/vst VST_PATH=$work/vst

LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f "$work/vst/Vorlance.so"
ls "$XDG_CACHE_HOME"/ardour7/vst/*.v2i >/dev/null
