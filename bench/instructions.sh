#!/usr/bin/env bash
# Host instructions per call of a function inside one benchmark, counted by callgrind:
#   bench/instructions.sh BENCH_BINARY BENCHMARK FUNCTION
# e.g. bench/instructions.sh build/bench/product_report_bench BM_TranslateMotionReport TranslateReport
# What runs inside FUNCTION (its callees included) over the benchmark's calls of it.
set -euo pipefail
if [ $# -ne 3 ]; then
  sed -n '2,5p' "$0" >&2
  exit 2
fi
binary=$1
benchmark=$2
function=$3
out=$(mktemp)
trap 'rm -f "$out" "$out".*' EXIT
# Only the benchmark's own function is counted, so its calls of FUNCTION are on record.
LD_BIND_NOW=1 valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="*${benchmark%%/*}(*" \
  "$binary" --benchmark_filter="^${benchmark}\$" --benchmark_min_time=0.1 >/dev/null 2>&1
# In the caller tree, the lines "< caller (Nx)" above "Ir * file:FUNCTION(" give its calls.
read -r cost calls < <(callgrind_annotate --tree=caller --inclusive=yes "$out" 2>/dev/null |
  awk -v f=":${function}(" '
    / < / { if (match($0, /\([0-9,]+x\)/)) { n = substr($0, RSTART + 1, RLENGTH - 3); gsub(",", "", n); sum += n } next }
    /\*  / { if (index($0, f) && sum > 0) { c = $1; gsub(",", "", c); print c, sum; exit } sum = 0; next }
    { sum = 0 }') || true
if [ -z "${calls:-}" ]; then
  echo "$benchmark: no call of $function counted" >&2
  exit 1
fi
echo "$benchmark $function: $((cost / calls)) instructions per call ($calls calls)"
