#!/usr/bin/env bash
# The long runs under Wine: 10,000 intercepted windows (so at least 10,000 interception
# passes) and 10,000 capture ticks (1,000 s of a held drag), with GDI objects, windows,
# kernel handles and private bytes read before and after. About 45 minutes. The test
# command runs the same script with short counts.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64

export VANTREL_E2E_WORK="${VANTREL_E2E_WORK:-$PWD/build/long-runs}"
export VANTREL_LONG_RUNS=1 PYTHONDONTWRITEBYTECODE=1
cd tests/e2e
exec python3 test_long_runs.py -v "$@"
