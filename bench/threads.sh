#!/usr/bin/env bash
# The helper threads against one thread: tarvex-render on the wheels of the
# reference set (tests/reference/ReferenceWheels.cpp: the dense cases and
# every type at 28800 px, the 8-track Gray wheel at every size), each with
# the default threads and with --threads 1 in turn (A B, B A, A B ...),
# whole processes timed by the wall clock, medians. The figure to read is the ratio default / one
# thread: above 1 the threads make that wheel slower.
#
#   bench/threads.sh              every wheel, 3 runs each
#   RUNS=5 bench/threads.sh       more runs
#   CASES=dense|types|gray        one part only
#   THREADS=8 bench/threads.sh    A with --threads 8 instead of the default
# BUILD is the build folder (default build), OUT the scratch folder.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
OUT=${OUT:-/tmp/tarvex-threads}
RUNS=${RUNS:-3}
CASES=${CASES:-dense types gray}
RENDER=$BUILD/tarvex-render
mkdir -p "$OUT"

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# timed FILE COMMAND...: appends the wall seconds of one run to FILE.
timed() {
  local file=$1 t0 t1
  shift
  t0=$(date +%s%N)
  "$@" >/dev/null 2>"$OUT/err" || { cat "$OUT/err" >&2; return 1; }
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 ))e-6" >>"$file"
}

A=()
[ -n "${THREADS:-}" ] && A=(--threads "$THREADS")
SLOWER=()
NOISE=${NOISE:-1.03}  # ratios up to this are within the noise of a shared machine

# pairs N ARGS...: N pairs of runs of the wheel of ARGS, A's walls into
# a.t and one thread's into one.t.
pairs() {
  local n=$1 run
  shift
  : >"$OUT/a.t"
  : >"$OUT/one.t"
  for run in $(seq "$n"); do  # A B, B A, A B, ...: neither always runs first
    if (( run % 2 )); then
      timed "$OUT/a.t" "$RENDER" "$@" "${A[@]}" -o "$OUT/a.bmp"
      timed "$OUT/one.t" "$RENDER" "$@" --threads 1 -o "$OUT/one.bmp"
    else
      timed "$OUT/one.t" "$RENDER" "$@" --threads 1 -o "$OUT/one.bmp"
      timed "$OUT/a.t" "$RENDER" "$@" "${A[@]}" -o "$OUT/a.bmp"
    fi
  done
}

# row LABEL ARGS...: the wheel of ARGS on the default threads against one.
# A row whose ratio passes the noise bound is measured again with three
# times the runs (marked "again") before it counts as slower.
row() {
  local label=$1 a one note=""
  shift
  pairs "$RUNS" "$@"
  cmp -s "$OUT/a.bmp" "$OUT/one.bmp" || { echo "threads.sh: $label: the images differ" >&2; exit 1; }
  slower() {
    a=$(median <"$OUT/a.t")
    one=$(median <"$OUT/one.t")
    awk -v a="$a" -v o="$one" -v n="$NOISE" 'BEGIN { exit !(a > o * n) }'
  }
  if slower; then
    pairs $((3 * RUNS)) "$@"
    note=" (again, $((3 * RUNS)) runs)"
    slower && SLOWER+=("$label")
  fi
  awk -v l="$label" -v a="$a" -v o="$one" -v t="$note" 'BEGIN {
    printf "| %s%s | %.3f s | %.3f s | %.2f |\n", l, t, a, o, (o > 0 ? a / o : 0) }'
}

# rows N TEXT: N copies of "-r TEXT".
rows() { local i; for i in $(seq "$1"); do printf -- '-r %s ' "$2"; done; }

# custom_runs CELLS SEED: the reference set's Custom row, runs of ones and
# zeros of lengths 1 to 7 from a linear congruential sequence.
custom_runs() {
  awk -v n="$1" -v x="$2" 'BEGIN {
    c = "1"; len = 0
    while (len < n) {
      x = (x * 1664525 + 1013904223) % 4294967296
      run = 1 + int(x / 16777216) % 7
      for (k = 0; k < run && len < n; k++) { printf "%s", c; len++ }
      c = (c == "1") ? "0" : "1"
    }
    print "" }'
}

