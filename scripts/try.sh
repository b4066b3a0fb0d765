#!/usr/bin/env bash
# Tries the program without the real picture service: builds it if needed,
# starts the local fixture service on a free port, and runs a copy of the
# program in a folder of its own whose bz.ini points the search at the
# fixture (its other settings are kept from one try to the next). The
# fixture stops when the program ends. Options go to the fixture service:
#   bash scripts/try.sh --key secret --delay-ms 300
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target bz_wallpaper bz_fixture_service

try=$build/try
ini=$try/bz.ini
mkdir -p "$try"
if [ "$(head -c 2 "$ini" 2>/dev/null | od -An -tx1 | tr -d ' ')" = fffe ]; then
  echo "try: $ini is UTF-16; save it as UTF-8 or remove it, then try again" >&2
  exit 1
fi

: >"$try/fixture.log"  # this try's requests only
exec {fixture_out}< <(exec "$build/bin/bz_fixture_service" --port 0 --log "$try/fixture.log" "$@" \
  2>"$try/fixture.stderr")
fixture=$!
trap 'kill "$fixture" 2>/dev/null || true' EXIT
read -r -t 30 -u "$fixture_out" line || { echo "try: the fixture service did not start:" >&2; cat "$try/fixture.stderr" >&2; exit 1; }
url=${line#listening on }
echo "try: the fixture service is at $url; the requests it gets are in $try/fixture.log"

# The program loads its HTTP library from its own folder.
cp "$build/bin/bz_wallpaper" "$build/bin/libwinhttp-bz.so" "$try/"

# 服务地址 of section 配置 becomes the fixture's address: an existing entry
# is replaced, every other line is kept, and the file is swapped in whole.
touch "$ini"
awk -v key="服务地址" -v value="$url" '
  /^[ \t]*\[/ {
    name = $0
    gsub(/^[ \t]*\[[ \t]*|[ \t]*\][ \t\r]*$/, "", name)
    inSection = (name == "配置")
    print
    if (inSection && !done) { print key "=" value; done = 1 }
    next
  }
  inSection && index($0, "=") {
    name = substr($0, 1, index($0, "=") - 1)
    gsub(/^[ \t]+|[ \t]+$/, "", name)
    if (name == key) next
  }
  { print }
  END { if (!done) { print "[配置]"; print key "=" value } }
' "$ini" >"$ini.part"
mv "$ini.part" "$ini"

status=0
"$try/bz_wallpaper" || status=$?
exit "$status"
