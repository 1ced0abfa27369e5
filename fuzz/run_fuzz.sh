#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time, starting from
# its seed corpus in fuzz/corpus/<target> (new inputs go to the build folder, never into
# the repository). The test command runs it with the default; give more for a long run:
#   fuzz/run_fuzz.sh [seconds per target, default 15] [target ...]
# Without clang it says so and succeeds, so a machine without it can still run the tests.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-15}
[ $# -gt 0 ] && shift
targets=${*:-rule_storage_fuzz rule_text_fuzz command_line_fuzz settings_fuzz bmp_image_fuzz rule_pack_fuzz rule_safety_fuzz jet_reader_fuzz}
build=$root/build/fuzz
fixtures=${VANTREL_JET_FIXTURES:-$root/tests/data/jet4}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzzing skipped"
  exit 0
fi

# The fuzz preset (clang, the folder build/fuzz), configured every time so targets added
# since the folder was made are known.
(cd "$root" && cmake --preset fuzz >/dev/null)
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j"$(nproc)" >/dev/null

mkdir -p "$build/artifacts"
status=0
for target in $targets; do
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  seeds=$here/corpus/$target
  options="-max_total_time=$seconds -print_final_stats=1 -artifact_prefix=$build/artifacts/$target-"
  case $target in
    rule_storage_fuzz) options="$options -max_len=4096" ;;
    rule_pack_fuzz) options="$options -max_len=8192 -dict=$here/rule_pack.dict" ;;
    jet_reader_fuzz)
      options="$options -max_len=300000 -rss_limit_mb=2048"
      seeds=$build/jet_seeds
      mkdir -p "$seeds"
      if [ ! -d "$fixtures" ]; then
        echo "fuzz: Jet 4 seed fixtures missing at $fixtures" >&2
        exit 1
      fi
      for file in "$fixtures"/*.mdb; do
        name=$(basename "$file" .mdb)
        cp "$file" "$seeds/$name"
        head -c 12288 "$file" > "$seeds/$name.3pages"
      done
      ;;
  esac
  log=$build/$target.log
  # shellcheck disable=SC2086
  if "$build/fuzz/$target" "$corpus" "$seeds" $options >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $target ran $runs inputs in ${seconds}s, no failure"
  else
    echo "fuzz: $target FAILED (log: $log, inputs kept under $build/artifacts)"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
