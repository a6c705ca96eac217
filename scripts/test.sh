#!/usr/bin/env bash
# Builds Montavigo and runs every test (offscreen, no display needed):
#  1. the release build (build/): the programs, warning-free with optimisation,
#     and the few tests that cannot run under the sanitizers (ctest label "plain");
#  2. everything again with AddressSanitizer and UBSan (build-asan/) and the
#     whole suite there;
#  3. the fuzz targets built with clang (build-fuzz/), each run briefly.
# Compiling the suite once, sanitized, keeps the command well inside CI's time.
#
# MTV_SKIP_SANITIZE=1: skip stage 2; the whole suite then runs in build/.
# MTV_SKIP_FUZZ=1: skip building and running the fuzz targets.
# MTV_FUZZ_SECONDS: how long each fuzz target runs (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja >/dev/null
if [ "${MTV_SKIP_SANITIZE:-0}" = 1 ]; then
  cmake --build build -j "$jobs"
  ctest --test-dir build --output-on-failure -j "$jobs"
else
  cmake --build build -j "$jobs" --target mtv_programs mtv_plain_tests
  ctest --test-dir build --output-on-failure -j "$jobs" -L plain

  # -O1 keeps the sanitized tests fast; -g1 is enough for file:line in reports.
  # The gallery content is the same drawing in both trees: copied, not drawn again.
  cmake -S . -B build-asan -G Ninja -DMONTAVIGO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Sanitize \
        -DMONTAVIGO_CONTENT_FROM="$PWD/build/bin/Data" \
        -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1" -DCMAKE_C_FLAGS_SANITIZE="-O1 -g1" >/dev/null
  cmake --build build-asan -j "$jobs"
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
  export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE randomuser
  # The random user's long walk (fixed seeds, a time box of about three minutes;
  # see tests/CMakeLists.txt), with its seeds and action counts in the output.
  ctest --test-dir build-asan --verbose -L randomuser
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
fi

if [ "${MTV_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh "${MTV_FUZZ_SECONDS:-20}"
fi
