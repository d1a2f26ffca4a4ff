#!/usr/bin/env bash
# A batch frequency set, Tovril beside Hamlib's rigctl, per family: each
# model's simulated radio on a pty (build/pty_radio: the bytes at the line
# rate both ways), and the whole process timed from exec to exit:
#   tovril FREQ=14.250.00               (with its confirming read)
#   tovril --no-verify FREQ=14.250.00
#   rigctl -m N -r PTY -s BAUD F 14250000
# and the same with the mode (MODE=USB; rigctl's M USB 0 in the same
# process), where rigctl can set the mode. Medians in ms. Before each run
# the radio is tuned to 7.050 MHz LSB; a run counts as failed when its exit
# status is not 0 or the radio is not at 14.250 MHz (and USB) afterwards.
# Usage: bench/rigctl_side_by_side.sh [path/to/tovril] [runs, default 9]
set -euo pipefail

bin=$(realpath "${1:-build/tovril}")
runs=${2:-9}
radio_bin=$(dirname "$bin")/pty_radio
command -v rigctl >/dev/null || { echo "rigctl not installed (Debian: libhamlib-utils)"; exit 77; }
[ -x "$radio_bin" ] || { echo "no $radio_bin: build the benchmarks first"; exit 1; }

work=$(mktemp -d)
radio_pid=
stop_radio() {
  if [ -n "$radio_pid" ]; then
    kill "$radio_pid" 2>/dev/null || true
    wait "$radio_pid" 2>/dev/null || true
  fi
  radio_pid=
}
trap 'stop_radio; rm -rf "$work"' EXIT

# Our model, Hamlib's model number.
models=("IC-271 3003" "TS-440 2002" "FT-747 1005" "FT-757 1006" "FT-990 1016" "Paragon 16009")
failures=()

# The line speed the catalogue gives the model: "IC-271 ... 1200 bit/s 8N1".
baud_of() { "$bin" --list-models | awk -v m="$1" '$1 == m { for (i = 2; i <= NF; i++) if ($i == "bit/s") print $(i - 1) }'; }

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.0f", v[int((NR + 1) / 2)] }'; }

# run NAME EXPECTED COMMAND...: times the command $runs times against the
# radio; prints the median, marked with the failed runs.
run() {
  local name=$1 expected=$2 times=() failed=0 why= state t0 t1 rc
  shift 2
  for _ in $(seq "$runs"); do
    echo "tune 7050000 LSB" >&"${radio[1]}"
    # The previous run's last answer is off the line.
    sleep 0.2
    t0=$EPOCHREALTIME
    rc=0
    (cd "$work" && "$@" >"$work/out" 2>&1) || rc=$?
    t1=$EPOCHREALTIME
    sleep 0.2
    echo state >&"${radio[1]}"
    read -r state <&"${radio[0]}"
    times+=("$(echo "($t1 - $t0) * 1000" | bc)")
    if [ "$rc" != 0 ] || [[ "$state" != $expected ]]; then
      failed=$((failed + 1))
      why="exit status $rc, radio at $state: $(grep -m1 -iE 'error|tovril:' "$work/out" || true)"
    fi
  done
  if [ "$failed" = 0 ]; then
    printf ' %11s' "$(median "${times[@]}")"
  else
    printf ' %10s!' "$(median "${times[@]}")"
    failures+=("$name: $failed of $runs runs failed (last: $why)")
  fi
}

printf 'medians of %d runs, ms from exec to exit; ! = failed runs, listed below\n' "$runs"
printf '%-8s %5s | %-35s | %s\n' "" "" "FREQ" "FREQ+MODE"
printf '%-8s %5s |%12s%12s%12s |%12s%12s%12s\n' model bit/s checked --no-verify rigctl checked --no-verify rigctl
for entry in "${models[@]}"; do
  read -r model hamlib <<<"$entry"
  baud=$(baud_of "$model")
  coproc radio { exec "$radio_bin" "$model"; }
  radio_pid=$radio_PID
  read -r pty <&"${radio[0]}"
  export TOVRIL_COM1=$pty
  tovril=("$bin" "RADIO=$model")
  rigctl=(rigctl -m "$hamlib" -r "$pty" -s "$baud")
  printf '%-8s %5s |' "$model" "$baud"
  run "$model FREQ checked" '14250000 *' "${tovril[@]}" FREQ=14.250.00
  run "$model FREQ --no-verify" '14250000 *' "${tovril[@]}" --no-verify FREQ=14.250.00
  run "$model FREQ rigctl" '14250000 *' "${rigctl[@]}" F 14250000
  printf ' |'
  run "$model FREQ+MODE checked" '14250000 USB' "${tovril[@]}" FREQ=14.250.00 MODE=USB
  run "$model FREQ+MODE --no-verify" '14250000 USB' "${tovril[@]}" --no-verify FREQ=14.250.00 MODE=USB
  if rigctl -m "$hamlib" -u 2>/dev/null | grep -q 'Can set Mode:.*Y'; then
    run "$model FREQ+MODE rigctl" '14250000 USB' "${rigctl[@]}" F 14250000 M USB 0
  else
    printf ' %11s' "-"
  fi
  printf '\n'
  stop_radio
done
[ "${#failures[@]}" = 0 ] || printf '%s\n' "${failures[@]}"
echo "-: rigctl cannot set this model's mode"
