# Helpers of the end-to-end checks: a private X display, the program under
# test in it, the local fixture service for it to search, and waits that end
# on what they wait for (or a time limit).
# Each check sources this file; WORK is its own scratch folder.

WORK=$(mktemp -d)
# The program keeps its protection key under the user's configuration
# folder: each check has its own.
export XDG_CONFIG_HOME="$WORK/config"
# The window titles are Chinese: outside a UTF-8 locale the toolkit writes
# the old-style title property in a form that xdotool cannot match.
export LC_ALL=C.UTF-8
PROGRAM_PID=""
XVFB_PID=""
FIXTURE_PID=""
FIXTURE_URL=""
# The build puts the fixture service beside the program; the tests name it.
FIXTURE_SERVICE=${FIXTURE_SERVICE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/bin/bz_fixture_service}
# The HTTP library the program loads from its own folder (src/winhttp).
WINHTTP_LIBRARY=libwinhttp-bz.so

cleanup() {
  if [ -n "$PROGRAM_PID" ] && kill -0 "$PROGRAM_PID" 2>/dev/null; then kill "$PROGRAM_PID" 2>/dev/null || true; fi
  if [ -n "$FIXTURE_PID" ]; then kill "$FIXTURE_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$WORK/stderr" ]; then
    echo "--- the program's stderr:" >&2
    cat "$WORK/stderr" >&2
  fi
  exit 1
}

# Starts Xvfb on a free display; it names the display once it is ready.
start_display() {
  exec {XVFB_FD}< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>"$WORK/xvfb.log")
  XVFB_PID=$!
  local number
  read -r -t 30 -u "$XVFB_FD" number || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$number"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  export XDG_RUNTIME_DIR="$WORK/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Runs the program in the background; its stderr goes to $WORK/stderr.
run_program() {
  "$@" 2>"$WORK/stderr" &
  PROGRAM_PID=$!
}

# The id of the first window whose title is exactly $1, once it is mapped:
# a window is named before it is mapped, and until then a click at it goes
# nowhere.
await_window() {
  local id
  id=$(timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) ||
    fail "no window \"$1\" appeared"
  echo "$id"
}

window_exists() {
  xdotool search --name "^$1\$" >/dev/null 2>&1
}

# Sets EXIT_STATUS to the program's exit status once it has ended. Not to
# be called in a subshell: only this shell can wait for its child.
await_exit() {
  timeout 30 tail --pid="$PROGRAM_PID" -f /dev/null || fail "the program did not end"
  EXIT_STATUS=0
  wait "$PROGRAM_PID" || EXIT_STATUS=$?
  PROGRAM_PID=""
}

# Saves the window's picture as PNG. A window is named before it is mapped,
# and it cannot be taken until then: tries again for a while.
screenshot() {
  local deadline=$((SECONDS + 10))
  until import -window "$1" "$2" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no screenshot of window $1"
    sleep 0.1
  done
}

# The colour of one pixel of a picture, as #RRGGBB.
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*\(#[0-9A-F]\{6\}\).*/\1/p' | head -n 1
}

# Takes pictures of the window until the pixel at ($3, $4) has the colour $5
# (the window is mapped before it is painted), keeping the last in $2. A
# picture that cannot be taken yet (a busy server answers "resource
# temporarily unavailable" while the window is still being mapped) is
# taken again.
await_pixel() {
  local deadline=$((SECONDS + 20))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if import -window "$1" "$2" 2>"$WORK/import.log"; then
      [ "$(pixel "$2" "$3" "$4")" = "$5" ] && return 0
    else
      sleep 0.1
    fi
  done
  [ -s "$2" ] || fail "no screenshot of window $1: $(cat "$WORK/import.log")"
  fail "the window never showed $5 at ($3, $4); it shows $(pixel "$2" "$3" "$4")"
}

stderr_has() {
  grep -qF -- "$1" "$WORK/stderr"
}