# One run of each first, untimed: the binary and the libraries into memory.
"$RENDER" -t GRA -n 8 --ppi 6000 -o "$OUT/a.bmp" >/dev/null 2>&1
"$RENDER" -t GRA -n 8 --ppi 6000 --threads 1 -o "$OUT/one.bmp" >/dev/null 2>&1
echo "load: $(uptime | sed 's/.*load average/load average/')"
echo "A: tarvex-render ${A[*]:-(default threads)}; B: --threads 1; $RUNS runs each, medians"
header() { echo; echo "| $1 | A | one thread | A / one |"; echo "|---|---|---|---|"; }

# The reference set's dense wheels: 2.0 in outer, 0.5 in inner, 28800 px.
WHEEL=(--od 2.0 --id 0.5 --ppi 14400)
if [[ " $CASES " == *" dense "* ]]; then
  header "28800 px wheel"
  for tracks in 1 8; do
    for n in 16 64 256 1024 4096 16384 100000; do
      # shellcheck disable=SC2046
      row "\"Unencoded\", $tracks x $n cells" -t UNC -n "$tracks" "${WHEEL[@]}" $(rows "$tracks" "$n")
    done
  done
  for n in 1024 100000; do
    # shellcheck disable=SC2046
    row "\"Unencoded\", 8 x $n cells, negative" -t UNC -n 8 "${WHEEL[@]}" $(rows 8 "$n") --negative
  done
  for n in 8 2048 50000; do
    row "\"Two Track Quadrature\", $n" -t TWO -n 2 "${WHEEL[@]}" -r "$n"
  done
  row "\"Two Track Quadrature\", 50000, negative" -t TWO -n 2 "${WHEEL[@]}" -r 50000 --negative
  row "\"Two Track Quadrature with Index\", 8192" -t TWI -n 3 "${WHEEL[@]}" -r 8192
  row "\"Custom\", 30140 ones" -t CUS -n 1 "${WHEEL[@]}" -r "$(head -c 30140 /dev/zero | tr '\0' 1)"
  row "\"Custom\", 30140 cells in runs" -t CUS -n 1 "${WHEEL[@]}" -r "$(custom_runs 30140 7)"
  runs8=()
  for t in 1 2 3 4 5 6 7 8; do runs8+=(-r "$(custom_runs 4096 $((7 * t)))"); done
  row "\"Custom\", 8 x 4096 cells in runs" -t CUS -n 8 "${WHEEL[@]}" "${runs8[@]}"
fi

# Every type on its fewest tracks and on 8, normal and negative, as the
# reference set draws them at 28800 px (one Gray or binary track is not a
# wheel the window makes: those two start at 2 tracks).
if [[ " $CASES " == *" types "* ]]; then
  header "every type, 28800 px"
  for type in UNC IDX TWO TWI GRA BIN CUS; do
    case $type in IDX | TWO) fewest=2 ;; TWI) fewest=3 ;; GRA | BIN) fewest=8 ;; *) fewest=1 ;; esac
    for tracks in $(printf '%s\n' "$fewest" 8 | sort -un); do
      args=(-t "$type" -n "$tracks" "${WHEEL[@]}")
      case $type in
        UNC) for t in $(seq "$tracks"); do args+=(-r $((12 + 4 * (t - 1)))); done ;;
        CUS) for t in $(seq "$tracks"); do args+=(-r "$(custom_runs $((40 + 3 * (t - 1))) $((7 * t)))"); done ;;
        IDX | TWO | TWI) args+=(-r 12) ;;
      esac
      # A blank track among the coded ones.
      [[ $tracks == 8 && ( $type == UNC || $type == CUS ) ]] && args+=(--no-code 5)
      label="$type, $tracks track$([ "$tracks" = 1 ] || echo s)"
      row "$label" "${args[@]}"
      row "$label, negative" "${args[@]}" --negative
    done
  done
fi

if [[ " $CASES " == *" gray "* ]]; then
  header "8-track Gray wheel, 2.4 in"
  for side in 1152 2400 4800 9600 14400 19200 28800; do
    row "\"Absolute Postion Gray Code\", $side px" -t GRA -n 8 --od 2.4 --id 0.5 --ppi $((side * 10 / 24))
  done
fi

echo
if [ ${#SLOWER[@]} -eq 0 ]; then
  echo "A is nowhere slower than one thread (beyond a ratio of $NOISE)."
else
  echo "A is slower than one thread (a ratio above $NOISE) on: ${SLOWER[*]}"
fi
echo "load: $(uptime | sed 's/.*load average/load average/')"
