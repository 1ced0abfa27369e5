#!/bin/sh
# The compiler launcher of every build tree: ccache when it is installed, with paths taken
# relative to the repository, so a fresh clone in another folder reuses what an earlier
# build of the same sources compiled. Without ccache the compiler runs as it is.
root=$(cd "$(dirname "$0")/.." && pwd)
if command -v ccache >/dev/null 2>&1; then
  CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true exec ccache "$@"
fi
exec "$@"
