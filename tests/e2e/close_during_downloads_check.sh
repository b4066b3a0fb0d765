#!/usr/bin/env bash
# Closing the window while "下载全部" has 24 downloads under way, against a
# fixture service that waits before every answer, ten times, each a little
# later after the click (from at once to 450 ms): the program ends with
# status 0 each time, says nothing of a fault, and every file under a
# picture's name is the whole picture. Pictures not finished leave no file
# at all, neither under their name nor under a hidden part name.
#   close_during_downloads_check.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
out=$2
mkdir -p "$out"

readonly ROUNDS=10 DELAY_MS=150
# Wide enough for "下载全部" (left 318 on the page) to show.
readonly WIDE=450 DOWNLOAD_ALL=(374 676) DOWNLOAD_ALL_FACE=(340 665) CLOSE_WIDE=(426 17)

install_program "$1"
start_display

saved=0
for round in $(seq 0 $((ROUNDS - 1))); do
  # A fixture of its own for each round: the fixture now and then draws a
  # full picture's lettering differently while it draws thumbnails at the
  # same time, so the last round's unanswered requests must not overlap
  # this round's first page.
  [ -z "$FIXTURE_PID" ] || stop_fixture
  start_fixture --delay-ms "$DELAY_MS"
  folder="$WORK/pictures-$round"
  mkdir -p "$folder"
  write_settings "服务地址=$FIXTURE_URL" "保存地址=$folder/"
  run_program "$PROGRAM"
  window=$(await_window "Exui主窗口")
  await_pages 1
  resize_window "$window" "$WIDE" 712
  await_pixel "$window" "$out/close_during_downloads.png" "${DOWNLOAD_ALL_FACE[@]}" "#E9ECEF"
  click_at "$window" "${DOWNLOAD_ALL[@]}"
  sleep "$(printf '0.%03d' $((round * 50)))"
  click_at "$window" "${CLOSE_WIDE[@]}"
  await_exit
  [ "$EXIT_STATUS" = 0 ] || fail "round $round: the program ended with status $EXIT_STATUS, not 0"
  if grep -q '运行时异常\|提示！' "$WORK/stderr"; then fail "round $round: a message box was shown"; fi
  pictures_match_fixture "$folder" || fail "round $round: a file under a picture's name is not the whole picture"
  saved=$((saved + $(picture_count "$folder")))
  left=$(find "$folder" -maxdepth 1 -name '.*.part-*' | wc -l)
  [ "$left" = 0 ] || fail "round $round: $left part files were left in the folder"
  echo "round $round ($SECONDS s): $(picture_count "$folder") pictures saved whole, nothing else left"
done
echo "PASS: closed during downloads $ROUNDS times with status 0; $saved pictures saved, all whole, no part file left"
