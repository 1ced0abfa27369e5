#!/bin/sh
# Builds the Jet reader's fuzz target with clang and runs it for a bounded time, seeded
# from the Jet 4 fixtures (copied into the build folder at run time, never into the
# repository): each fixture whole, plus its first pages up to the user table's data.
#   fuzz/run_jet_fuzz.sh [seconds, default 20] [extra libFuzzer options...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-20}
[ $# -gt 0 ] && shift
fixtures=${VANTREL_JET_FIXTURES:-$root/tests/data/jet4}
build=$root/build/fuzz

# The fuzz preset (clang, the folder build/fuzz), configured every time so targets added
# since the folder was made are known.
(cd "$root" && cmake --preset fuzz >/dev/null)
cmake --build "$build" --target jet_reader_fuzz -j2 >/dev/null

seeds=$build/jet_seeds
corpus=$build/jet_corpus
mkdir -p "$seeds" "$corpus"
if [ -d "$fixtures" ]; then
  for file in "$fixtures"/*.mdb; do
    name=$(basename "$file" .mdb)
    cp "$file" "$seeds/$name"
    # Shorter seeds: the header and catalogue alone, and a cut through the data pages.
    head -c 12288 "$file" > "$seeds/$name.3pages"
    head -c 65536 "$file" > "$seeds/$name.16pages"
  done
else
  echo "Jet 4 seed fixtures missing at $fixtures" >&2
  exit 1
fi

exec "$build/fuzz/jet_reader_fuzz" "$corpus" "$seeds" \
  -max_total_time="$seconds" -max_len=300000 -rss_limit_mb=2048 -print_final_stats=1 "$@"
