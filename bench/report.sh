#!/usr/bin/env bash
# The wheel report as a whole process: tarvex-render --report (computed and
# written, no image) for the largest coded wheels, against the floor of the
# same program starting and ending (--help) in the same run, runs paired
# (floor, report, floor, report, ...); medians in ms and the file sizes.
#
#   bench/report.sh        RUNS=21 by default; OUT is the output folder
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
OUT=${OUT:-/tmp/tarvex-bench-report}
RUNS=${RUNS:-21}
RENDER=$BUILD/tarvex-render
mkdir -p "$OUT"

gray8=(-t GRA -n 8)                                   # 8 x 256 cells, 2 in at 1200 ppi
gray8max=(-t GRA -n 8 --od 2.4 --ppi 12000)           # the same at 28800 x 28800
custom=(-t CUS -n 8)                                  # 8 tracks of 100,000 cells
for seed in 1 2 3 4 5 6 7 8; do
  custom+=(-r "$(awk -v s="$seed" 'BEGIN { srand(s); for (i = 0; i < 100000; i++) printf "%d", rand() < 0.5 }')")
done

# shellcheck source=bench/timing.sh
. "$ROOT/bench/timing.sh"

echo "load: $(uptime | sed 's/.*load average: //')"
printf '%-9s %-5s %10s %10s %10s %10s\n' wheel form "median ms" "floor ms" "over floor" "bytes"
for wheel in gray8 gray8max custom; do
  declare -n args=$wheel
  for ext in txt csv json h; do
    file="$OUT/$wheel.$ext"
    read -r m f over bytes < <(paired "$RUNS" "$file" "$RENDER" "${args[@]}" --report "$file")
    printf '%-9s %-5s %10s %10s %10s %10s\n' "$wheel" "$ext" "$m" "$f" "$over" "$bytes"
  done
  unset -n args
done
