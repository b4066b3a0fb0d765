#!/usr/bin/env bash
# The window's controls follow its size, found by pointing and clicking
# where they should be: narrower than 328 nothing moves (">" still pages at
# its old place, the close button lights up at its old place); at 328 x 600
# the bottom row sits 112 higher ("<" pages there); at 600 x 800 the bottom
# row is 88 lower, the minimise and close buttons sit 93 and 47 from the
# right edge, and a click on the close button there ends the program with
# status 0.
#   resize_check.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
out=$2
mkdir -p "$out"

readonly CLOSE_LIT="#E03131" MINIMISE_LIT="#E9ECEF"
# The bottom row's buttons, by their centres' left edges in the window; its
# top is 40 above the tab control's bottom, which is 10 above the window's.
readonly PREVIOUS_X=267 NEXT_X=297

# The centre of the bottom row in a window $1 pixels high.
bottom_row_y() {
  echo $(($1 - 102 - 40 + 92 + 14))
}

# Moves the pointer over the close button in a window $1 wide and waits
# for its lit face, looked at off the cross in its middle.
light_close_button() {
  xdotool mousemove --window "$window" $(($1 - 47 + 23)) 17
  await_pixel "$window" "$2" $(($1 - 47 + 8)) 8 "$CLOSE_LIT"
}

start_fixture
install_program "$1"
write_settings "服务地址=$FIXTURE_URL"
start_display
run_program "$PROGRAM"
window=$(await_window "Exui主窗口")
await_pixel "$window" "$out/resize_328x712.png" 200 30 "#FFFFFF"
await_pages 1
# Room on the screen for the tallest size below.
xdotool windowmove --sync "$window" 0 0

# Narrower than the design: the controls keep their places, the close
# button partly out of sight.
resize_window "$window" 300 712
click_at "$window" "$NEXT_X" "$(bottom_row_y 712)"
await_pages 2
xdotool mousemove --window "$window" 290 17
await_pixel "$window" "$out/resize_300x712.png" 289 8 "$CLOSE_LIT"
[ "$(identify -format %w "$out/resize_300x712.png")" = 300 ] || fail "the window did not become 300 wide"

resize_window "$window" 328 600
click_at "$window" "$PREVIOUS_X" "$(bottom_row_y 600)"
await_pages 3
light_close_button 328 "$out/resize_328x600.png"

resize_window "$window" 600 800
click_at "$window" "$NEXT_X" "$(bottom_row_y 800)"
await_pages 4
xdotool mousemove --window "$window" $((600 - 93 + 23)) 17
await_pixel "$window" "$out/resize_600x800.png" $((600 - 93 + 8)) 8 "$MINIMISE_LIT"
light_close_button 600 "$out/resize_600x800_close.png"

expected=$(
  search_target 110 1
  search_target 110 2
  search_target 110 1
  search_target 110 2
)
[ "$(searches)" = "$expected" ] || fail "the bottom row was not where it should be: $(searches)"
click_at "$window" $((600 - 47 + 23)) 17
await_exit
[ "$EXIT_STATUS" = 0 ] || fail "the program ended with status $EXIT_STATUS, not 0"
echo "PASS: the controls follow the size from 328 wide on and stay below it; screenshots in $out/resize_*.png"
