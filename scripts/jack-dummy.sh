#!/usr/bin/env bash
# A JACK dummy server for the tests: a clocked sound device on a machine without
# a sound card, at 48 kHz with 256-frame periods and 4 capture and 4 playback ports.
#   jack-dummy.sh start NAME [RATE [PERIOD]]
#                              prints the server's pid once clients can connect;
#                              fails (exit 1, the server's output on stderr) otherwise.
#   jack-dummy.sh stop PID     stops that server (a frozen one goes on first).
set -uo pipefail
export JACK_NO_START_SERVER=1

case "${1:-}" in
  start)
    name=${2:?server name}
    rate=${3:-48000}
    period=${4:-256}
    if ! command -v jackd >/dev/null; then
      echo "jackd is not installed" >&2
      exit 1
    fi
    log=$(mktemp "${TMPDIR:-/tmp}/vlx-jackd-XXXXXX")
    jackd -n "$name" --no-realtime -d dummy -r "$rate" -p "$period" -C 4 -P 4 >"$log" 2>&1 </dev/null &
    pid=$!
    for _ in $(seq 1 100); do
      if JACK_DEFAULT_SERVER=$name jack_lsp >/dev/null 2>&1; then
        rm -f "$log"
        echo "$pid"
        exit 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    cat "$log" >&2
    rm -f "$log"
    kill "$pid" 2>/dev/null
    exit 1
    ;;
  stop)
    pid=${2:?pid}
    # A frozen server (SIGSTOP) goes on first and catches up, so that it ends
    # politely: a killed one keeps its slot in libjack's registry (eight servers
    # for each user). One whose clients went while it was frozen takes seconds.
    state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1)
    if [ "$state" = T ]; then
      kill -CONT "$pid" 2>/dev/null
      sleep 1
    fi
    kill "$pid" 2>/dev/null || exit 0
    for _ in $(seq 1 150); do
      kill -0 "$pid" 2>/dev/null || exit 0
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    exit 0
    ;;
  *)
    echo "usage: $0 start NAME [RATE [PERIOD]] | stop PID" >&2
    exit 2
    ;;
esac
