#!/usr/bin/env bash
# Builds Montavigo and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target montavigo
exec build/bin/montavigo "$@"
