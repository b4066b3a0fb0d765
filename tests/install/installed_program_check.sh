#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary prefix, whose
# desktop entry and AppStream metadata pass their validators; the prefix is
# then made read-only and the program run from it in a real window, with
# HOME and the XDG folders in the check's own folder, against the fixture
# service. It finds its HTTP library in its private folder, searches and
# shows the thumbnails; "下载全部" makes the pictures folder's "下载图片/"
# and saves the page there; bz.ini is written in the configuration folder,
# and a second start reads it back; nothing under the prefix changes
# (compared by listing, since a read-only mode does not stop root).
#   installed_program_check.sh BUILD_FOLDER OUTPUT_FOLDER
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
build=$1
out=$2
mkdir -p "$out"

# Window coordinates (see tests/e2e/downloads_check.sh): the first item,
# its download button, the close button; "下载全部" and the close button
# in a window wide enough to show the former.
readonly ITEM0=(150 230) DOWNLOAD0=(283 302) DOWNLOAD0_WHITE=(283 294) CLOSE=(304 17)
readonly WIDE=450 DOWNLOAD_ALL=(374 676) DOWNLOAD_ALL_FACE=(340 665) CLOSE_WIDE=(426 17)
readonly EMPTY_LIST="#F1F3F5" WHITE="#FFFFFF"

prefix="$WORK/prefix"
cmake --install "$build" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$WORK/install.log")"
for file in "$prefix"/share/applications/*.desktop; do
  desktop-file-validate "$file" || fail "desktop-file-validate refuses $file"
done
for file in "$prefix"/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$file" >"$WORK/appstream.log" 2>&1 ||
    fail "appstreamcli refuses $file: $(cat "$WORK/appstream.log")"
done
program="$prefix/bin/bz_wallpaper"
[ -x "$program" ] || fail "no program at $program: $(cat "$WORK/install.log")"
[ ! -e "$prefix/bin/$WINHTTP_LIBRARY" ] || fail "the HTTP library lies beside the installed program"
# The program's library search path, built and installed: the private
# folder, as an RPATH (which counts also where dlopen is wrapped, as the
# sanitizers do), and no empty entry, which would be the current folder.
for binary in "$build/bin/bz_wallpaper" "$program"; do
  rpath=$(readelf -d "$binary" | sed -n 's/.*(RPATH).*\[\(.*\)\]$/\1/p')
  [[ $rpath == '$ORIGIN/'* && $rpath != *:* ]] || fail "$binary has the library search path \"$rpath\""
  ! readelf -d "$binary" | grep -q RUNPATH || fail "$binary has a RUNPATH"
done

listing() {
  find "$prefix" -printf '%P %y %m %s %T@\n' | LC_ALL=C sort
}
chmod -R a-w "$prefix"
# The clean-up can remove it again, whoever runs the check.
trap 'chmod -R u+w "$prefix" || true; cleanup' EXIT
before=$(listing)

export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache" XDG_STATE_HOME="$WORK/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
# A pictures folder of another name than the default, as a Chinese
# desktop's user dirs give it.
printf '%s\n' '# written by xdg-user-dirs-update' 'XDG_PICTURES_DIR="$HOME/图片"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
pictures="$HOME/图片/下载图片"
settings="$XDG_CONFIG_HOME/bz_wallpaper/bz.ini"

thumbnail_shows() {
  screenshot "$window" "$1"
  [ "$(pixel "$1" "${ITEM0[@]}")" != "$EMPTY_LIST" ]
}

# Starts the installed program and waits for the first page with its
# thumbnails, keeping a picture of the window in $1.
start_installed() {
  run_program "$program"
  window=$(await_window "Exui主窗口")
  await_pages 1
  await "a thumbnail in the list" thumbnail_shows "$1"
}

# Ends the program with its close button at ($1, $2): status 0, and no
# message box was shown.
close_installed() {
  click_at "$window" "$1" "$2"
  await_exit
  [ "$EXIT_STATUS" = 0 ] || fail "the program ended with status $EXIT_STATUS, not 0"
  if grep -q '运行时异常\|提示' "$WORK/stderr"; then fail "a message box was shown: $(cat "$WORK/stderr")"; fi
}

use_stand_in_feh
start_fixture
mkdir -p "$(dirname "$settings")"
printf '[配置]\n服务地址=%s\n' "$FIXTURE_URL" >"$settings"
start_display
cd "$WORK"
start_installed "$out/installed_first_page.png"

# "下载全部" makes the default folder and saves the page there.
resize_window "$window" "$WIDE" 712
await_pixel "$window" "$out/installed_wide.png" "${DOWNLOAD_ALL_FACE[@]}" "#E9ECEF"
click_at "$window" "${DOWNLOAD_ALL[@]}"
await "24 pictures in $pictures" has_pictures "$pictures" 24
pictures_match_fixture "$pictures" || fail "a saved picture is not the fixture's"
close_installed "${CLOSE_WIDE[@]}"
saved=$(cat "$settings")
grep -qx 'APIkey=' <<<"$saved" || fail "bz.ini has no empty APIkey: $saved"
grep -qx "保存地址=$pictures/" <<<"$saved" || fail "bz.ini has not the pictures folder: $saved"

# The second start reads the folder back from bz.ini, though the user dirs
# now name another pictures folder: the first item's download button saves
# its picture in bz.ini's folder, emptied for it.
printf '%s\n' 'XDG_PICTURES_DIR="$HOME/Bilder"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
rm "$pictures"/*
stop_fixture
start_fixture
sed -i "s|^服务地址=.*|服务地址=$FIXTURE_URL|" "$settings"
start_installed "$out/installed_second_start.png"
xdotool mousemove --window "$window" "${ITEM0[@]}"
await_pixel "$window" "$out/installed_hover.png" "${DOWNLOAD0_WHITE[@]}" "$WHITE"
click_at "$window" "${DOWNLOAD0[@]}"
await "the picture in $pictures" has_pictures "$pictures" 1
pictures_match_fixture "$pictures" || fail "the saved picture is not the fixture's"
close_installed "${CLOSE[@]}"
[ ! -e "$HOME/Bilder" ] || fail "the second start used the new pictures folder, not bz.ini's"
grep -qx "保存地址=$pictures/" "$settings" || fail "bz.ini lost the folder: $(cat "$settings")"

after=$(listing)
[ "$before" = "$after" ] || fail "the prefix changed: $(diff <(echo "$before") <(echo "$after"))"
echo "PASS: installed under a read-only prefix; search, thumbnails, download into $pictures, bz.ini in $settings read back; screenshots in $out/installed_*.png"
