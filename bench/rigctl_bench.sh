#!/usr/bin/env bash
# Network clients against the shared radio on the real clock: Tovril serves
# its control port headless (the display's poll running) against a simulated
# radio, and
#   1. Hamlib's NET rigctl (rigctl -m 2, its default 500 ms time-out) does
#      100 sets and 100 gets, alternating; every error it prints is counted;
#   2. a WSJT-X-like client over a socket (the rigctld commands libhamlib's
#      NET rigctl backend sends): open, state dump, the VFO and lock checks,
#      a poll of frequency, mode and PTT, sets of frequency and mode, and
#      the close; each answer timed, and any RPRT below 0 counted.
# Usage: bench/rigctl_bench.sh [path/to/tovril] [model, default IC-271]
set -euo pipefail

bin=$(realpath "${1:-build/tovril}")
model=${2:-IC-271}
work=$(mktemp -d)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$work" && TOVRIL_COM1=sim setsid "$bin" --listen=127.0.0.1:"$port" "RADIO=$model" </dev/null >/dev/null 2>&1) &
pid=$!
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port)).close()" 2>/dev/null && break
  sleep 0.1
done

if command -v rigctl >/dev/null; then
  for i in $(seq 100); do
    echo "F $((14250000 + (i % 2) * 1000))"
    echo "f"
  done >"$work/commands"
  start=$(date +%s.%N)
  rigctl -m 2 -r 127.0.0.1:"$port" - <"$work/commands" >"$work/out" 2>&1 || true
  end=$(date +%s.%N)
  errors=$(grep -ciE 'error|timed out|protocol' "$work/out" || true)
  # In this mode rigctl echoes each command before its answer: "f 14250000".
  answers=$(grep -cE '^f [0-9]+$' "$work/out" || true)
  printf 'rigctl -m 2 against %s: 100 sets + 100 gets in %.1f s, %s frequencies read, %s errors\n' \
    "$model" "$(echo "$end - $start" | bc)" "$answers" "$errors"
else
  echo "rigctl not installed (Debian: libhamlib-utils): step 1 skipped"
fi

python3 - "$port" "$model" <<'PY'
import socket, sys, time
port, model = int(sys.argv[1]), sys.argv[2]
s = socket.create_connection(("127.0.0.1", port))
f = s.makefile("rwb", buffering=0)

def ask(line, lines=1):
    t = time.monotonic()
    f.write((line + "\n").encode())
    got = [f.readline().decode().rstrip("\n") for _ in range(lines)]
    return got, (time.monotonic() - t) * 1000

errors, worst = 0, {}
def run(name, line, lines=1):
    global errors
    got, ms = ask(line, lines)
    worst[name] = max(worst.get(name, 0), ms)
    if any(g.startswith("RPRT -") for g in got):
        errors += 1
    return got

# Open: the state dump ends with "done" after a line of its own.
t = time.monotonic()
f.write(b"\\dump_state\n")
while f.readline().decode().strip() != "done":
    pass
worst["open"] = (time.monotonic() - t) * 1000
run("chk_vfo", "\\chk_vfo")
run("get_powerstat", "\\get_powerstat")
run("get_lock_mode", "\\get_lock_mode")
for i in range(20):
    run("get_freq", "f")
    run("get_mode", "m", 2)
    run("get_ptt", "t")
    if i % 5 == 0:
        run("set_freq", "F %d" % (14074000 + i * 1000))
        run("set_mode", "M USB 2400")
f.write(b"q\n")
s.close()
print("WSJT-X-like sequence against %s: %d errors; worst answer, ms: %s" % (
    model, errors, ", ".join("%s %.0f" % kv for kv in worst.items())))
PY
