#!/usr/bin/env bash
# The Debian package that CPack makes from this build: its contents name
# the program, its HTTP library in the private folder, the desktop entry,
# the icons, the AppStream metadata and the copyright file; its Depends
# line names libcurl, Qt 6 and jsoncpp; lintian reports no error. Skipped
# (77) where dpkg-deb is missing.
#   package_check.sh BUILD_FOLDER PRIVATE_LIBRARY_FOLDER APP_ID PACKAGE_NAME ICON_FOLDER
set -euo pipefail
build=$1 private_libdir=$2 id=$3 package=$4 icons=$5
command -v dpkg-deb >/dev/null || { echo "SKIP: no dpkg-deb"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package: $(cat "$work/cpack.log")"
deb=${debs[0]}

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
  ./usr/bin/bz_wallpaper
  "./usr/$private_libdir/libwinhttp-bz.so"
  "./usr/share/applications/$id.desktop"
  "./usr/share/metainfo/$id.metainfo.xml"
  "./usr/share/icons/hicolor/scalable/apps/$id.svg"
  "./usr/share/doc/$package/copyright"
)
for icon in "$icons"/*.png; do
  size=$(basename "$icon" .png)
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for path in "${expected[@]}"; do
  grep -qxF -- "$path" <<<"$contents" || fail "the package holds no $path: $contents"
done

depends=$(dpkg-deb -f "$deb" Depends)
for library in libcurl4 libqt6core6 libqt6gui6 libqt6widgets6 libjsoncpp; do
  grep -q "\\b$library" <<<"$depends" || fail "Depends names no $library: $depends"
done

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian reports errors: $(cat "$work/lintian.log")"
echo "PASS: $(basename "$deb"): ${#expected[@]} paths, Depends: $depends"
