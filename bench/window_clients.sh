#!/usr/bin/env bash
# Network clients while the operator is elsewhere on the real clock: the
# display (in a tmux window of its own, against the simulated radio) with
# the frequency dialog (F2) open, then with the Alt-Z shell open, and a
# client asking 100 gets and 10 sets of each kind (frequency, VFO) in each.
# Prints the median and worst answer per kind, in ms.
# Usage: bench/window_clients.sh [path/to/tovril] [model, default IC-271]
set -euo pipefail

bin=$(realpath "${1:-build/tovril}")
model=${2:-IC-271}
command -v tmux >/dev/null || { echo "tmux not installed"; exit 1; }
work=$(mktemp -d)
server="tovril-bench-$$"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tmux -L "$server" -f /dev/null new-session -d -s t -x 80 -y 25 \
  "cd '$work' && exec env TOVRIL_COM1=sim '$bin' --listen=127.0.0.1:$port RADIO=$model"
# The first poll's reading on the status row (the mode) before the dialog.
for _ in $(seq 100); do
  tmux -L "$server" capture-pane -p -t t | grep -q "USB" && break
  sleep 0.1
done

measure() {
  python3 - "$port" "$1" <<'PY'
import socket, statistics, sys, time
port, where = int(sys.argv[1]), sys.argv[2]
s = socket.create_connection(("127.0.0.1", port))
f = s.makefile("rwb", buffering=0)
times = {}
def ask(kind, line):
    t = time.monotonic()
    f.write((line + "\n").encode())
    answer = f.readline().decode().strip()
    times.setdefault(kind, []).append((time.monotonic() - t) * 1000)
    return answer
for i in range(100):
    ask("get", "f")
    if i % 10 == 0:
        ask("frequency set", "F %d" % (14070000 + i * 100))
        ask("VFO set", "V " + ("VFOB" if i % 20 else "VFOA"))
        ask("get after VFO set", "f")
print("%s: %s" % (where, ", ".join("%s %.1f / %.1f" % (k, statistics.median(v), max(v)) for k, v in times.items())))
PY
}

tmux -L "$server" send-keys -t t F2
sleep 0.5
measure "frequency dialog open"
tmux -L "$server" send-keys -t t Escape
sleep 0.5
tmux -L "$server" send-keys -t t M-z
sleep 1
measure "Alt-Z shell open"
tmux -L "$server" send-keys -t t exit Enter
