#!/usr/bin/env bash
# The performance bench: prints figures under Wine, asserts no times. Builds the win64
# tree first. --long: a minute idle, 40 windows per latency row, longer drags.
# Its own Wine prefix and display under build/bench, so it never meets a test run's.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64

export VANTREL_E2E_WORK="${VANTREL_E2E_WORK:-$PWD/build/bench}"
export PYTHONDONTWRITEBYTECODE=1
cd tests/e2e
exec python3 bench_wine.py "$@"
