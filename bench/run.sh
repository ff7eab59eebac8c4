#!/usr/bin/env bash
# The benchmark (make bench). Every figure comes from this one run, our
# program against the floor and the peers side by side, so that the ratios
# hold on a busy machine too.
#
#   bench/run.sh                      every section
#   SECTIONS="peers" bench/run.sh     only the sections named
#   QUICK=1 bench/run.sh              peers: only cairo (the fastest), floor and ours
#
# Sections, in this order (SECTIONS picks and orders them):
#   inprocess  tarvex-bench: drawing, writing and peak memory inside one process
#   preview    tarvex-render --preview as a whole process, 20 runs
#   range      the 28800 px wheel over the cell counts, the image sizes and
#              the previews against the floor and the fastest peer
#              (bench/range.sh), as ratios, and the peaks against 125 MB
#   threads    the reference set's wheels on the default threads against
#              --threads 1 (bench/threads.sh), as ratios
#   peers      the same wheel drawn by the peers of bench/peers and the floor
#              (bench/floor.c), every output checked (bench/check_bmp.py),
#              then our time as a ratio to each
# A new section is a function section_NAME below and its name in ALL_SECTIONS.
#
# Settings (environment): BUILD (default build), OUT (output folder, default
# /tmp/tarvex-bench), RUNS (runs a peer and size, default 3), SIZES (default
# "1152 14400 28800"), PEERS, SKIP ("peer:size ..." left out; default
# magick:28800, about ten minutes a run), TIMEOUT (seconds a run, 900).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/bench
BUILD=${BUILD:-$ROOT/build}
OUT=${OUT:-/tmp/tarvex-bench}
RUNS=${RUNS:-3}
SIZES=${SIZES:-1152 14400 28800}
if [ -n "${QUICK:-}" ]; then PEERS=${PEERS:-cairo floor ours}; fi
PEERS=${PEERS:-pillow-pie pillow-poly cairo rsvg-lib rsvg-png magick floor ours}
SKIP=${SKIP-magick:28800}
TIMEOUT=${TIMEOUT:-900}
PY=/usr/bin/python3   # Debian's, which has Pillow, pycairo, numpy and gi
ALL_SECTIONS="inprocess preview range threads peers"
mkdir -p "$OUT"

section_inprocess() {
  echo "== In-process figures (tarvex-bench: draw, write, peak RSS) =="
  "$BUILD/tarvex-bench" -n 5 -o "$OUT"
}

section_preview() {
  echo "== tarvex-render --preview as a whole process (wall ms, 20 runs) =="
  local walls=() t0 t1
  for _ in $(seq 20); do
    t0=$(date +%s%N)
    "$BUILD/tarvex-render" -t GRA -n 8 --od 2.4 --id 0.5 --ppi 12000 --preview -o "$OUT/preview.bmp"
    t1=$(date +%s%N)
    walls+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${walls[@]}" | sort -n | awk '{a[NR]=$1} END {
    printf "median %.1f ms  min %.1f ms  max %.1f ms\n", a[int((NR+1)/2)]/1000, a[1]/1000, a[NR]/1000}'
}

# The command line of one peer drawing WHEEL at SIZE pixels into FILE.
peer_command() {
  local peer=$1 wheel=$2 size=$3 file=$4
  local args="--wheel $wheel --size $size --pen 3 --out $file"
  case $peer in
    pillow-pie)  echo "$PY $BENCH/peers/pillow_peer.py --cells pie $args" ;;
    pillow-poly) echo "$PY $BENCH/peers/pillow_peer.py --cells poly $args" ;;
    cairo)       echo "$PY $BENCH/peers/cairo_peer.py $args" ;;
    rsvg-lib)    echo "$PY $BENCH/peers/rsvg_peer.py --via lib $args" ;;
    rsvg-png)    echo "$PY $BENCH/peers/rsvg_peer.py --via png $args" ;;
    magick)      echo "$PY $BENCH/peers/magick_peer.py $args" ;;
    floor)       echo "$OUT/floor disc $size $file" ;;
    ours)        echo "TARVEX_RENDER=$BUILD/tarvex-render $BENCH/ours.sh $wheel $size 3 $file" ;;
    *) echo "bench/run.sh: unknown peer $peer" >&2; return 1 ;;
  esac
}

# One timed run: prints "WALL_MS PEAK_RSS_KB STATUS". GNU time's %M is the
# largest process of the run, so a child such as convert counts.
timed_run() {
  local cmd rc=0 t0 t1 status=ok
  cmd=$(peer_command "$@") || { echo "- - unknown"; return; }
  rm -f "$4"
  t0=$(date +%s%N)
  /usr/bin/time -f %M -o "$OUT/rss" timeout "$TIMEOUT" bash -c "$cmd" >>"$OUT/log" 2>&1 || rc=$?
  t1=$(date +%s%N)
  [ "$rc" -eq 0 ] || status=exit$rc
  [ "$rc" -eq 124 ] && status=timeout
  echo "$(( (t1 - t0) / 1000000 )) $(tail -n1 "$OUT/rss") $status"
}