# Starts the fixture service on a free port, with its request log in
# $WORK/fixture.log and any further options given, and sets FIXTURE_URL to
# its address (http://127.0.0.1:PORT). The clean-up stops it.
start_fixture() {
  exec {FIXTURE_FD}< <(exec "$FIXTURE_SERVICE" --port 0 --log "$WORK/fixture.log" "$@" 2>"$WORK/fixture.stderr")
  FIXTURE_PID=$!
  local line
  read -r -t 30 -u "$FIXTURE_FD" line || fail "the fixture service did not start: $(cat "$WORK/fixture.stderr")"
  FIXTURE_URL=${line#listening on }
}

# Stops the fixture service that start_fixture started and drops its log,
# so that the next start_fixture begins afresh.
stop_fixture() {
  kill "$FIXTURE_PID" 2>/dev/null || true
  timeout 30 tail --pid="$FIXTURE_PID" -f /dev/null || fail "the fixture service did not stop"
  FIXTURE_PID=""
  rm -f "$WORK/fixture.log"
}

# Copies the program and the library it loads from beside it into
# $WORK/app, so that the check has a program folder (and a bz.ini) of its
# own, and sets PROGRAM to the copy.
install_program() {
  mkdir -p "$WORK/app"
  cp "$1" "$(dirname "$1")/$WINHTTP_LIBRARY" "$WORK/app/" || fail "cannot copy $1 and its library"
  PROGRAM="$WORK/app/$(basename "$1")"
}

# Writes $WORK/app/bz.ini (UTF-8) with the given KEY=VALUE lines in the
# section 配置, e.g. write_settings "服务地址=$FIXTURE_URL".
write_settings() {
  mkdir -p "$WORK/app"
  { printf '[配置]\n'; printf '%s\n' "$@"; } >"$WORK/app/bz.ini"
}

# A click of the left button at ($2, $3) in window $1's coordinates.
click_at() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Runs the command given until it succeeds, or fails the check with the
# description $1 after 30 seconds.
await() {
  local what=$1
  shift
  local deadline=$((SECONDS + 30))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "gave up waiting: $what"
    sleep 0.1
  done
}

# How many lines of the fixture's request log begin with $1 ("GET /thumb/").
requests() {
  grep -c -- "^$1" "$WORK/fixture.log" 2>/dev/null || true
}

has_requests() {
  [ "$(requests "$1")" -ge "$2" ]
}

# The targets of the fixture's searches, one a line, in the order asked.
searches() {
  grep '^GET /api/v1/search' "$WORK/fixture.log" | cut -d ' ' -f 2
}

# Waits until the fixture has answered $1 searches in all and the
# thumbnails of $2 pages of 24 (of all $1 unless said).
await_pages() {
  await "$1 searches" has_requests 'GET /api/v1/search' "$1"
  await "the thumbnails of ${2:-$1} pages" has_requests 'GET /thumb/' $((${2:-$1} * 24))
}

# The search of the fixture as the program asks it, from the query part
# on: the top list at the screen's size (Xvfb's is 1280x1024).
search_target() {
  echo "/api/v1/search?categories=$1&purity=110&atleast=1280x1024&sorting=toplist&order=desc&page=$2${3:+&apikey=$3}"
}

# Puts the stand-in feh (tests/e2e/stand_in_feh) first on PATH with no
# desktop named, so that the program's wallpaper setter runs it; each call
# is one line of $FEH_CALLS.
use_stand_in_feh() {
  mkdir -p "$WORK/bin"
  cp "$(dirname "${BASH_SOURCE[0]}")/stand_in_feh" "$WORK/bin/feh"
  export PATH="$WORK/bin:$PATH"
  export FEH_CALLS="$WORK/feh.calls"
  : >"$FEH_CALLS"
  unset XDG_CURRENT_DESKTOP DESKTOP_SESSION SWAYSOCK
}

feh_calls() {
  wc -l <"$FEH_CALLS"
}

has_feh_calls() {
  [ "$(feh_calls)" -ge "$1" ]
}

# Resizes the window; the wait ends once the X server has done it.
resize_window() {
  xdotool windowsize --sync "$1" "$2" "$3" || fail "cannot resize window $1 to $2x$3"
}

# Whether every picture file in folder $1 (hidden ones left aside) holds
# exactly what the fixture serves under its name; names the first that
# does not on stderr.
pictures_match_fixture() {
  local file
  for file in "$1"/*; do
    [ -f "$file" ] || continue
    curl -sf "$FIXTURE_URL/full/$(basename "$file")" -o "$WORK/expected" || { echo "cannot fetch $file" >&2; return 1; }
    cmp -s "$file" "$WORK/expected" || { echo "$file differs from the fixture's picture" >&2; return 1; }
  done
}

# How many files folder $1 holds under picture names (not hidden).
picture_count() {
  find "$1" -maxdepth 1 -type f -not -name '.*' | wc -l
}

has_pictures() {
  [ "$(picture_count "$1")" -ge "$2" ]
}
