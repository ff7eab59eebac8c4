#!/usr/bin/env bash
# The range section of the benchmark: tarvex-render over the range of wheels
# against the floor program (bench/floor.c: allocate, paint white, fill the
# disc, write the BMP) at the same side, and against the fastest peer
# (bench/peers, cairo) where it draws the same wheel (the 8-track Gray
# wheel), whole processes timed by the wall clock, ours, the floor and the
# peer in turn (A B C A B C ...), medians; the figures to read are the
# ratios; the peer's picture is checked (bench/check_bmp.py). The peaks of
# ours come from one more run of ours each time, under /usr/bin/time, and
# every one is checked against 125 MB (MB of 2^20 bytes, as printed).
#
#   bench/range.sh              every case, 3 runs each
#   RUNS=5 bench/range.sh       more runs
#   CASES=dense|sizes|previews  one part only
#   PEER= bench/range.sh        no peer
# BUILD is the build folder (default build), OUT the scratch folder.
set -euo pipefail
export LC_ALL=C  # a decimal point in $EPOCHREALTIME and for sort and awk
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
OUT=${OUT:-/tmp/tarvex-range}
RUNS=${RUNS:-3}
CASES=${CASES:-dense sizes previews}
RENDER=$BUILD/tarvex-render
PEER=${PEER-cairo}
PEAK_LIMIT_MB=125
PY=/usr/bin/python3   # Debian's, which has pycairo and numpy
mkdir -p "$OUT"
OVER=()
cc -O2 "$ROOT/bench/floor.c" -lm -o "$OUT/floor"

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# timed FILE COMMAND...: appends the wall seconds of one run to FILE, read by
# the shell right around the command (a run through /usr/bin/time would add
# that program's own start to every figure, which flatters the small sizes).
timed() {
  local file=$1 t0 t1
  shift
  t0=$EPOCHREALTIME
  "$@" >/dev/null 2>"$OUT/err" || { cat "$OUT/err" >&2; return 1; }
  t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", b - a }' >>"$file"
}

# peak FILE COMMAND...: appends the peak memory (KB) of one more run to FILE.
peak() {
  local file=$1
  shift
  /usr/bin/time -f "%M" -o "$OUT/t" "$@" >/dev/null 2>"$OUT/err" || { cat "$OUT/err" >&2; return 1; }
  cat "$OUT/t" >>"$file"
}

# The fastest peer's command line for the 8-track Gray wheel at SIDE into
# FILE, or nothing when there is no peer.
peer_command() {
  case $PEER in
    "") ;;
    cairo) echo "$PY $ROOT/bench/peers/cairo_peer.py --wheel gray8 --size $1 --pen 3 --out $2" ;;
    *) echo "bench/range.sh: unknown peer $PEER" >&2; return 1 ;;
  esac
}

# row LABEL SIDE ARGS...: ours on the wheel of ARGS against the floor at SIDE
# (and against the peer when GRAY=1: the wheel is the peer's 8-track Gray).
row() {
  local label=$1 side=$2 peer=""
  shift 2
  [ "${GRAY:-0}" = 1 ] && peer=$(peer_command "$side" "$OUT/peer.bmp")
  : >"$OUT/ours.t"
  : >"$OUT/ours.m"
  : >"$OUT/floor.t"
  : >"$OUT/peer.t"
  for _ in $(seq "$RUNS"); do
    timed "$OUT/ours.t" "$RENDER" "$@" -o "$OUT/ours.bmp"
    timed "$OUT/floor.t" "$OUT/floor" disc "$side" "$OUT/floor.bmp"
    # shellcheck disable=SC2086
    [ -z "$peer" ] || timed "$OUT/peer.t" $peer
    peak "$OUT/ours.m" "$RENDER" "$@" -o "$OUT/ours.bmp"
  done
  local ours floor peak peerT=0
  ours=$(median <"$OUT/ours.t")
  floor=$(median <"$OUT/floor.t")
  peak=$(sort -g "$OUT/ours.m" | tail -n1)
  local check=PASS
  if [ -n "$peer" ]; then
    peerT=$(median <"$OUT/peer.t")
    # The peer's picture checked as the peers section checks it: a wrong
    # picture gives no figure.
    check=$("$PY" "$ROOT/bench/check_bmp.py" "$OUT/peer.bmp" --wheel gray8 --size "$side" | cut -d' ' -f1) || true
  fi
  awk -v l="$label" -v s="$side" -v o="$ours" -v f="$floor" -v q="$peerT" -v p="$peak" -v c="$check" 'BEGIN {
    peer = c != "PASS" ? "picture " c " | -" : q > 0 ? sprintf("%.3f s | %.2f", q, o / q) : "- | -"
    printf "| %s | %d | %.3f s | %.3f s | %.2f | %s | %.0f MB |\n", l, s, o, f, (f > 0 ? o / f : 0), peer, p / 1024 }'
  if (( peak > PEAK_LIMIT_MB * 1024 )); then OVER+=("$label at $side px: $(( peak / 1024 )) MB"); fi
}

