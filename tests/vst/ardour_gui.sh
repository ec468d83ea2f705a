#!/usr/bin/env bash
# Ardour's GUI, a GTK 2 program, on a session with the plug-in, on a display of
# its own, in a fresh home where the plug-in is installed as the README says:
# Ardour's own scan at start must find it. The session asks for the plug-in's
# window, which must be the host's generic one, and the host's log must hold no
# GLib or GTK warning and nothing of ours but the one line that says why the
# editor is off.
# Usage: ardour_gui.sh <Vorlance.so> <source dir>
set -euo pipefail
for tool in ardour ardour7-lua Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup-deps.sh --all)"; exit 77; }
done

# shellcheck source=tests/vst/ardour_env.sh
source "$(dirname "$0")/ardour_env.sh" "$1" "$2"
# The session, made by the Lua host with a configuration and a scan cache of
# its own, which the GUI never sees.
scan_for_lua "$work/lua-cache"
XDG_CONFIG_HOME=$work/lua-config XDG_CACHE_HOME=$work/lua-cache LXVST_PATH=$vst VLX_WORK=$work \
  ardour7-lua "$(dirname "$0")/ardour_gui.lua"
session=$work/session/vlx.ardour
[ -f "$session" ] || { echo "FAIL: no session"; exit 1; }

# The plug-in's window open when the session was saved, as the GUI records it,
# asking for the plug-in's own editor: Ardour reopens it on load.
route=$(sed -n 's/.*<Route [^>]*id="\([0-9]*\)" name="tone".*/\1/p' "$session")
insert=$(sed -n 's/.*<Processor id="\([0-9]*\)" name="Vorlance"[^>]*type="lxvst".*/\1/p' "$session")
if [ -z "$route" ] || [ -z "$insert" ]; then echo "FAIL: no plug-in on the track in the session"; exit 1; fi
open="<Window name=\"P-$route-$insert\" visible=\"1\" x-off=\"0\" y-off=\"0\" x-size=\"-1\" y-size=\"-1\" custom-ui=\"1\"/>"
sed -i "s|^</Session>|  <Extra><UI>$open</UI></Extra>\n</Session>|" "$session"

# A user who has been here before (no first-run wizard), with the dummy backend
# shown and chosen; the session was made on its silent device, so the GUI
# starts the engine without asking. Ardour's Linux VST path names no folder of
# the user's, so the user has added ~/.vst in the Plugin Manager (Linux VST2
# Path), which stores the path here, and the host discovers what is new there
# at start, as it does after that step. The path holds only our folder, so
# that the start does not discover every plug-in of the system.
[ ! -e "$XDG_CACHE_HOME/ardour7/vst" ] || { echo "FAIL: the host's scan cache is not fresh"; exit 1; }
mkdir -p "$XDG_CONFIG_HOME/ardour7"
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat >"$XDG_CONFIG_HOME/ardour7/config" <<CONFIG
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="plugin-path-lxvst" value="$vst"/>
    <Option name="discover-plugins-on-start" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="2" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="$(date +%s)"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
CONFIG

# A display of our own: Xvfb picks a free number and writes it when it is ready.
display=
gui=
stop_gui() {
  if [ -n "$gui" ] && kill -TERM -- "-$gui" 2>/dev/null; then
    for _ in $(seq 1 50); do kill -0 "$gui" 2>/dev/null || break; sleep 0.2; done
    kill -KILL -- "-$gui" 2>/dev/null || true
  fi
  gui=
}
stop() {
  stop_gui
  [ -z "$display" ] || kill "$display" 2>/dev/null || true
  [ -n "${VLX_KEEP:-}" ] || rm -rf "$work"
}
trap stop EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 </dev/null &
display=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
DISPLAY=:$(cat "$work/display")
export DISPLAY

# The GUI in a process group of its own, so that it stops with all it started.
start=$(date +%s)
set -m
ARDOUR_TRY_AUTOSTART_ENGINE=1 ardour --no-announcements --no-splash "$session" >"$work/gui.log" 2>&1 </dev/null &
gui=$!
set +m
window=
for _ in $(seq 1 60); do
  window=$(xdotool search --onlyvisible --name '^tone: Vorlance' 2>/dev/null | head -1) || true
  [ -n "$window" ] && break
  kill -0 "$gui" 2>/dev/null || break
  sleep 1
done
if [ -n "$window" ]; then
  xdotool getwindowname "$window" >"$work/window" || true
  # A few seconds more with the window up: warnings of a late toolkit start land in the log.
  sleep 3
fi
kill -0 "$gui" 2>/dev/null && echo alive >"$work/alive"
for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do xdotool getwindowname "$w" || true; done >"$work/windows"
# Quit as a user does, so that the session closes and the plug-in is unloaded.
main=$(xdotool search --onlyvisible --name ' - Ardour$' 2>/dev/null | head -1) || true
if [ -n "$main" ]; then
  xdotool windowfocus "$main" key ctrl+q || true
  for _ in $(seq 1 100); do kill -0 "$gui" 2>/dev/null || break; sleep 0.2; done
  if ! kill -0 "$gui" 2>/dev/null; then
    status=0
    wait "$gui" || status=$?
    echo "$status" >"$work/quit"
    gui=
  fi
fi
stop_gui
echo "Ardour's GUI ran $(($(date +%s) - start)) s"

fail() {
  echo "FAIL: $*"
  echo "-- windows shown:"; cat "$work/windows"
  echo "-- Ardour's log:"; grep -v '^Ardour: \[INFO\]' "$work/gui.log" | tail -40
  exit 1
}
if grep -m 5 -E '(GLib|GLib-GObject|GLib-GIO|Gtk|Gdk|GdkPixbuf|Pango|Atk)-(WARNING|CRITICAL|ERROR)' "$work/gui.log"; then
  fail "GLib or GTK warnings in Ardour's log"
fi
ours=$(grep -i vorlance "$work/gui.log" || true)
expected="Vorlance: the host runs GTK 2; the editor is off and the host shows its own controls"
[ "$ours" = "$expected" ] || fail "Ardour's log holds other lines of ours than the one note: $ours"
ls "$XDG_CACHE_HOME"/ardour7/vst/*.v2i >/dev/null 2>&1 || fail "Ardour's scan did not index the plug-in"
[ -f "$work/window" ] || fail "the plug-in's window did not open"
echo "plug-in window: $(cat "$work/window")"
# The window is the host's own: it never asked for our editor. The plug-in's
# log has the note, so it was writing.
log=$VORLANCE_SHARED_DIR/Session.htm
grep -q "the editor is off" "$log" || fail "the plug-in's log lacks its note"
if grep -q "the editor stays closed" "$log"; then fail "Ardour asked for the plug-in's editor"; fi
[ -f "$work/alive" ] || fail "Ardour's GUI did not survive"
[ -f "$work/quit" ] || fail "Ardour's GUI did not quit when asked"
[ "$(cat "$work/quit")" = 0 ] || fail "Ardour's GUI quit with status $(cat "$work/quit")"
echo "PASS"
