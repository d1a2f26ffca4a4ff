#!/usr/bin/env bash
# The operating display when the radio's line misbehaves, on the real clock
# in a private tmux server at 80x25, COM1 a pty behind a fixed path (as
# /dev/ttyUSB0 would be):
#   1. a flood: the far end writes as fast as the pty takes bytes; reports
#      the program's CPU share and whether the clock still runs;
#   2. the adapter pulled (the pty closed): the status row's notice and the
#      CPU share while the program retries once a second;
#   3. plugged back (a new pty at the same path): the notice goes.
# Usage: bench/line_trouble.sh [path/to/tovril] [seconds per phase, default 10]
set -euo pipefail

bin=$(realpath "${1:-build/tovril}")
phase=${2:-10}
socket="tovril-bench-$$"
work=$(mktemp -d)
link="$work/ttyUSB0"
tmuxb() { tmux -L "$socket" "$@"; }
far_pid=
cleanup() {
  [ -n "$far_pid" ] && kill "$far_pid" 2>/dev/null || true
  tmuxb kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The far end: a pty whose slave is linked at $link; floods while $work/flood
# exists, and lives until killed.
far_end() {
  python3 - "$link" "$work/flood" <<'PY' &
import os, pty, sys, time
link, flood = sys.argv[1], sys.argv[2]
master, slave = pty.openpty()
name = os.ttyname(slave)
os.close(slave)
if os.path.lexists(link): os.remove(link)
os.symlink(name, link)
os.set_blocking(master, False)
block = b"\x55" * 4096
while True:
    if os.path.exists(flood):
        try: os.write(master, block)
        except BlockingIOError: time.sleep(0.001)
        except OSError: time.sleep(0.05)
    else:
        try: os.read(master, 4096)
        except OSError: pass
        time.sleep(0.01)
PY
  far_pid=$!
  for _ in $(seq 50); do [ -L "$link" ] && break; sleep 0.05; done
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
share() { awk -v d="$1" -v hz="$hz" -v s="$phase" 'BEGIN { printf "%.2f%% of one core", 100 * d / hz / s }'; }
status_row() { tmuxb capture-pane -p | sed -n '16p'; }

far_end
tmuxb new-session -d -x 80 -y 25 -c "$work" "exec env TOVRIL_COM1='$link' TERM=xterm-256color '$bin'"
pid=$(tmuxb list-panes -F '#{pane_pid}')
sleep 2

touch "$work/flood"
t0=$(cpu_ticks); before=$(status_row); sleep "$phase"; t1=$(cpu_ticks); after=$(status_row)
rm -f "$work/flood"
echo "flood: $(share $((t1 - t0))); clock $( [ "$before" != "$after" ] && echo runs || echo STOPPED )"

kill "$far_pid"; far_pid=; rm -f "$link"
sleep 2
t0=$(cpu_ticks); sleep "$phase"; t1=$(cpu_ticks)
echo "pulled: $(share $((t1 - t0))) while retrying; status row:"
status_row

far_end
sleep 3
echo "plugged back; status row:"
status_row

tmuxb send-keys Escape
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not end on ESC" >&2
  exit 1
fi
