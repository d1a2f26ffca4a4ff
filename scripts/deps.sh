#!/usr/bin/env bash
# Installs what the build needs when it is missing (Debian packages, as
# root through apt-get); otherwise prints the exact install command. On its
# own, what the program needs; with --tests, also what the tests and their
# clients need; with --package, what scripts/package.sh needs to make a
# Debian package; with --fuzz, what scripts/fuzz.sh needs to build the fuzz
# targets. The flags add up.
set -euo pipefail

# Without dpkg this is no Debian system: the packages cannot be checked by
# these names, so the build itself says what is missing.
command -v dpkg-query >/dev/null || exit 0

# libboost-dev: Boost.Beast, the HTTP of the web front ends and the browser
# page's WebSocket (headers only).
# libreadline-dev: GNU readline, the line editing of the plain lines.
# libpugixml-dev: the XML of the XML-RPC port and the radio broadcast.
# nlohmann-json3-dev: the JSON of the browser page's messages.
packages=(cmake ninja-build g++ libncurses-dev libsdl2-dev libboost-dev libreadline-dev libpugixml-dev
          nlohmann-json3-dev)
for flag in "$@"; do
  case "$flag" in
    # GoogleTest and tmux: the tests and the runs on a real terminal.
    # groff-base: the test that checks the manual page renders cleanly.
    # libhamlib-utils: rigctl, the client the control port is tested against;
    # python3-hamlib: libhamlib itself, driven as the clients that use it do.
    # chromium, chromium-driver, python3-selenium: the browser page in a
    # headless browser.
    --tests) packages+=(libgtest-dev tmux groff-base libhamlib-utils python3-hamlib chromium chromium-driver
                        python3-selenium) ;;
    # dpkg-dev (dpkg-shlibdeps) and file: CPack's Debian packager finds the
    # runtime libraries' packages with them; lintian checks the package.
    --package) packages+=(dpkg-dev file lintian) ;;
    # clang and its runtime (libFuzzer, sanitizers): the fuzz targets.
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    *) echo "deps.sh: unknown option $flag" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
