#!/usr/bin/env bash
# Counts the instructions of the measured parts of a benchmark program under callgrind (figures
# that do not move with the machine's load) and prints, for each benchmark that counts them
# (Bench::Counted), its instructions per iteration. The program runs once with the flags given.
# Usage: bench/count-instructions.sh build/bench/payroll_bench --benchmark_filter=Month
set -euo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/counts" "$@" \
    >"$out/output" 2>"$out/valgrind" || { cat "$out/output" "$out/valgrind" >&2; exit 1; }
# Each dump names its benchmark and iterations ("desc: Trigger: Client Request: NAME N") and
# gives its instructions ("summary: I" or "totals: I").
for dump in "$out"/counts.*; do
    awk '/^desc: Trigger: Client Request:/ { name = $5; iterations = $6 }
         /^(summary|totals):/ { total = $2 }
         END { if (name != "") print name, iterations, total }' "$dump"
done | awk '{ count[$1] += $3; iterations[$1] += $2 }
            END { for (name in count)
                      printf "%-50s %15.0f instructions per iteration (%d iterations)\n",
                             name, count[name] / iterations[name], iterations[name] }' | sort
