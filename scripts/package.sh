#!/usr/bin/env bash
# Installs what is missing, builds the program for release and makes its
# Debian package, then checks the package with lintian (which must report
# no error). Prints the package's path:
#   bash scripts/package.sh    # e.g. build-package/bz-wallpaper_1.0.0_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${BUILD_DIR:-build}-package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBZ_BUILD_TESTS=OFF
cmake --build "$build"
rm -f "$build"/*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build" >&2
deb=$(ls "$build"/*.deb)
lintian --fail-on error "$deb" >&2
echo "$deb"
