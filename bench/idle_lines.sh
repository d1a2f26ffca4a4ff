#!/usr/bin/env bash
# Idle cost of the plain-line front end: runs `tovril --lines` against the
# simulated radio on COM1 with the real clock, its standard input a FIFO
# that stays open and silent, leaves it alone, and reports
#   - the CPU time it used over the idle period, as a share of one core;
#   - the bytes it wrote over the idle period (none: nothing changes).
# Usage: bench/idle_lines.sh [path/to/tovril] [idle seconds, default 30]
set -euo pipefail

bin=$(realpath "${1:-build/tovril}")
idle=${2:-30}
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh directory: no tovril.cfg, so the built-in IC-271 on COM1.
mkfifo "$work/in"
exec 3<>"$work/in"
(cd "$work" && exec env TOVRIL_COM1=sim TOVRIL_AUDIO=none "$bin" --lines <"$work/in" >"$work/out" 2>"$work/err") &
pid=$!
sleep 2  # start-up and the first polls

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)

b0=$(wc -c < "$work/out")
t0=$(cpu_ticks)
sleep "$idle"
t1=$(cpu_ticks)
b1=$(wc -c < "$work/out")

echo "lines before the idle period:"
cat "$work/out"
awk -v d="$((t1 - t0))" -v hz="$hz" -v s="$idle" \
  'BEGIN { printf "idle CPU: %.2f s over %d s = %.2f%% of one core (target < 0.5%%)\n", d / hz, s, 100 * d / hz / s }'
echo "written while idle: $((b1 - b0)) bytes"

echo quit >&3
if ! timeout 5 tail --pid="$pid" -f /dev/null; then
  echo "the program did not end on quit" >&2
  exit 1
fi
wait "$pid"
pid=
