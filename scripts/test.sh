#!/usr/bin/env bash
# Builds Montavigo and runs every test (offscreen, no display needed).
# MONTAVIGO_SANITIZE=1 builds and tests with AddressSanitizer and UBSan in build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
if [ "${MONTAVIGO_SANITIZE:-0}" = 1 ]; then
  dir=build-asan; extra=(-DMONTAVIGO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
else
  dir=build; extra=()
fi
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure -j "$jobs"
