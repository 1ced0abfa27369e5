#!/usr/bin/env bash
# Builds everything and runs every test: native unit tests, the same under ASan/UBSan,
# the end-to-end tests of the Windows build under Wine, the crash-consistency run and a
# bounded fuzzing run. Installs what it needs first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh

cmake --preset win64 >/dev/null
cmake --build --preset win64
cmake --preset win32 >/dev/null
cmake --build --preset win32

cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan --label-regex native

# Bounded fuzzing of every libFuzzer target (longer: fuzz/run_fuzz.sh <seconds>).
sh fuzz/run_fuzz.sh 15

# Last, so its summary closes the run: native, crash and end-to-end tests. The end-to-end
# tests run in one lane per locale, side by side (each its own display and prefix); the
# third job takes the native tests meanwhile.
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native -j3
