#!/usr/bin/env bash
# Downloads by mouse, from a bz.ini naming the service and an existing
# download folder: over the first item its overlay and two buttons appear;
# its download button saves its picture, byte for byte, and puts the badge
# on it; the set-as-wallpaper button of the second item saves that picture
# and hands its absolute path to the desktop's setter (a stand-in feh);
# "下载全部" in a window wide enough to show it saves all 24 pictures, in
# the set-as-wallpaper mode the last item button chose, without fetching
# the two saved ones again; the close button then ends with status 0.
#   downloads_check.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
out=$2
mkdir -p "$out"

folder="$WORK/pictures"
mkdir -p "$folder"
# Window coordinates at the layout's 328 x 712: the list sits at 10, 130
# and shows one column of items 300 x 200, ten apart, the first at 11, 130.
# In an item: the badge at 268, 14 (its picture has opaque green at 4, 2),
# the wallpaper button at 258, 126 and the download button at 258, 158,
# 28 x 28 (white at 8, 8 and at 14, 6).
readonly ITEM0=(150 230) DOWNLOAD0=(283 302) DOWNLOAD0_WHITE=(283 294) BADGE0_GREEN=(283 146)
readonly WALLPAPER1=(283 480) WALLPAPER1_WHITE=(277 474) BADGE1_GREEN=(283 356)
readonly BADGE_GREEN="#2F9E44" WHITE="#FFFFFF"
# Wide enough for "下载全部" (left 318 on the page) to show.
readonly WIDE=450 DOWNLOAD_ALL=(374 676) DOWNLOAD_ALL_FACE=(340 665) CLOSE_WIDE=(426 17)

full_requests() {
  grep '^GET /full/' "$WORK/fixture.log" | cut -d ' ' -f 2 | sed 's|^/full/||'
}

use_stand_in_feh
start_fixture
install_program "$1"
write_settings "服务地址=$FIXTURE_URL" "保存地址=$folder/"
start_display
run_program "$PROGRAM"
window=$(await_window "Exui主窗口")
await_pixel "$window" "$out/downloads_first_page.png" 200 30 "$WHITE"
await_pages 1
screenshot "$window" "$out/downloads_first_page.png"
[ "$(pixel "$out/downloads_first_page.png" "${DOWNLOAD0_WHITE[@]}")" != "$WHITE" ] ||
  fail "the download button shows before the pointer is over the item"
[ "$(pixel "$out/downloads_first_page.png" "${BADGE0_GREEN[@]}")" != "$BADGE_GREEN" ] || fail "a badge shows before any download"

# Over the item, then over its download button.
xdotool mousemove --window "$window" "${ITEM0[@]}"
await_pixel "$window" "$out/downloads_hover.png" "${DOWNLOAD0_WHITE[@]}" "$WHITE"
xdotool mousemove --window "$window" "${DOWNLOAD0[@]}"
click_at "$window" "${DOWNLOAD0[@]}"
await "the first picture" has_requests 'GET /full/' 1
first=$(full_requests | head -n 1)
await_pixel "$window" "$out/downloads_badge.png" "${BADGE0_GREEN[@]}" "$BADGE_GREEN"
[ "$(ls -A "$folder")" = "$first" ] || fail "the folder holds not just $first: $(ls -A "$folder")"
[ "$(feh_calls)" = 0 ] || fail "the download button set a wallpaper: $(cat "$FEH_CALLS")"

# The second item's set-as-wallpaper button.
xdotool mousemove --window "$window" "${WALLPAPER1[@]}"
await_pixel "$window" "$out/downloads_hover_second.png" "${WALLPAPER1_WHITE[@]}" "$WHITE"
click_at "$window" "${WALLPAPER1[@]}"
await "the wallpaper call" has_feh_calls 1
second=$(full_requests | sed -n 2p)
[ -n "$second" ] && [ "$second" != "$first" ] || fail "the second item fetched no picture of its own: $(full_requests)"
[ "$(cat "$FEH_CALLS")" = "--bg-fill $folder/$second" ] || fail "feh was not called with the saved path: $(cat "$FEH_CALLS")"
await_pixel "$window" "$out/downloads_badge_second.png" "${BADGE1_GREEN[@]}" "$BADGE_GREEN"

# "下载全部", in the mode of the last item button: set as wallpaper.
resize_window "$window" "$WIDE" 712
await_pixel "$window" "$out/downloads_wide.png" "${DOWNLOAD_ALL_FACE[@]}" "#E9ECEF"
click_at "$window" "${DOWNLOAD_ALL[@]}"
await "24 pictures" has_pictures "$folder" 24
await "a wallpaper call for each of the 24" has_feh_calls 25
screenshot "$window" "$out/downloads_all.png"
click_at "$window" "${CLOSE_WIDE[@]}"
await_exit
[ "$EXIT_STATUS" = 0 ] || fail "the program ended with status $EXIT_STATUS, not 0"

# The two saved pictures were not fetched again; every picture of the
# page was fetched once, saved whole, and made the wallpaper once more.
names=$(curl -sf "$FIXTURE_URL$(search_target 110 1)" | jq -r '.data[].path' | sed 's|.*/||')
[ "$(wc -l <<<"$names")" = 24 ] || fail "the fixture's first page has not 24 pictures: $names"
# The items show the page in the order their thumbnail workers reach the
# window, mostly the service's order but not always: the two buttons
# fetched two pictures of the page, not necessarily its first two.
grep -qx "$first" <<<"$names" && grep -qx "$second" <<<"$names" ||
  fail "the buttons fetched pictures not on the page: $first $second"
[ "$(full_requests | sort)" = "$(sort <<<"$names")" ] || fail "not each picture was fetched once: $(full_requests)"
[ "$(ls -A "$folder" | sort)" = "$(sort <<<"$names")" ] || fail "the folder does not hold just the 24: $(ls -A "$folder")"
pictures_match_fixture "$folder" || fail "a saved picture is not the fixture's"
[ "$(tail -n +2 "$FEH_CALLS" | sort)" = "$(sed "s|^|--bg-fill $folder/|" <<<"$names" | sort)" ] ||
  fail "download-all did not set each saved picture as wallpaper: $(cat "$FEH_CALLS")"
if grep -q '提示！' "$WORK/stderr"; then fail "a message box was shown: $(cat "$WORK/stderr")"; fi
echo "PASS: hover, download with badge, set as wallpaper, download all; screenshots in $out/downloads_*.png"
