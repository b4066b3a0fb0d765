# Helpers of the end-to-end checks: a private X display, the program under
# test in it, the local fixture service for it to search, and waits that end
# on what they wait for (or a time limit).
# Each check sources this file; WORK is its own scratch folder.

WORK=$(mktemp -d)
# The program keeps its protection key under the user's configuration
# folder: each check has its own.
export XDG_CONFIG_HOME="$WORK/config"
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

# The id of the first window whose title is exactly $1.
await_window() {
  local id
  id=$(timeout 30 xdotool search --sync --name "^$1\$" | head -n 1) || fail "no window \"$1\" appeared"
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

# Saves the window's picture as PNG.
screenshot() {
  import -window "$1" "$2" || fail "no screenshot of window $1"
}

# The colour of one pixel of a picture, as #RRGGBB.
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*\(#[0-9A-F]\{6\}\).*/\1/p' | head -n 1
}

# Takes pictures of the window until the pixel at ($3, $4) has the colour $5
# (the window is mapped before it is painted), keeping the last in $2.
await_pixel() {
  local deadline=$((SECONDS + 20))
  while [ "$SECONDS" -lt "$deadline" ]; do
    screenshot "$1" "$2"
    [ "$(pixel "$2" "$3" "$4")" = "$5" ] && return 0
  done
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
