#!/usr/bin/env bash
# Search answers far beyond a real page (about 30 KB), served by the fixture
# from a file:
#   - a first page of 1,000,000 empty results (3 MB), closed while it fills,
#     ten rounds: each time the program ends at once, with status 0;
#   - 10,000 results with thumbnails: the page asks for its first hundred
#     thumbnails and no more;
#   - 20,000,000 empty results (60 MB, past the search answer's bound): the
#     answer could not be read ("解析失败！"), and no thumbnail is asked for.
# In the plain build the program's peak resident memory stays under 1 GiB
# throughout (the sanitizers' shadow memory tells nothing of it).
#   large_answers_check.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"

readonly ROUNDS=10 CLOSE=(304 17) MAX_PEAK_KIB=$((1024 * 1024))
answer="$WORK/answer.json"

install_program "$1"
start_display
: >"$answer"
start_fixture --answer-file "$answer"
write_settings "服务地址=$FIXTURE_URL"

# `count` results "{}" in one "data" array. (`yes` ends on the broken pipe
# that `head` leaves it, which is no failure here.)
empty_results() {
  { printf '{"data":['; (set +o pipefail; yes '{},' | head -n $(($1 - 1)) | tr -d '\n'); printf '{}]}'; } >"$answer"
}

# `count` results of the fixture's own pictures, thumbnails and all.
pictured_results() {
  awk -v count="$1" -v base="$FIXTURE_URL" 'BEGIN {
    printf "{\"data\":["
    for (i = 0; i < count; i++)
      printf "%s{\"url\":\"%s/w/r%d\",\"category\":\"general\",\"purity\":\"sfw\",\"resolution\":\"1920x1080\"," \
             "\"path\":\"%s/full/r%d.jpg\",\"thumbs\":{\"small\":\"%s/thumb/r%d.jpg\"}}",
             (i ? "," : ""), base, i, base, i, base, i
    printf "]}"
  }' >"$answer"
}

sanitized() { [ -n "${ASAN_OPTIONS:-}${TSAN_OPTIONS:-}" ]; }

# The program's peak resident memory so far, in KiB.
peak_kib() {
  awk '/^VmHWM:/ { print $2 }' "/proc/$PROGRAM_PID/status"
}

check_peak() {
  local peak
  peak=$(peak_kib)
  if ! sanitized && [ "$peak" -ge "$MAX_PEAK_KIB" ]; then fail "$1: peak memory $peak KiB"; fi
  echo "$1: peak memory $peak KiB"
}

# Closes the window and waits, for a while at most, for the program's end.
close_and_await_exit() {
  click_at "$window" "${CLOSE[@]}"
  timeout 10 tail --pid="$PROGRAM_PID" -f /dev/null || fail "$1: the program went on after the close"
  await_exit
  [ "$EXIT_STATUS" = 0 ] || fail "$1: the program ended with status $EXIT_STATUS, not 0"
  grep -qx 'APIkey=' "$WORK/app/bz.ini" || fail "$1: bz.ini was not written"
}

empty_results 1000000
for round in $(seq 1 "$ROUNDS"); do
  run_program "$PROGRAM"
  window=$(await_window "Exui主窗口")
  sleep "0.$((round % 5 * 2))"
  close_and_await_exit "1,000,000 empty results, round $round"
  echo "1,000,000 empty results, round $round: ended with status 0"
done

: >"$WORK/fixture.log"
pictured_results 10000
run_program "$PROGRAM"
window=$(await_window "Exui主窗口")
await "the first hundred thumbnails" has_requests 'GET /thumb/' 100
sleep 1
[ "$(requests 'GET /thumb/')" = 100 ] || fail "10,000 results: $(requests 'GET /thumb/') thumbnails asked for, not 100"
check_peak "10,000 results with thumbnails"
close_and_await_exit "10,000 results"

: >"$WORK/fixture.log"
empty_results 20000000
run_program "$PROGRAM"
window=$(await_window "Exui主窗口")
box=$(await_window "提示")
stderr_has "提示: 解析失败！" || fail "60 MB of results did not tell that the answer could not be read"
[ "$(requests 'GET /thumb/')" = 0 ] || fail "20,000,000 empty results: thumbnails were asked for"
check_peak "20,000,000 empty results"
xdotool windowfocus --sync "$box" key Return
close_and_await_exit "20,000,000 empty results"
echo "PASS: answers of a million, ten thousand and twenty million results"
