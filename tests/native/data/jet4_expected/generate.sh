#!/bin/sh
# Regenerates the expected values for the Jet reader's tests from Debian's mdbtools,
# which serves as the independent reference reader:
#   <file>.tables            mdb-tables -1 <file>
#   <file>.<table>.csv       mdb-export -b hex <file> <table>
# for every user table, and MSysObjects of two files (the catalogue itself).
# Run from this folder: ./generate.sh [fixtures dir, default ../../../data/jet4]
# (the DateTestDatabase outputs came from the extra fixture folder, which the repository
# does not carry: give that folder to regenerate them)
set -eu
dir=${1:-../../../data/jet4}
for path in "$dir"/*.mdb; do
  file=$(basename "$path" .mdb)
  mdb-tables -1 "$path" > "$file.tables"
  while IFS= read -r table; do
    [ -n "$table" ] || continue
    mdb-export -b hex "$path" "$table" > "$file.$table.csv"
  done < "$file.tables"
done
for file in testUnicodeCompV2003 DateTestDatabase; do
  [ -f "$dir/$file.mdb" ] || continue
  mdb-export -b hex "$dir/$file.mdb" MSysObjects > "$file.MSysObjects.csv"
done
