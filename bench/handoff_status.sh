#!/usr/bin/env bash
# A `tovril --status` run on its own and handed over, per family: each
# model's simulated radio on a pty (build/pty_radio: the bytes at the line
# rate both ways), the run timed from exec to exit. First with nobody
# holding the pty (the run opens it and reads the radio itself), then with
# a headless `tovril --listen` holding it (the run hands its commands over
# and the holder reads the radio between two of its polls). Medians and
# worst in ms; a run counts as failed when its exit status is not 0 or it
# printed no status line.
# Usage: bench/handoff_status.sh [path/to/tovril] [runs, default 15] [models]
set -euo pipefail

bin=$(realpath "${1:-build/tovril}")
runs=${2:-15}
radio_bin=$(dirname "$bin")/pty_radio
[ -x "$radio_bin" ] || { echo "no $radio_bin: build the benchmarks first"; exit 1; }

work=$(mktemp -d)
radio_pid=
holder_pid=
stop() {
  local pid
  for pid in "$holder_pid" "$radio_pid"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  holder_pid=
  radio_pid=
}
trap 'stop; rm -rf "$work"' EXIT

read -r -a models <<<"${3:-IC-271 TS-440 FT-747 Paragon}"

stats() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%6.0f / %-6.0f", v[int((NR + 1) / 2)], v[NR] }'; }

# Times `tovril --status` $runs times; prints median / worst, marked with
# the failed runs.
time_status() {
  local name=$1 model=$2 times=() failed=0 t0 t1 rc
  for _ in $(seq "$runs"); do
    t0=$EPOCHREALTIME
    rc=0
    (cd "$work" && "$bin" --status "RADIO=$model" >"$work/out" 2>&1) || rc=$?
    t1=$EPOCHREALTIME
    times+=("$(echo "($t1 - $t0) * 1000" | bc)")
    if [ "$rc" != 0 ] || ! grep -q '^[0-9]' "$work/out"; then
      failed=$((failed + 1))
      why="exit status $rc: $(head -c 200 "$work/out")"
    fi
    sleep 0.1
  done
  printf ' %s' "$(stats "${times[@]}")"
  [ "$failed" = 0 ] || failures+=("$name: $failed of $runs runs failed (last: $why)")
}

failures=()
printf 'medians / worst of %d runs of tovril --status, ms from exec to exit\n' "$runs"
printf '%-8s %-15s %-15s\n' model direct "handed over"
for model in "${models[@]}"; do
  coproc radio { exec "$radio_bin" "$model"; }
  radio_pid=$radio_PID
  read -r pty <&"${radio[0]}"
  export TOVRIL_COM1=$pty
  printf '%-8s' "$model"
  time_status "$model direct" "$model"
  # The holder, headless, with no terminal; it has the pty once a status
  # run is handed over to it.
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  (cd "$work" && exec setsid "$bin" --listen=127.0.0.1:$port "RADIO=$model" </dev/null >"$work/holder.out" 2>&1) &
  holder_pid=$!
  for _ in $(seq 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $port)).close()" 2>/dev/null && break
    sleep 0.1
  done
  sleep 1
  time_status "$model handed over" "$model"
  printf '\n'
  stop
done
for f in "${failures[@]}"; do echo "FAILED: $f"; done
[ "${#failures[@]}" = 0 ]