# rows N COUNT: N copies of "-r COUNT".
rows() { local i; for i in $(seq "$1"); do printf -- '-r %s ' "$2"; done; }

WHEEL=(--od 2.4 --id 0.5 --ppi 12000)
echo "load: $(uptime | sed 's/.*load average/load average/')"
header() {
  echo
  echo "| $1 | W | ours | floor | ours / floor | ${PEER:-peer} | ours / ${PEER:-peer} | peak |"
  echo "|---|---|---|---|---|---|---|---|"
}

if [[ " $CASES " == *" dense "* ]]; then
  header "28800 px wheel"
  for tracks in 1 8; do
    for n in 16 64 256 1024 4096 16384 100000; do
      # shellcheck disable=SC2046
      row "\"Unencoded\", $tracks x $n cells" 28800 -t UNC -n "$tracks" "${WHEEL[@]}" $(rows "$tracks" "$n")
    done
  done
  row "\"Two Track Quadrature\", 2 x 100000 cells" 28800 -t TWO -n 2 "${WHEEL[@]}" -r 50000
  row "\"Custom\", 1 track of 30140 ones" 28800 -t CUS -n 1 "${WHEEL[@]}" -r "$(head -c 30140 /dev/zero | tr '\0' 1)"
  GRAY=1 row "\"Absolute Postion Gray Code\", 8 tracks" 28800 -t GRA -n 8 "${WHEEL[@]}"
fi

if [[ " $CASES " == *" sizes "* ]]; then
  header "8-track Gray wheel, 2.4 in"
  for side in 1152 2400 4800 9600 14400 19200 28800; do
    GRAY=1 row "\"Absolute Postion Gray Code\", 8 tracks" "$side" -t GRA -n 8 --od 2.4 --id 0.5 --ppi $((side * 10 / 24))
  done
fi

if [[ " $CASES " == *" previews "* ]]; then
  echo
  echo "Previews, 8 tracks: drawing in the process (tarvex-bench, median of 21), and"
  echo "tarvex-render --preview as a whole process against the floor at 1152 px:"
  "$BUILD/tarvex-bench" -n 21 --only previews
  custom=$(head -c 64 /dev/zero | tr '\0' 1)0101010110
  header "preview"
  row "UNC 8 x 1024" 1152 -t UNC -n 8 "${WHEEL[@]}" $(rows 8 1024) --preview
  row "IDX 1024" 1152 -t IDX -n 8 "${WHEEL[@]}" -r 1024 --preview
  row "TWO 1024" 1152 -t TWO -n 8 "${WHEEL[@]}" -r 1024 --preview
  row "TWI 1024" 1152 -t TWI -n 8 "${WHEEL[@]}" -r 1024 --preview
  row "GRA" 1152 -t GRA -n 8 "${WHEEL[@]}" --preview
  row "BIN" 1152 -t BIN -n 8 "${WHEEL[@]}" --preview
  row "CUS 8 x 74" 1152 -t CUS -n 8 "${WHEEL[@]}" $(rows 8 "$custom") --preview
fi

echo
if [ ${#OVER[@]} -eq 0 ]; then
  echo "peak memory: every wheel within $PEAK_LIMIT_MB MB"
else
  echo "peak memory over $PEAK_LIMIT_MB MB:"
  printf '  %s\n' "${OVER[@]}"
fi
echo "load: $(uptime | sed 's/.*load average/load average/')"
