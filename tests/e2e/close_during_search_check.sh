#!/usr/bin/env bash
# Closing the window while a search still fills the page, against a fixture
# service that waits 100 ms before every answer and 300 ms before every
# thumbnail (a page of 24 then takes four rounds of six thumbnails at once):
# ten rounds of ">" and then the close button while page 2's thumbnails are
# coming in, and ten rounds of the close button while the first page is
# still coming in. Each round ends with status 0, no message box, bz.ini
# written, and no thumbnail asked for after the close. Then three rounds
# against a service that takes the search and says nothing for a minute:
# the close ends the program at once, far inside the request's 30 s.
#   close_during_search_check.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"

readonly ROUNDS=10 DELAY_MS=100 THUMB_DELAY_MS=200
readonly NEXT=(297 676) CLOSE=(304 17)

install_program "$1"
start_display
start_fixture --delay-ms "$DELAY_MS" --thumb-delay-ms "$THUMB_DELAY_MS"

# Runs the program afresh with a bz.ini that names only the service, and
# waits for its window.
start_round() {
  rm -f "$WORK/app/bz.ini"
  write_settings "服务地址=$FIXTURE_URL"
  : >"$WORK/fixture.log"
  run_program "$PROGRAM"
  window=$(await_window "Exui主窗口")
}

# Closes the window, waits for the program's end and checks what it left.
close_and_check() {
  local what=$1
  click_at "$window" "${CLOSE[@]}"
  await_exit
  [ "$EXIT_STATUS" = 0 ] || fail "$what: the program ended with status $EXIT_STATUS, not 0"
  if grep -q '运行时异常\|提示' "$WORK/stderr"; then fail "$what: a message box was shown"; fi
  grep -qx 'APIkey=' "$WORK/app/bz.ini" || fail "$what: bz.ini was not written: $(cat "$WORK/app/bz.ini")"
  grep -qx "保存地址=$WORK/app/下载图片/" "$WORK/app/bz.ini" || fail "$what: bz.ini has not the folder"
  # The fixture logs a request once it has answered it: what was under way
  # at the close may still come in, for as long as a thumbnail takes to
  # answer; nothing after it.
  local asked
  sleep 0.4
  asked=$(requests 'GET /thumb/')
  sleep 0.4
  [ "$(requests 'GET /thumb/')" = "$asked" ] || fail "$what: thumbnails were asked for after the program ended"
}

for round in $(seq 1 "$ROUNDS"); do
  start_round
  await_pages 1
  click_at "$window" "${NEXT[@]}"
  await "page 2's search" has_requests 'GET /api/v1/search' 2
  await "page 2's first thumbnails" has_requests 'GET /thumb/' $((24 + round % 5 + 1))
  close_and_check "page 2, round $round"
  [ "$(requests 'GET /thumb/')" -lt 48 ] || fail "page 2, round $round: the page was filled to its end after the close"
  echo "page 2, round $round ($SECONDS s): status 0, bz.ini written"
done

for round in $(seq 1 "$ROUNDS"); do
  start_round
  await "the first page's first thumbnails" has_requests 'GET /thumb/' $((round % 5 + 1))
  close_and_check "first page, round $round"
  [ "$(requests 'GET /thumb/')" -lt 24 ] || fail "first page, round $round: the page was filled to its end after the close"
  echo "first page, round $round ($SECONDS s): status 0, bz.ini written"
done
stop_fixture
start_fixture --delay-ms 60000
for round in 1 2 3; do
  start_round
  # The first search is on its way from the window's start.
  sleep 0.5
  click_at "$window" "${CLOSE[@]}"
  timeout 10 tail --pid="$PROGRAM_PID" -f /dev/null || fail "silent service, round $round: the program went on after the close"
  await_exit
  [ "$EXIT_STATUS" = 0 ] || fail "silent service, round $round: the program ended with status $EXIT_STATUS, not 0"
  grep -qx 'APIkey=' "$WORK/app/bz.ini" || fail "silent service, round $round: bz.ini was not written"
  echo "silent service, round $round ($SECONDS s): status 0, bz.ini written"
done
echo "PASS: closed $ROUNDS times during page 2, $ROUNDS times during the first page and 3 times before a silent service answered, status 0 and bz.ini each time"
