#!/usr/bin/env bash
# Without the stand-in HTTP library beside the program or on the system's
# search path, the start stops at the binding: the guard's error box
# "运行时异常" shows the code -1 and the binding's message, no window is
# built, and the process ends with status 255.
#   guard_binding_check.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
out=$2
mkdir -p "$out"

# The program alone in a folder of its own.
mkdir "$WORK/alone"
cp "$program" "$WORK/alone/"
start_display
unset LD_LIBRARY_PATH
run_program "$WORK/alone/$(basename "$program")"

box=$(await_window "运行时异常")
screenshot "$box" "$out/guard_binding_box.png"
stderr_has "运行时异常: 俘获到异常,代码值为: -1, 描述为: 载入运行时所需要的外部动态链接库文件\"libwinhttp-bz.so\"失败!" ||
  fail "the guard's text with the binding's message was not shown"
if window_exists "Exui主窗口"; then fail "a main window was built"; fi
xdotool windowfocus --sync "$box" key Return
await_exit
[ "$EXIT_STATUS" = 255 ] || fail "the process ended with status $EXIT_STATUS, not 255"
echo "PASS: the failed binding reached the guard; no window; status 255"
