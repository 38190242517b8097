#!/usr/bin/env bash
# Long runs of continuous mouse motion through the runner: for each length in device minutes,
# a scenario of 125 reports a second, each moving the cursor (2 px back and forth), is run by
# `handheld run` under /usr/bin/time -v; the table shows the run's wall time, how much faster
# than the device's time it played, and the runner's peak memory.
# usage: tools/long_run.sh [BUILD_DIR [MINUTES...]]   (default: build 1 5 10)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
shift || true
minutes=("$@")
[ ${#minutes[@]} -eq 0 ] && minutes=(1 5 10)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

scenario() {  # device minutes -> scenario text
  local cycles=$(( $1 * 60000 / 800 ))
  cat <<SCN
screen 240 320
device fresh
reg set HKLM\\Software\\Halvern\\Wanderpad\\ShowTray NumVal dword 1
file write \\wanderpad.dgb ""
boot
start "\\Program Files\\Wanderpad\\TarnbitTray.exe"
wait 3s
expect event driver op=activate key~Hid ok=true
SCN
  for ((i = 0; i < cycles; ++i)); do
    printf 'mouse move 200 0 for 400ms rate 125\nmouse move -200 0 for 400ms rate 125\nwait 800ms\n'
  done
  echo "wait 100ms"
  echo "expect event mouse_event flags=0x8001 count $(( cycles * 100 ))"
}

printf '%8s %9s %10s %10s %12s\n' minutes reports wall_s x_real peak_rss_MB
for m in "${minutes[@]}"; do
  scenario "$m" > "$work/long.scn"
  /usr/bin/time -v "$build/tools/handheld" run "$work/long.scn" --out "$work/out" --quiet \
    2> "$work/time.txt" || { cat "$work/time.txt" >&2; exit 1; }
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt" |
         awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }')
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  awk -v m="$m" -v w="$wall" -v r="$rss" 'BEGIN {
    printf "%8d %9d %10.2f %10.1f %12.1f\n", m, m * 60 * 125, w, (m * 60 + 3) / w, r / 1024 }'
done
