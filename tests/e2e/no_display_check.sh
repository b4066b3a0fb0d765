#!/usr/bin/env bash
# Without any display the toolkit cannot start: the program says so on
# stderr and ends with status 255 (exit code -1) instead of aborting.
#   no_display_check.sh PROGRAM
set -uo pipefail
err=$(mktemp)
trap 'rm -f "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=/nonexistent "$1" 2>"$err"
status=$?
[ "$status" = 255 ] || { echo "FAIL: status $status, not 255" >&2; cat "$err" >&2; exit 1; }
grep -q "no Qt platform plugin could be initialized" "$err" || { echo "FAIL: no message" >&2; cat "$err" >&2; exit 1; }
echo "PASS: no display, a message and status 255"
