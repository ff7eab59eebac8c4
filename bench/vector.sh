#!/usr/bin/env bash
# The vector files as whole processes: tarvex-render writing each format for
# the 1-inch 8-track Gray wheel and for 8 tracks of 10,000 cells, against the
# floor of the same program starting and ending (--help) in the same run,
# runs paired (floor, file, floor, file, ...); medians, and the file sizes.
#
#   bench/vector.sh        RUNS=21 by default; OUT is the output folder
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
OUT=${OUT:-/tmp/tarvex-bench-vector}
RUNS=${RUNS:-21}
RENDER=$BUILD/tarvex-render
mkdir -p "$OUT"

gray8=(-t GRA -n 8 --od 1 --id 0.3 --ppi 600)
dense=(-t UNC -n 8 --od 4 --id 1 --ppi 1200)
for i in 1 2 3 4 5 6 7 8; do dense+=(-r 10000); done

# shellcheck source=bench/timing.sh
. "$ROOT/bench/timing.sh"

echo "load: $(uptime | sed 's/.*load average: //')"
printf '%-8s %-7s %10s %10s %10s %12s\n' wheel format "median ms" "floor ms" "over floor" "bytes"
for wheel in gray8 dense; do
  declare -n args=$wheel
  for ext in svg pdf dxf gbr bmp; do
    file="$OUT/$wheel.$ext"
    read -r m f over bytes < <(paired "$RUNS" "$file" "$RENDER" "${args[@]}" -o "$file")
    printf '%-8s %-7s %10s %10s %10s %12s\n' "$wheel" "$ext" "$m" "$f" "$over" "$bytes"
  done
  unset -n args
done
