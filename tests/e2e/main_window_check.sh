#!/usr/bin/env bash
# The real program in a real window against the local fixture service, from
# a program folder whose bz.ini names only the service: it comes up with its
# layout, searches page 1 of the top list at once and shows the 24
# thumbnails of the first page; a click on its close button ends it with
# status 0, no message box, and bz.ini holding both keys.
#   main_window_check.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
out=$2
mkdir -p "$out"

start_fixture
install_program "$1"
write_settings "服务地址=$FIXTURE_URL"
start_display
run_program "$PROGRAM"
window=$(await_window "Exui主窗口")

info=$(xwininfo -id "$window")
width=$(sed -n 's/ *Width: //p' <<<"$info")
height=$(sed -n 's/ *Height: //p' <<<"$info")
[ "$width" = 328 ] && [ "$height" = 712 ] || fail "the window is ${width}x${height}, not 328x712"

# The first search: exactly one, for page 1 of the top list at the screen's
# size (Xvfb's screen is 1280x1024), without a key.
deadline=$((SECONDS + 30))
until [ "$(grep -c '^GET /thumb/' "$WORK/fixture.log")" -ge 24 ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the fixture saw $(grep -c '^GET /thumb/' "$WORK/fixture.log") thumbnail requests, not 24"
  sleep 0.2
done
searches=$(grep '^GET /api/v1/search' "$WORK/fixture.log")
[ "$searches" = "GET /api/v1/search?categories=110&purity=110&atleast=1280x1024&sorting=toplist&order=desc&page=1 200" ] ||
  fail "the first search was not as expected: $searches"

shot="$out/main_window.png"
# A few places of the first page, in window coordinates: the window body,
# the selected "常规" toggle, the clear "三次元" toggle and a thumbnail where
# the empty list would show its background.
await_pixel "$window" "$shot" 200 30 "#FFFFFF"
[ "$(pixel "$shot" 18 97)" = "#C5F6FA" ] || fail "the general toggle is not drawn selected"
[ "$(pixel "$shot" 150 97)" = "#E9ECEF" ] || fail "the people toggle is not drawn clear"
[ "$(pixel "$shot" 150 250)" != "#F1F3F5" ] || fail "the result list shows no thumbnail"

# The close button: left 281, top 1, 46 x 32 within the window body.
xdotool mousemove --window "$window" 304 17 click 1
await_exit
[ "$EXIT_STATUS" = 0 ] || fail "the program ended with status $EXIT_STATUS, not 0"
if grep -q '运行时异常\|提示' "$WORK/stderr"; then fail "a message box was shown"; fi
settings=$(cat "$WORK/app/bz.ini")
grep -qx 'APIkey=' <<<"$settings" || fail "bz.ini has no empty APIkey: $settings"
grep -qx "保存地址=$WORK/app/下载图片/" <<<"$settings" || fail "bz.ini has not the default folder: $settings"
grep -qx "服务地址=$FIXTURE_URL" <<<"$settings" || fail "bz.ini lost the service address: $settings"
echo "PASS: window 328x712 shown with the first page, closed with status 0; screenshot in $shot"
