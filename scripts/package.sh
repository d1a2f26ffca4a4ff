#!/usr/bin/env bash
# Builds a Debian package of Tovril with CPack in build-package/ (a release
# build without tests), checks it with lintian and prints its path and
# lintian's verdict. Install it with
#   sudo dpkg -i build-package/tovril_*.deb
# and remove it with  sudo dpkg -r tovril
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh
dir=build-package
step "installing the packaging tools" scripts/deps.sh --package
# Debian's hardening flags (stack protector, fortified calls, PIE, full
# RELRO), as dpkg-buildflags gives them for a package.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
if [ ! -f "$dir/build.ninja" ]; then
  step "configuring ($dir)" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTOVRIL_TESTS=OFF -DTOVRIL_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
fi
step "building ($dir)" cmake --build "$dir" -j"$(nproc)"
rm -f "$dir"/tovril_*.deb
step "packaging" cpack --config "$dir/CPackConfig.cmake" -B "$dir"
deb=$(ls "$dir"/tovril_*.deb)
echo "$deb"
step "checking the package" scripts/lintian.sh "$deb"
