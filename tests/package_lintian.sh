#!/usr/bin/env bash
# The Debian package of this build, made by CPack as scripts/package.sh
# makes it, passes lintian without an error. Skipped (status 77) where
# lintian is not installed (scripts/deps.sh --package installs it).
#   package_lintian.sh SOURCE BUILD
set -uo pipefail
source=$1 build=$2
command -v lintian >/dev/null || { echo "lintian is not installed"; exit 77; }
out=$build/package-test
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
deb=$(ls "$out"/tovril_*.deb) || exit 1
# The dependencies are dpkg-shlibdeps's (the libraries the program links)
# and SDL2, which the speaker loads at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libncursesw6 libsdl2-2.0-0; do
  [[ $depends == *"$library "* ]] || { echo "Depends lacks $library: $depends"; exit 1; }
done
"$source/scripts/lintian.sh" "$deb"
status=$?
rm -rf "$out" "$out.log"
exit "$status"
