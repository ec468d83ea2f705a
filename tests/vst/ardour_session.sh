#!/usr/bin/env bash
# A real host: Ardour's headless Lua session with its dummy backend loads the
# installed bundle, records a tone, runs it through the plug-in, sets a parameter,
# saves and reloads the session; sox measures the recordings.
# Usage: ardour_session.sh <Vorlance.so> <source dir>
set -euo pipefail
# shellcheck source=tests/vst/ardour_env.sh
source "$(dirname "$0")/ardour_env.sh" "$1" "$2"
# Bank 0 holds the splitter trio as program 0: the chain every new instance starts with.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
name512() { local i; for ((i = 0; i < ${#1}; i++)); do printf '\x00\x00\x00%s' "${1:i:1}"; done; head -c $((512 - 4 * ${#1})) /dev/zero; }
trio=$source_dir/tests/fixtures/preset/chunk/trio.chunk

scan_for_lua "$XDG_CACHE_HOME"
session() {
  rm -rf "$work/session"
  mkdir -p "$VORLANCE_SHARED_DIR/banks"
  {
    printf "$(le32 2)$(le32 0)"; name512 "Test bank"; head -c 512 /dev/zero
    printf "$(le32 0)"; name512 "Splitter trio"; printf "$(le32 "$(stat -c %s "$trio")")"; cat "$trio"
  } >"$VORLANCE_SHARED_DIR/banks/0.bank"
  LXVST_PATH=$vst VLX_WORK=$work VLX_BANK=$VORLANCE_SHARED_DIR/banks/0.bank ardour7-lua "$(dirname "$0")/ardour_session.lua" | tee "$work/lua.log"
}
# The headless host once died of a segmentation fault on a heavily loaded machine
# before it printed a word, and never again alone or eight at once: one more try,
# said as such, from a fresh session and bank.
if ! session; then
  echo "ardour7-lua failed; trying the session once more"
  session
fi

fail() { echo "FAIL: $*"; exit 1; }
value() { grep "^$1 " "$work/lua.log" | tail -1 | cut -d' ' -f2-; }

# The recorded tone and its two bounces through the plug-in, before and after the reload.
rec=$(value recorded)
first=$(value bounced)
second=$(value rebounced)
for f in "$rec" "$first" "$second"; do [ -f "$f" ] || fail "missing recording $f"; done
# Past the first half second: the engine fades in when it starts.
rms() { sox "$1" -n trim 0.5 stats 2>&1 | awk '/^RMS lev dB/ {print $4}'; }
freq() { sox "$1" -n trim 0.5 stat 2>&1 | awk '/Rough +frequency/ {print $3}'; }
in_db=$(rms "$rec"); out_db=$(rms "$first"); again_db=$(rms "$second")
echo "tone: recorded ${in_db} dBFS ($(freq "$rec") Hz), through the plug-in ${out_db} dBFS ($(freq "$first") Hz), after reload ${again_db} dBFS"
awk -v a="$in_db" 'BEGIN { exit !(a > -40 && a < 0) }' || fail "no tone recorded"
# The trio's two paths, centred, pass the tone at unity.
awk -v a="$in_db" -v b="$out_db" 'BEGIN { d = a - b; exit !(d < 0.3 && d > -0.3) }' || fail "level changed by the chain"
awk -v a="$out_db" -v b="$again_db" 'BEGIN { d = a - b; exit !(d < 0.1 && d > -0.1) }' || fail "reloaded session sounds different"
f1=$(freq "$first"); f0=$(freq "$rec")
awk -v a="$f0" -v b="$f1" 'BEGIN { d = a - b; exit !(d < 20 && d > -20) }' || fail "tone frequency changed"

# The parameter came back, and so did the chain: the bank was gone before the
# reload, so only the session's program chunk could bring the trio back.
[ "$(value param_set)" = "$(value param_reloaded)" ] || fail "parameter did not come back"
chunk_of() { sed -n 's|.*<chunk[^>]*>\([^<]*\)</chunk>.*|\1|p' "$1" | head -1 | base64 -d; }
chunk_of "$work/session/vlx.ardour" >"$work/saved.chunk" || fail "no plug-in chunk in the session file"
chunk_of "$work/session/reloaded.ardour" >"$work/reloaded.chunk" || fail "no plug-in chunk after the reload"
cmp "$work/saved.chunk" "$trio" || fail "the saved state is not the trio"
cmp "$work/reloaded.chunk" "$trio" || fail "the state did not come back"
grep -q 'setChunk: Ok' "$VORLANCE_SHARED_DIR/Session.htm" || fail "the chunk did not reach the plug-in on reload"
echo "PASS"
