#!/usr/bin/env bash
# The benchmark (make bench): our own figures, then our program against the
# floor and the peers of ../shared/bench in the same run.
#
#   bench/run.sh            all peers, 3 runs, sizes 1152 14400 28800
#   QUICK=1 bench/run.sh    only cairo-a1 (the fastest peer), floor and ours
# RUNS, SIZES and PEERS override the defaults; OUT is the output folder;
# RANGE=0 leaves out the range section (bench/range.sh).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
PEERS_DIR=${PEERS_DIR:-$ROOT/../shared/bench}
OUT=${OUT:-/tmp/tarvex-bench}
RUNS=${RUNS:-3}
SIZES=${SIZES:-1152 14400 28800}
if [ -n "${QUICK:-}" ]; then PEERS=${PEERS:-cairo-a1 floor ours}; fi
PEERS=${PEERS:-pillow-pie pillow-poly cairo-a1 rsvg-lib rsvg-png magick floor ours}
PY=/usr/bin/python3
mkdir -p "$OUT"

echo "== In-process figures (tarvex-bench: draw, write, peak RSS) =="
"$BUILD/tarvex-bench" -n 5 -o "$OUT"
echo

echo "== tarvex-render --preview as a whole process (wall ms, 20 runs) =="
walls=()
for i in $(seq 20); do
  t0=$(date +%s%N)
  "$BUILD/tarvex-render" -t GRA -n 8 --od 2.4 --id 0.5 --ppi 12000 --preview -o "$OUT/preview.bmp"
  t1=$(date +%s%N)
  walls+=($(( (t1 - t0) / 1000 )))
done
printf '%s\n' "${walls[@]}" | sort -n | awk '{a[NR]=$1} END {printf "median %.1f ms  min %.1f ms  max %.1f ms\n", a[int((NR+1)/2)]/1000, a[1]/1000, a[NR]/1000}'
echo

if [ "${RANGE:-1}" != 0 ]; then
  echo "== Range: the 28800 px wheel over the cell counts, the image sizes, the previews (bench/range.sh; RANGE=0 skips) =="
  BUILD=$BUILD OUT=$OUT/range RUNS=$RUNS "$ROOT/bench/range.sh"
  echo
fi

[ -d "$PEERS_DIR" ] || { echo "no peer benchmarks at $PEERS_DIR: stopping here"; exit 0; }
echo "== Against the floor and the peers ($PEERS; $RUNS runs) =="
OURS_CMD="TARVEX_RENDER=$BUILD/tarvex-render $ROOT/bench/ours.sh {wheel} {size} {pen} {out}" \
  "$PEERS_DIR/run_peers.sh" -n "$RUNS" -s "$SIZES" -p "$PEERS" -o "$OUT/peers"
echo

echo "== Our whole-process time as a ratio (ours / other; below 1 is faster) =="
"$PY" - "$OUT/peers/results.tsv" <<'PYEOF'
import sys
med = {}
for line in open(sys.argv[1]):
    p, s, walls, *_ = line.rstrip("\n").split("\t")
    if walls in ("absent", "skipped", "check"):
        continue
    w = sorted(int(x) for x in walls.split())
    med[(p, s)] = w[len(w) // 2] / 1000
sizes = sorted({s for _, s in med}, key=int)
others = sorted({p for p, _ in med if p != "ours"}, key=lambda p: (p != "floor", p))
print(f"{'ours vs':12}" + "".join(f"{s:>12}" for s in sizes))
for o in others:
    row = ""
    for s in sizes:
        if ("ours", s) in med and (o, s) in med and med[(o, s)] > 0:
            row += f"{med[('ours', s)] / med[(o, s)]:>11.2f}x"
        else:
            row += f"{'-':>12}"
    print(f"{o:12}" + row)
for s in sizes:
    if ("ours", s) in med:
        print(f"ours at {s}: {med[('ours', s)]:.3f} s")
PYEOF
