#!/usr/bin/env bash
# Host instructions of a whole mouse report through the device: runs the fixed-count variant
# of product_device_report_bench (8 batches of 256 reports) under callgrind, which counts the
# instructions of every thread only while the batches run, and divides by the reports.
# usage: bench/report_instructions.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build="${1:-build}"
bench="$build/bench/product_device_report_bench"
reports=$((8 * 256))
log="$(mktemp)"
out="$(mktemp)"
trap 'rm -f "$log" "$out"' EXIT
valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" \
  "$bench" --benchmark_filter='iterations:8' >/dev/null 2>"$log"
total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log" | tail -1)
echo "instructions: $total in $reports reports, $((total / reports)) per report"
