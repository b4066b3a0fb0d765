#!/usr/bin/env bash
# The helpers that later checks build on: the fixture service answers at
# FIXTURE_URL and logs what it was asked, the installed copy of the program
# starts from a folder of its own with the library beside it, and the
# settings file holds what it was given.
#   fixture_helpers_check.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/lib.sh"

start_fixture --pages 2 --per-page 3
[[ "$FIXTURE_URL" =~ ^http://127\.0\.0\.1:[0-9]+$ ]] || fail "the fixture's address is \"$FIXTURE_URL\""
query="categories=100&purity=100&atleast=1280x1024&sorting=toplist&order=desc&page=2"
answer=$(curl -sf "$FIXTURE_URL/api/v1/search?$query") || fail "no search answer"
[ "$(jq '.data | length' <<<"$answer")" = 3 ] || fail "page 2 does not have 3 results: $answer"
thumb=$(jq -r '.data[0].thumbs.small' <<<"$answer")
curl -sf -o "$WORK/thumb.jpg" "$thumb" || fail "no thumbnail at $thumb"
[ "$(identify -format '%m %wx%h' "$WORK/thumb.jpg")" = "JPEG 300x200" ] || fail "the thumbnail is not a 300x200 JPEG"
grep -qxF "GET /api/v1/search?$query 200" "$WORK/fixture.log" || fail "the search is not in the log"

install_program "$1"
[ -x "$PROGRAM" ] && [ -f "$WORK/app/$WINHTTP_LIBRARY" ] || fail "the program folder lacks the program or its library"
write_settings "服务地址=$FIXTURE_URL" "APIkey=abc"
[ "$(cat "$WORK/app/bz.ini")" = "$(printf '[配置]\n服务地址=%s\nAPIkey=abc' "$FIXTURE_URL")" ] ||
  fail "bz.ini holds: $(cat "$WORK/app/bz.ini")"

# The copy finds its library beside it, not through the build's folders.
start_display
unset LD_LIBRARY_PATH
run_program "$PROGRAM"
await_window "Exui主窗口" >/dev/null
echo "PASS: the fixture answered and logged; the program started from its own folder"
