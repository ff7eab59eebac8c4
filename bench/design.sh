#!/usr/bin/env bash
# Design files: the largest design (a "Custom" wheel of 8 tracks of 100,000
# cells) opened and saved by tarvex-render as a whole process, against the
# floor of the same program starting and ending (--help) in the same run,
# runs paired; then design-bench, the same design saved and opened in the core
# and in the window, in the process. Medians in ms.
#
#   bench/design.sh        RUNS=21 by default; OUT is the output folder
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
OUT=${OUT:-/tmp/tarvex-bench-design}
RUNS=${RUNS:-21}
RENDER=$BUILD/tarvex-render
mkdir -p "$OUT"

custom=(-t CUS -n 8)
for seed in 1 2 3 4 5 6 7 8; do
  custom+=(-r "$(awk -v s="$seed" 'BEGIN { srand(s); for (i = 0; i < 100000; i++) printf "%d", rand() < 0.5 }')")
done
"$RENDER" "${custom[@]}" --save-design "$OUT/largest.tarvex"

# shellcheck source=bench/timing.sh
. "$ROOT/bench/timing.sh"

echo "load: $(uptime | sed 's/.*load average: //')"
echo "largest design: $(stat -c %s "$OUT/largest.tarvex") bytes"
floors=() runs=()
for i in $(seq "$RUNS"); do
  floors+=("$(wall "$RENDER" --help)")
  runs+=("$(wall "$RENDER" --design "$OUT/largest.tarvex" --save-design "$OUT/copy.tarvex")")
done
cmp -s "$OUT/largest.tarvex" "$OUT/copy.tarvex" || { echo "the copy differs" >&2; exit 1; }
printf 'tarvex-render --design --save-design: %s ms, floor (--help) %s ms\n' \
  "$(printf '%s\n' "${runs[@]}" | median)" "$(printf '%s\n' "${floors[@]}" | median)"
"$BUILD/design-bench" "$RUNS"
