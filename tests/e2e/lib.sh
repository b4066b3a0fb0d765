# Helpers of the end-to-end checks: a private X display, the program under
# test in it, and waits that end on what they wait for (or a time limit).
# Each check sources this file; WORK is its own scratch folder.

WORK=$(mktemp -d)
PROGRAM_PID=""
XVFB_PID=""

cleanup() {
  if [ -n "$PROGRAM_PID" ] && kill -0 "$PROGRAM_PID" 2>/dev/null; then kill "$PROGRAM_PID" 2>/dev/null || true; fi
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
