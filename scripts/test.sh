#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the
# plain build, so that an ordinary failure shows at once, then the same
# tests built with AddressSanitizer and UndefinedBehaviorSanitizer, then
# with ThreadSanitizer. Between them the Release build with the benchmarks
# is built (not run): the optimiser warns where the other builds do not,
# and the README names that build. Each build has a folder of its own; the
# sanitizers' run-time options come with the tests
# (cmake/ProjectOptions.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${BUILD_DIR:-build}

# build_and_test FOLDER CMAKE_OPTION...
build_and_test() {
  local folder=$1
  shift
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$folder"
  ctest --test-dir "$folder" --output-on-failure -j "$(nproc)"
}

build_and_test "$build"
cmake -S . -B "$build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBZ_BENCH=ON
cmake --build "$build-bench"
build_and_test "$build-asan" -DBZ_SANITIZE=address,undefined
build_and_test "$build-tsan" -DBZ_SANITIZE=thread
