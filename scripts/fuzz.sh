#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UBSan) and runs each
# for the given number of seconds (default 60), two at a time. Fails when a
# target finds a crash, a leak or a timeout; the input that did it is kept in
# <build>/artifacts/<target>/ and named in the output.
#
#   bash scripts/fuzz.sh [seconds]
#
# MTV_FUZZ_BUILD: build folder (default build-fuzz beside the sources).
# MTV_FUZZ_JOBS: targets run at once (default 2, at most the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=${MTV_FUZZ_BUILD:-build-fuzz}
cores=$(nproc)
jobs=${MTV_FUZZ_JOBS:-2}
[ "$jobs" -gt "$cores" ] && jobs=$cores

# Longest input per target: a few times the seeds, small enough to stay fast.
declare -A MAXLEN=([ini]=4096 [language]=8192 [lst]=4096 [plan]=8192 [projectxml]=8192 [psd]=16384 [updateinfo]=4096
                   [picture]=4096 [video]=16384)
targets=(ini language lst plan projectxml psd updateinfo picture video)

# -O1 with line tables: the usual fuzzing trade of speed against readable stacks.
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DMTV_FUZZ=ON -DMONTAVIGO_TESTS=OFF -DCMAKE_BUILD_TYPE=Fuzz \
      -DCMAKE_CXX_FLAGS_FUZZ="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_FUZZ="-O1 -gline-tables-only" >/dev/null
cmake --build "$dir" -j "$cores" --target fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

run_one() {
    local t=$1
    local work="$dir/corpus/$t" art="$dir/artifacts/$t" log="$dir/logs/$t.log"
    mkdir -p "$work" "$art" "$dir/logs"
    # New inputs go to the build folder; the committed seeds are only read.
    "$dir/fuzz/fuzz_$t" "$work" "fuzz/corpus/$t" -max_len="${MAXLEN[$t]}" -rss_limit_mb=2048 -timeout=10 \
        -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$art/" >"$log" 2>&1
}

summary() {
    local t=$1 status=$2 log="$dir/logs/$t.log"
    local execs corp
    execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    corp=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -1 | sed 's/corp: //')
    printf '%-11s %-6s %8s exec/s  corpus %s\n' "$t" "$status" "${execs:-?}" "${corp:-?}"
}

declare -A pids=()
failed=()
finish() {
    local t=$1
    if wait "${pids[$t]}"; then
        summary "$t" ok
    else
        summary "$t" FAILED
        failed+=("$t")
        grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|artifact_prefix|Test unit written)' "$dir/logs/$t.log" | head -20
    fi
    unset "pids[$t]"
}

echo "Fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
for t in "${targets[@]}"; do
    while [ "${#pids[@]}" -ge "$jobs" ]; do
        wait -n || true
        for p in "${!pids[@]}"; do
            kill -0 "${pids[$p]}" 2>/dev/null || finish "$p"
        done
    done
    run_one "$t" &
    pids[$t]=$!
done
for p in "${!pids[@]}"; do
    finish "$p"
done

if [ "${#failed[@]}" -gt 0 ]; then
    echo "Fuzzing found problems in: ${failed[*]} (logs in $dir/logs, inputs in $dir/artifacts)"
    exit 1
fi
