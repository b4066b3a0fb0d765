#!/usr/bin/env bash
# The real program in a real window: it comes up with its layout (size,
# title, the first page's look) and a click on its close button ends it with
# status 0 and no message box.
#   main_window_check.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
out=$2
mkdir -p "$out"

start_display
run_program "$program"
window=$(await_window "Exui主窗口")

info=$(xwininfo -id "$window")
width=$(sed -n 's/ *Width: //p' <<<"$info")
height=$(sed -n 's/ *Height: //p' <<<"$info")
[ "$width" = 328 ] && [ "$height" = 712 ] || fail "the window is ${width}x${height}, not 328x712"

shot="$out/main_window.png"
# A few places of the first page, in window coordinates: the window body,
# the selected "常规" toggle, the clear "三次元" toggle and the empty list.
await_pixel "$window" "$shot" 200 30 "#FFFFFF"
[ "$(pixel "$shot" 18 97)" = "#C5F6FA" ] || fail "the general toggle is not drawn selected"
[ "$(pixel "$shot" 150 97)" = "#E9ECEF" ] || fail "the people toggle is not drawn clear"
[ "$(pixel "$shot" 150 400)" = "#F1F3F5" ] || fail "the result list is not where the layout puts it"

# The close button: left 281, top 1, 46 x 32 within the window body.
xdotool mousemove --window "$window" 304 17 click 1
await_exit
[ "$EXIT_STATUS" = 0 ] || fail "the program ended with status $EXIT_STATUS, not 0"
if grep -q '运行时异常\|提示' "$WORK/stderr"; then fail "a message box was shown"; fi
echo "PASS: window 328x712 shown, closed with status 0; screenshot in $shot"
