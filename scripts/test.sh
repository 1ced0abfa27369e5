#!/usr/bin/env bash
# Builds everything and runs every test: native unit tests, the same under ASan/UBSan,
# the end-to-end tests of the Windows build under Wine, the crash-consistency run and a
# bounded fuzzing run. Installs what it needs first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# A build that fails ends the run: the background jobs end with it. The last line says how
# the run ended and how long it took.
finish() {
  local code=$?
  jobs -p | xargs -r kill 2>/dev/null || true
  local verdict=passed
  [ "$code" -eq 0 ] || verdict="failed ($code)"
  echo "test: $verdict after $((SECONDS / 60)) min $((SECONDS % 60)) s"
}
trap finish EXIT

bash scripts/setup.sh

cmake --preset win64 >/dev/null
cmake --build --preset win64
# The release builds of both kinds and their packages (dist/): the installer tests read them.
bash scripts/package.sh
# The 32-bit smoke test's own 32-bit program, beside the 32-bit release build.
[ "${VANTREL_SKIP_X86:-0}" = 1 ] || cmake --build --preset win32 --target vlatency

# The 32-bit smoke test first, in the background: where 32-bit programs run under
# emulation it takes a core for minutes, and beside the end-to-end lanes it would slow
# their tests down. It runs beside the remaining builds, the sanitizer suite and a
# bounded fuzzing run of every libFuzzer target (longer fuzzing: fuzz/run_fuzz.sh
# <seconds>); their reports follow the suite's. VANTREL_SKIP_X86=1 leaves it out (setup then
# installed nothing for it); CI keeps it.
mkdir -p build
cmake --preset native >/dev/null
if [ "${VANTREL_SKIP_X86:-0}" = 1 ]; then
  echo "test: VANTREL_SKIP_X86=1: the 32-bit smoke test is not run" > build/x86.log
  smoke=""
else
  ctest --preset native --label-regex x86 --repeat until-pass:2 > build/x86.log 2>&1 &
  smoke=$!
fi

cmake --preset asan >/dev/null
cmake --build --preset asan
cmake --build --preset native

sh fuzz/run_fuzz.sh 15 > build/fuzz.log 2>&1 &
fuzzing=$!
asan=0
ctest --preset asan --label-regex native -j2 || asan=$?
fuzz=0
wait "$fuzzing" || fuzz=$?
cat build/fuzz.log
x86=0
[ -z "$smoke" ] || wait "$smoke" || x86=$?
cat build/x86.log
[ "$asan" -eq 0 ] || { echo "test: the sanitizer suite failed" >&2; exit "$asan"; }
[ "$fuzz" -eq 0 ] || { echo "test: fuzzing failed" >&2; exit "$fuzz"; }
[ "$x86" -eq 0 ] || { echo "test: the 32-bit smoke test failed" >&2; exit "$x86"; }

# The release as a user checks it (tests/release): its checksums, the version resources, a
# build signed with a throwaway certificate, and a second build of the same sources in
# another folder, compiled afresh, compared byte for byte with dist/. On their own: the
# second build takes both cores for minutes.
release=0
ctest --preset native --label-regex release -j2 || release=$?
[ "$release" -eq 0 ] || { echo "test: the release tests failed" >&2; exit "$release"; }

# Last, so its summary closes the run: native, crash and end-to-end tests. The end-to-end
# tests run in two lanes per locale, side by side (each its own display and prefix); the
# fifth job takes the native tests meanwhile. A test that fails is run once more before it
# counts as failed: under a loaded Wine an input event or a focus change is now and then
# lost (the log shows every first failure).
ctest --preset native --label-exclude 'x86|release' -j5 --repeat until-pass:2
