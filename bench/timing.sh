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
