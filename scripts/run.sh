#!/usr/bin/env bash
# Builds Tovril and runs it in the current directory with the given
# arguments. The build's output goes to standard error, so that a batch
# run's standard output stays the program's own. With no radio configured
# (TOVRIL_COM1 unset and no tovril.cfg), COM1 is a simulated IC-271 so that
# the display comes alive at once.
set -uo pipefail
here=$(pwd)
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/steps.sh"
step "building" "$root/scripts/build.sh" >&2
if [ -z "${TOVRIL_COM1:-}" ] && [ ! -e "$here/tovril.cfg" ]; then
  export TOVRIL_COM1=sim
fi
cd "$here"
exec "$root/build/tovril" "$@"
