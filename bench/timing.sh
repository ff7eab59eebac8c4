# Whole-process timing for the benchmark scripts (sourced).
# wall CMD...: the wall time of one run of CMD in microseconds (its output
# discarded); median: the median of the numbers on stdin, in milliseconds.
wall() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'; }
# paired RUNS FILE CMD...: CMD, which writes FILE, and the floor ($RENDER
# --help) run in turns RUNS times; prints the median of CMD, the median of
# the floor (ms), their difference and the size of FILE, blank-separated.
paired() {
  local runs=$1 file=$2 i f m
  shift 2
  local floors=() walls=()
  for i in $(seq "$runs"); do
    floors+=("$(wall "$RENDER" --help)")
    walls+=("$(wall "$@")")
  done
  f=$(printf '%s\n' "${floors[@]}" | median)
  m=$(printf '%s\n' "${walls[@]}" | median)
  echo "$m $f $(awk -v a="$m" -v b="$f" 'BEGIN {printf "%.1f", a - b}') $(stat -c %s "$file")"
}
