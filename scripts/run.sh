#!/usr/bin/env bash
# Sets up, builds and starts Tonara.
set -euo pipefail
cd "$(dirname "$0")/.."
# Its own build folder: the tests' one (scripts/test.sh) is configured with the tests.
bash scripts/setup.sh --program build-program
exec ./build-program/app/tonara "$@"
