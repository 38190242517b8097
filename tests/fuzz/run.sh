#!/usr/bin/env bash
# Runs the fuzz harnesses of a fuzzing build for a while: run.sh BUILD SECONDS [JOBS [NAME...]],
# every harness when no name is given.
# New inputs go to BUILD/fuzz-corpus/<name>, crashes to BUILD/fuzz-crashes/<name>; a crash
# is kept by copying it into tests/fuzz/regressions/<name> with the fix.
set -uo pipefail
build=$1
seconds=${2:-60}
jobs=${3:-4}
shift $(( $# < 3 ? $# : 3 ))
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
status=0
run_one() {
  local name=$1
  local corpus=$build/fuzz-corpus/$name crashes=$build/fuzz-crashes/$name seeds=$build/fuzz-seeds/$name
  mkdir -p "$corpus" "$crashes" "$seeds"
  # libFuzzer takes folders: the seed files are gathered into one.
  for s in $(cat "$build/fuzz/$name.seeds"); do
    if [ -d "$s" ]; then find "$s" -type f -exec cp -t "$seeds" {} +; elif [ -f "$s" ]; then cp "$s" "$seeds"; fi
  done
  local dict=()
  [ -f "$source_dir/tests/fuzz/dict/$name.dict" ] && dict=(-dict="$source_dir/tests/fuzz/dict/$name.dict")
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "${dict[@]}" "$corpus" "$seeds" > "$build/fuzz-$name.log" 2>&1
  local rc=$?
  local stats
  stats=$(grep -E "^#[0-9]+.*(DONE|cov)" "$build/fuzz-$name.log" | tail -1)
  echo "$name: exit $rc; $stats"
  return $rc
}
names=${*:-$(for f in "$build"/fuzz/*.seeds; do basename "$f" .seeds; done)}
running=0
for name in $names; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
