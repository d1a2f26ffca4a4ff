#!/usr/bin/env bash
# Builds Tovril and runs it in the current directory with the given
# commands. With no radio configured (TOVRIL_COM1 unset and no tovril.cfg),
# COM1 is a simulated IC-271 so that the display comes alive at once.
set -euo pipefail
here=$(pwd)
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" >/dev/null
if [ -z "${TOVRIL_COM1:-}" ] && [ ! -e "$here/tovril.cfg" ]; then
  export TOVRIL_COM1=sim
fi
cd "$here"
exec "$root/build/tovril" "$@"
