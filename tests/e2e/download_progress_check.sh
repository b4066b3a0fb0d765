#!/usr/bin/env bash
# What an item shows of its download, by mouse: against a fixture service
# that takes 4 s to send a full picture, the first item's progress bar
# fills from the left while the picture is on its way, and gives way to the
# badge once it is saved; against one that answers 404 for every picture,
# the item shows the failed bar and saves nothing. The close button ends
# each run with status 0.
#   download_progress_check.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
out=$2
mkdir -p "$out"

# Window coordinates at the layout's 328 x 712 (see downloads_check.sh):
# the first item at 11, 130, its download button at 258, 158 of the item,
# its badge at 268, 14 (opaque green at 4, 2). The item's progress bar lies
# at 20, 50 of the item, 120 x 14: along its middle row, its left end and
# its right end.
readonly ITEM0=(150 230) DOWNLOAD0=(283 302) DOWNLOAD0_WHITE=(283 294) BADGE0_GREEN=(283 146)
readonly BAR_LEFT=(36 187) BAR_RIGHT=(146 187)
readonly BADGE_GREEN="#2F9E44" WHITE="#FFFFFF" FILL="#3BC9DB" FAILED="#E03131"
readonly CLOSE=(304 17)

folder="$WORK/pictures"
mkdir -p "$folder"
install_program "$1"
start_display

# Starts the program against a fixture with the options given, and clicks
# the first item's download button once the first page is there.
download_first_item() {
  [ -z "$FIXTURE_PID" ] || stop_fixture
  start_fixture "$@"
  write_settings "服务地址=$FIXTURE_URL" "保存地址=$folder/"
  run_program "$PROGRAM"
  window=$(await_window "Exui主窗口")
  await_pixel "$window" "$out/download_progress_page.png" 200 30 "$WHITE"
  await_pages 1
  xdotool mousemove --window "$window" "${ITEM0[@]}"
  await_pixel "$window" "$out/download_progress_hover.png" "${DOWNLOAD0_WHITE[@]}" "$WHITE"
  click_at "$window" "${DOWNLOAD0[@]}"
}

close_program() {
  click_at "$window" "${CLOSE[@]}"
  await_exit
  [ "$EXIT_STATUS" = 0 ] || fail "the program ended with status $EXIT_STATUS, not 0"
  if grep -q '运行时异常\|提示！' "$WORK/stderr"; then fail "a message box was shown: $(cat "$WORK/stderr")"; fi
}

# A slow picture: the bar fills from its left end while the picture comes.
download_first_item --full-send-ms 4000
shot="$out/download_progress_midway.png"
await_pixel "$window" "$shot" "${BAR_LEFT[@]}" "$FILL"
[ "$(picture_count "$folder")" = 0 ] || fail "the picture was saved before the bar showed: $(ls -A "$folder")"
[ "$(pixel "$shot" "${BAR_RIGHT[@]}")" != "$FILL" ] || fail "the bar was full at once"
[ "$(pixel "$shot" "${BADGE0_GREEN[@]}")" != "$BADGE_GREEN" ] || fail "the badge showed before the picture was saved"
await "the picture" has_pictures "$folder" 1
shot="$out/download_progress_saved.png"
await_pixel "$window" "$shot" "${BADGE0_GREEN[@]}" "$BADGE_GREEN"
case "$(pixel "$shot" "${BAR_LEFT[@]}")" in
  "$FILL" | "$FAILED") fail "the bar still shows after the picture was saved" ;;
esac
pictures_match_fixture "$folder" || fail "the saved picture is not the fixture's"
close_program

# Every picture missing: the item shows the failed bar; nothing is saved.
rm -f "$folder"/*
download_first_item --missing-full
await "the picture's request" has_requests 'GET /full/' 1
shot="$out/download_progress_failed.png"
await_pixel "$window" "$shot" "${BAR_LEFT[@]}" "$FAILED"
[ "$(pixel "$shot" "${BAR_RIGHT[@]}")" = "$FAILED" ] || fail "the failed bar does not fill the bar"
[ "$(pixel "$shot" "${BADGE0_GREEN[@]}")" != "$BADGE_GREEN" ] || fail "a failed download shows the badge"
[ "$(picture_count "$folder")" = 0 ] || fail "a failed download saved $(ls -A "$folder")"
close_program
echo "PASS: the bar fills while a slow picture comes and gives way to the badge; a 404 shows the failed bar; screenshots in $out/download_progress_*.png"
