#!/usr/bin/env bash
# An exception thrown by a handler inside the window's loop reaches the start
# guard: its error box "运行时异常" shows the unmanaged-exception text, the
# window is gone, and once the box is closed the process ends with status
# 255 (exit code -1).
#   guard_handler_check.sh PROBE OUTPUT_FOLDER
# The probe is the program's window with one handler that throws: the query
# button's click.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
probe=$1
out=$2
mkdir -p "$out"

start_display
run_program "$probe"
window=$(await_window "Exui主窗口")
# The query button: left 180, top 570 on the tab page at 10, 92.
xdotool mousemove --window "$window" 220 676 click 1

box=$(await_window "运行时异常")
screenshot "$box" "$out/guard_handler_box.png"
stderr_has "运行时异常: 程序在运行时抛出了未被管理的异常" || fail "the guard's text was not shown"
if window_exists "Exui主窗口"; then fail "the main window is still there"; fi
xdotool windowfocus --sync "$box" key Return
await_exit
[ "$EXIT_STATUS" = 255 ] || fail "the process ended with status $EXIT_STATUS, not 255"
echo "PASS: the handler's exception reached the guard; status 255"
