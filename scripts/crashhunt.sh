#!/usr/bin/env bash
# The crash hunt: builds the hunt (tests/app/crashhunt_test.cpp) and what it links with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/, then drives every window of
# the program with seeded streams of keys and clicks. A run that dies (a crash, a sanitizer's
# report, a hang) is counted and the hunt goes on from the next stream; the figures are printed
# at the end. Exits non-zero when anything was found.
#
#   bash scripts/crashhunt.sh --seed 7 --streams 20 --keys 300
#
# Options (or the environment variable in brackets):
#   --seed N        the stream's seed (DAFATIR_HUNT_SEED, 1)
#   --streams N     streams per window and order (DAFATIR_HUNT_STREAMS, 1)
#   --keys N        inputs per stream (DAFATIR_HUNT_KEYS, 100)
#   --windows RE    only the windows whose name matches the regular expression
#                   (DAFATIR_HUNT_WINDOWS, all)
#   --orders LIST   only these orders, of alone,account,item,bill (DAFATIR_HUNT_ORDERS, all)
#   --no-build      run what build-sanitize/ holds
#   --folder DIR    hunt with the hunt built in DIR instead (build/, the everyday build of
#                   scripts/build.sh, hunts without the sanitizers); nothing is built
set -euo pipefail
cd "$(dirname "$0")/.."

seed=${DAFATIR_HUNT_SEED:-1}
streams=${DAFATIR_HUNT_STREAMS:-1}
keys=${DAFATIR_HUNT_KEYS:-100}
windows=${DAFATIR_HUNT_WINDOWS:-}
orders=${DAFATIR_HUNT_ORDERS:-}
build=1
folder=build-sanitize
while [ $# -gt 0 ]; do
    case "$1" in
    --seed) seed=$2; shift 2 ;;
    --streams) streams=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    --windows) windows=$2; shift 2 ;;
    --orders) orders=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    --folder) folder=$2; shift 2 ;;
    *) echo "crashhunt.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

if [ "$build" = 1 ] && [ "$folder" = build-sanitize ]; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
    # -O1 keeps the sanitizers' reports exact and the build quick; -g1 gives file and line.
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1" -DCMAKE_C_FLAGS_RELEASE="-O1 -g1" \
        -DDAFATIR_SANITIZE=ON -DDAFATIR_BUILD_BENCH=OFF >/dev/null
    cmake --build "$folder" --parallel "${DAFATIR_JOBS:-$(nproc)}" --target crash_hunt_tests
fi

hunt="$PWD/$folder/tests/app/crash_hunt_tests"
[ -x "$hunt" ] || { echo "crashhunt.sh: $hunt is not built" >&2; exit 2; }
out="$PWD/$folder/crashhunt"
rm -rf "$out"
mkdir -p "$out/home"
progress="$out/progress"
log="$out/log"
: >"$progress"
: >"$log"

# The hunt's windows reach files (pictures, exports, data copies): it runs with a home and a
# working folder of its own, so that nothing it writes lands among the machine's files.
export HOME="$out/home" TMPDIR="$out/home"
export QT_QPA_PLATFORM=offscreen
export DAFATIR_HUNT_SEED=$seed DAFATIR_HUNT_STREAMS=$streams DAFATIR_HUNT_KEYS=$keys
export DAFATIR_HUNT_WINDOWS=$windows DAFATIR_HUNT_ORDERS=$orders
export DAFATIR_HUNT_PROGRESS="$progress"
# Leaks are not hunted: Qt's and fontconfig's caches, kept to the end, swamp the report.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:handle_abort=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

crashes=0
reports=0
failures=0
runs=0
resume=""
findings="$out/findings"
: >"$findings"
while :; do
    runs=$((runs + 1))
    run_log="$out/run$runs.log"
    status=0
    (cd "$out/home" && DAFATIR_HUNT_RESUME="$resume" "$hunt") >"$run_log" 2>&1 || status=$?
    cat "$run_log" >>"$log"
    failures=$((failures + $(grep -c ': Failure$' "$run_log" || true)))
    last=$(tail -n 1 "$progress" || true)
    case "$last" in
    start\ *)
        # The program died in the stream that started last: count it, keep its report and
        # its inputs, and go on from the next stream.
        crashes=$((crashes + 1))
        report=no
        if grep -q -e 'ERROR: AddressSanitizer' -e 'runtime error:' -e 'ERROR: LeakSanitizer' \
            "$run_log"; then
            reports=$((reports + 1))
            report=yes
        fi
        read -r _ order index stream name <<<"$last"
        {
            echo "=== died (exit $status, sanitizer report: $report) in window $index \"$name\"," \
                "order $order, stream $stream, seed $seed"
            echo "--- the last inputs:"
            tail -n 25 "$progress.keys" 2>/dev/null || true
            echo "--- the report:"
            grep -v '^\[' "$run_log" | tail -n 80
        } >>"$findings"
        echo "$last" | sed 's/^start/died/' >>"$progress"
        resume="$order $index $((stream + 1))"
        ;;
    *)
        break
        ;;
    esac
done

windows_hunted=$(grep '^done .* shown 1' "$progress" | awk '{print $3}' | sort -u | wc -l)
streams_run=$(grep -c -e '^done ' -e '^died ' "$progress" || true)
keys_sent=$(grep '^done ' "$progress" | awk '{sum += $6} END {print sum + 0}')
forced=$(grep '^done ' "$progress" | awk '{sum += $10} END {print sum + 0}')
cat "$findings"
grep -e '^crash hunt' -e 'closed by close()' -e 'left at once' "$log" || true
grep -B2 -A12 'Failure$' "$log" | head -n 200 || true
echo "crash hunt: seed $seed, windows $windows_hunted, streams $streams_run, keys $keys_sent" \
    "($streams per window and order, $keys inputs each), crashes $crashes," \
    "sanitizer reports $reports, failed checks of the books $failures," \
    "windows Esc did not close $forced"
echo "crash hunt: the log is in $log, the findings in $findings"
[ "$crashes" -eq 0 ] && [ "$failures" -eq 0 ]
