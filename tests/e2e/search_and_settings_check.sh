#!/usr/bin/env bash
# A user's first session, by mouse and keyboard, against the fixture service
# that takes one API key only: from a bz.ini naming only the service, the
# first page comes; ">" and "<" page, "首页" goes back to page 1; a category
# toggle changes only the next search; a wrong key typed on the settings
# page brings the key message, the right one and a download folder typed
# there are searched with on "确定"; closing saves both (the key not in
# clear) and the next start searches with the key at once and keeps the
# folder.
#   search_and_settings_check.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
out=$2
mkdir -p "$out"

key=e2eKey4711
folder="$WORK/pictures/"
mkdir -p "$folder"

# Window coordinates: the tab pages begin at 10, 92 in the window body.
readonly PEOPLE=(178 106) QUERY=(220 676) PREVIOUS=(267 676) NEXT=(297 676)
readonly SETTINGS_TAB=(112 62) KEY_BOX=(136 170) FOLDER_BOX=(136 251) OK=(281 170) CLOSE=(304 17)

# Replaces the text of an edit box with $3 by selecting all of it first.
type_into() {
  click_at "$window" "$1" "$2"
  xdotool key ctrl+a type --delay 10 "$3"
}

start_fixture --key "$key"
install_program "$1"
write_settings "服务地址=$FIXTURE_URL"
start_display
run_program "$PROGRAM"
window=$(await_window "Exui主窗口")
await_pixel "$window" "$out/search_first_page.png" 200 30 "#FFFFFF"
await_pages 1

click_at "$window" "${NEXT[@]}"
await_pages 2
click_at "$window" "${NEXT[@]}"
await_pages 3
click_at "$window" "${PREVIOUS[@]}"
await_pages 4
click_at "$window" "${QUERY[@]}"
await_pages 5
# The toggle alone does not search: the one search that follows is the
# query's, with people added.
click_at "$window" "${PEOPLE[@]}"
click_at "$window" "${QUERY[@]}"
await_pages 6

click_at "$window" "${SETTINGS_TAB[@]}"
# The settings page shows its teal "确定".
await_pixel "$window" "$out/search_settings_page.png" 260 160 "#0C8599"
type_into "${KEY_BOX[@]}" "wrong$key"
type_into "${FOLDER_BOX[@]}" "$folder"
click_at "$window" "${OK[@]}"
box=$(await_window "提示！")
stderr_has "提示！: APIkey应该不对，请换一换！" || fail "a wrong key did not bring the key message"
xdotool windowfocus --sync "$box" key Return
await "the key message to close" bash -c "! xdotool search --name '^提示！\$' >/dev/null"

# "确定" has brought the wallpaper page back; the settings tab again.
click_at "$window" "${SETTINGS_TAB[@]}"
await_pixel "$window" "$out/search_settings_page.png" 260 160 "#0C8599"
type_into "${KEY_BOX[@]}" "$key"
screenshot "$window" "$out/search_settings_typed.png"
click_at "$window" "${OK[@]}"
# The refused search brought no thumbnails.
await_pages 8 7
# Back on the wallpaper page, general and people selected.
await_pixel "$window" "$out/search_with_key.png" 18 97 "#C5F6FA"
[ "$(pixel "$out/search_with_key.png" 150 97)" = "#C5F6FA" ] || fail "the people toggle is not drawn selected"

expected=$(
  search_target 110 1
  search_target 110 2
  search_target 110 3
  search_target 110 2
  search_target 110 1
  search_target 111 1
  search_target 111 1 "wrong$key"
  search_target 111 1 "$key"
)
[ "$(searches)" = "$expected" ] || fail "the searches were not as expected: $(searches)"
[ "$(grep -c ' 401$' "$WORK/fixture.log")" = 1 ] || fail "not exactly the wrong key was refused: $(cat "$WORK/fixture.log")"

click_at "$window" "${CLOSE[@]}"
await_exit
[ "$EXIT_STATUS" = 0 ] || fail "the program ended with status $EXIT_STATUS, not 0"

settings=$(cat "$WORK/app/bz.ini")
grep -qx "服务地址=$FIXTURE_URL" <<<"$settings" || fail "bz.ini lost the service address: $settings"
grep -qx "保存地址=$folder" <<<"$settings" || fail "bz.ini has not the typed folder: $settings"
stored_key=$(sed -n 's/^APIkey=//p' <<<"$settings")
[ -n "$stored_key" ] || fail "bz.ini has no APIkey: $settings"
if grep -qF "$key" <<<"$settings"; then fail "bz.ini holds the key in clear: $settings"; fi
[[ "$stored_key" =~ ^[A-Za-z0-9+/]+=*$ ]] && base64 -d <<<"$stored_key" >/dev/null 2>&1 ||
  fail "the stored APIkey is not Base64: $stored_key"
[ -s "$XDG_CONFIG_HOME/bz/protection.key" ] || fail "no protection key under $XDG_CONFIG_HOME/bz"

# The next start searches with the key at once and keeps the folder.
searched=$(requests 'GET /api/v1/search')
run_program "$PROGRAM"
window=$(await_window "Exui主窗口")
await_pixel "$window" "$out/search_next_start.png" 200 30 "#FFFFFF"
await_pages $((searched + 1)) "$searched"
[ "$(searches | tail -n 1)" = "$(search_target 110 1 "$key")" ] ||
  fail "the next start did not search with the saved key: $(searches | tail -n 1)"
click_at "$window" "${CLOSE[@]}"
await_exit
[ "$EXIT_STATUS" = 0 ] || fail "the second run ended with status $EXIT_STATUS, not 0"
grep -qx "保存地址=$folder" "$WORK/app/bz.ini" || fail "the second run lost the folder: $(cat "$WORK/app/bz.ini")"
if grep -qF "$key" "$WORK/app/bz.ini"; then fail "the second run saved the key in clear"; fi
echo "PASS: paging, query, filter, wrong and right key, folder, saved and restored; screenshots in $out/search_*.png"
