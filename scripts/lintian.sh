#!/usr/bin/env bash
# lintian on a .deb: prints its findings and one verdict line; fails when
# lintian reports an error (warnings and notes are shown, not fatal).
#   scripts/lintian.sh PACKAGE.deb
set -uo pipefail
deb=$1
# lintian refuses to run as root without this.
report=$(lintian --allow-root --info "$deb" 2>&1)
status=$?
[ -n "$report" ] && echo "$report"
errors=$(grep -c '^E: ' <<<"$report")
warnings=$(grep -c '^W: ' <<<"$report")
if [ "$status" -ne 0 ] && [ "$errors" -eq 0 ]; then
  echo "lintian: could not check $deb (exit status $status)" >&2
  exit "$status"
fi
if [ "$errors" -gt 0 ]; then
  echo "lintian: $deb has $errors errors and $warnings warnings" >&2
  exit 1
fi
echo "lintian: $deb passes: no errors, $warnings warnings"
