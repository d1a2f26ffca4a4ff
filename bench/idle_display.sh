#!/usr/bin/env bash
# Idle cost of the operating display: runs the program in a private tmux
# server at 80x25 against the simulated radio on COM1 with the real clock,
# leaves it alone, and reports
#   - the CPU time it used over the idle period, as a share of one core;
#   - the bytes it wrote to the terminal per idle second (only the changed
#     cells, the clock, should go out).
# Usage: bench/idle_display.sh [path/to/tovril] [idle seconds, default 30]
set -euo pipefail

bin=$(realpath "${1:-build/tovril}")
idle=${2:-30}
sample=5  # seconds of terminal output to average over
socket="tovril-bench-$$"
work=$(mktemp -d)
tmuxb() { tmux -L "$socket" "$@"; }
cleanup() {
  tmuxb kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh directory: no tovril.cfg, so the built-in IC-271 on COM1.
tmuxb new-session -d -x 80 -y 25 -c "$work" "exec env TOVRIL_COM1=sim TERM=xterm-256color '$bin'"
pid=$(tmuxb list-panes -F '#{pane_pid}')
sleep 2  # start-up and the first polls

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)

t0=$(cpu_ticks)
sleep "$idle"
t1=$(cpu_ticks)

tmuxb pipe-pane -o "cat > '$work/out'"
sleep "$sample"
tmuxb pipe-pane
sleep 0.2
bytes=$(wc -c < "$work/out")

echo "screen after ${idle}s:"
tmuxb capture-pane -p | sed -n '9,17p'

awk -v d="$((t1 - t0))" -v hz="$hz" -v s="$idle" \
  'BEGIN { printf "idle CPU: %.2f s over %d s = %.2f%% of one core (target < 2%%)\n", d / hz, s, 100 * d / hz / s }'
awk -v b="$bytes" -v s="$sample" 'BEGIN { printf "terminal output: %.0f bytes per idle second\n", b / s }'

tmuxb send-keys Escape
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not end on ESC" >&2
  exit 1
fi