# PASS or FAIL for one output; the details go to the log.
check_output() {
  local peer=$1 wheel=$2 size=$3 file=$4 line
  [ -s "$file" ] || { echo "no-file"; return; }
  if [ "$peer" = floor ]; then   # a plain black disc: only the file itself
    line=$("$PY" -c '
import sys; from PIL import Image; Image.MAX_IMAGE_PIXELS = None
im = Image.open(sys.argv[1]); n = int(sys.argv[2])
print(("PASS" if im.size == (n, n) and im.mode == "1" else "FAIL"), sys.argv[1], im.size, im.mode)' \
      "$file" "$size") || true
  else
    local png=()
    [ "$size" -le 2048 ] && png=(--png "$OUT/${peer}_${wheel}_$size.png")
    line=$("$PY" "$BENCH/check_bmp.py" "$file" --wheel "$wheel" --size "$size" "${png[@]}") || true
  fi
  echo "$line" >>"$OUT/log"
  echo "${line%% *}"
}

section_range() {
  echo "== Range: tarvex-render over the range of wheels against the floor (bench/range.sh) =="
  BUILD=$BUILD OUT=$OUT/range RUNS=$RUNS "$BENCH/range.sh"
}

section_threads() {
  echo "== Threads: the default against one thread (bench/threads.sh) =="
  BUILD=$BUILD OUT=$OUT/threads RUNS=$RUNS "$BENCH/threads.sh"
}

section_peers() {
  echo "== Against the floor and the peers ($PEERS; $RUNS runs, interleaved) =="
  cc -O2 -o "$OUT/floor" "$BENCH/floor.c" -lm
  : >"$OUT/log"
  local results=$OUT/results.tsv peer size run file
  : >"$results"
  # The 4-cell wheel once per peer: a second picture, untimed.
  for peer in $PEERS; do
    [ "$peer" = floor ] && continue
    file=$OUT/${peer}_unc4_1152.bmp
    timed_run "$peer" unc4 1152 "$file" >/dev/null
    printf '%s\tunc4 1152\tpicture\t%s\n' "$peer" "$(check_output "$peer" unc4 1152 "$file")" >>"$results"
  done
  # The 8-track wheel: run after run, every peer in turn, so that a change
  # of load hits all of them alike.
  declare -A walls rss status
  for size in $SIZES; do
    for run in $(seq "$RUNS"); do
      for peer in $PEERS; do
        [[ " $SKIP " == *" $peer:$size "* ]] && continue
        [ "${status[$peer:$size]:-ok}" = ok ] || continue
        read -r w r st < <(timed_run "$peer" gray8 "$size" "$OUT/${peer}_gray8_$size.bmp")
        echo "  $peer $size run $run: $w ms, $r KB, $st"
        walls[$peer:$size]+="$w "; rss[$peer:$size]+="$r "; status[$peer:$size]=$st
      done
    done
    for peer in $PEERS; do
      file=$OUT/${peer}_gray8_$size.bmp
      if [[ " $SKIP " == *" $peer:$size "* ]]; then
        printf '%s\t%s\tskipped\n' "$peer" "$size" >>"$results"; continue
      fi
      printf '%s\t%s\t%s\t%s\t%s\t%s,%s\n' "$peer" "$size" "${walls[$peer:$size]}" \
        "${rss[$peer:$size]}" "$(stat -c %s "$file" 2>/dev/null || echo -)" \
        "${status[$peer:$size]}" "$(check_output "$peer" gray8 "$size" "$file")" >>"$results"
    done
  done
  "$PY" - "$results" <<'PYEOF'
import sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
print(f"{'peer':12} {'W':>10} {'wall s':>8} {'min-max':>13} {'peak MB':>8} {'file bytes':>12}  check")
median = {}
for r in rows:
    if r[2] in ("picture", "skipped"):
        print(f"{r[0]:12} {r[1]:>10} {r[2]:>8}{'':36}  {r[3] if len(r) > 3 else ''}")
        continue
    peer, size, walls, rss, size_bytes, check = r
    w = [int(x) / 1000 for x in walls.split()]
    kb = [int(x) for x in rss.split()]
    order = sorted(range(len(w)), key=w.__getitem__)
    mid = order[len(order) // 2]
    ok = check.startswith("ok,")
    if ok:
        median[(peer, size)] = w[mid]
    print(f"{peer:12} {size:>10} {w[mid]:>8.2f} {f'{min(w):.2f}-{max(w):.2f}':>13} "
          f"{kb[mid] / 1024:>8.0f} {size_bytes:>12}  {check}")
print()
print("Our whole-process time as a ratio (ours / other; below 1 is faster):")
sizes = sorted({s for _, s in median}, key=int)
others = sorted({p for p, _ in median if p != "ours"}, key=lambda p: (p != "floor", p))
print(f"{'ours vs':12}" + "".join(f"{s:>10}" for s in sizes))
for o in others:
    cells = []
    for s in sizes:
        if ("ours", s) in median and (o, s) in median and median[(o, s)] > 0:
            cells.append(f"{median[('ours', s)] / median[(o, s)]:>9.3g}x")
        else:
            cells.append(f"{'-':>10}")
    print(f"{o:12}" + "".join(cells))
PYEOF
  echo "floor, its steps apart:"
  "$OUT/floor" parts 28800 | sed 's/^/  /'
  echo "outputs, PNG previews of the small ones, and the log: $OUT"
}

echo "load: $(uptime)"
for s in ${SECTIONS:-$ALL_SECTIONS}; do
  declare -F "section_$s" >/dev/null || { echo "bench/run.sh: no section '$s'" >&2; exit 2; }
  "section_$s"
  echo
done
echo "load: $(uptime)"
