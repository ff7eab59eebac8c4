#!/usr/bin/env bash
# Builds the core tests and tarvex-render with sanitizers and runs them: the
# core tests, then tarvex-render on a set of wheels (the largest among them).
# Any sanitizer report, in the tests or in a process they start, fails the run.
#
#   scripts/sanitize.sh asan    address + undefined behaviour, in build-asan
#   scripts/sanitize.sh tsan    threads, in build-tsan
# JOBS sets the build and test parallelism (default: the number of cores).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-}
case $kind in
  asan) sanitize=address,undefined ;;
  tsan) sanitize=thread ;;
  *) echo "usage: $0 asan|tsan" >&2; exit 2 ;;
esac
BUILD=${BUILD:-$ROOT/build-$kind}
JOBS=${JOBS:-$(nproc)}

# -O1 keeps the build quick and the stacks readable; assertions stay on.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
      -DTARVEX_SANITIZE=$sanitize >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target core_tests tarvex-render make-samples

# Reports go to files as well as to stderr, so that one in a child process
# whose exit status a test does not look at still fails the run.
logs=$BUILD/sanitizer-logs
rm -rf "$logs" && mkdir -p "$logs"
common="exitcode=86:log_path=$logs/report"
export ASAN_OPTIONS="$common:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="$common:print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="$common:halt_on_error=1:second_deadlock_stack=1"

status=0
echo "== $kind: core tests =="
(cd "$BUILD" && ctest -L core --output-on-failure -j "$JOBS") || status=1

echo "== $kind: tarvex-render on the wheel set =="
out=$(mktemp -d /tmp/tarvex-$kind-XXXXXX)
trap 'rm -rf "$out"' EXIT
render() {  # render EXPECTED-EXIT NAME ARGS...
  local want=$1 name=$2; shift 2
  local t0=$SECONDS rc=0
  "$BUILD/tarvex-render" "$@" -o "$out/$name.bmp" 2>"$out/$name.err" || rc=$?
  if [ "$rc" -ne "$want" ]; then
    echo "FAIL $name: exit $rc, expected $want"; cat "$out/$name.err"; status=1
  else
    echo "ok   $name ($((SECONDS - t0)) s)"
  fi
}
render 0 gray8-largest -t GRA -n 8 --od 2.4 --id 0.5 --ppi 12000
render 0 gray8-preview -t GRA -n 8 --od 2.4 --id 0.5 --ppi 12000 --preview
render 0 binary8-negative -t BIN -n 8 --od 2.4 --id 0.5 --ppi 2400 --negative --ccw
render 0 binary8-negative-preview -t BIN -n 8 --od 2.4 --id 0.5 --ppi 12000 --negative --preview
render 0 quadrature -t TWO -n 2 --od 2.0 --id 0.5 --ppi 2400 -r 360
render 0 quadrature-index -t TWI -n 3 --od 2.0 --id 0.5 --ppi 2400 -r 1000 --ccw
render 0 index -t IDX -n 2 --od 1.5 --id 0.25 --ppi 1200 -r 64
render 0 custom -t CUS -n 4 --od 2.0 --id 0.5 --ppi 2400 -r 1100101 -r 0 -r 1 -r 10 --no-code 2
render 0 dense-most-cells -t UNC -n 1 --od 2.4 --id 0.5 --ppi 4000 -r 100000
render 0 dense-sub-pixel -t UNC -n 1 --od 1.0 --id 0.5 --ppi 600 -r 50000
render 0 dense-quadrature -t TWO -n 2 --od 2.4 --id 0.5 --ppi 2400 -r 50000
render 0 dense-custom -t CUS -n 8 --od 2.4 --id 0.5 --ppi 4000 \
  $(for i in 1 2 3 4 5 6 7 8; do printf -- '-r %s ' "$(head -c $((i * 997)) /dev/zero | tr '\0' '1')0"; done)
render 2 invalid-entry -t UNC -n 9
render 3 empty-image -t UNC -n 1 --od 0.3 --id 0.2 --ppi 1 -r 4

if [ -n "$(ls -A "$logs")" ]; then
  echo "== $kind: sanitizer reports =="
  cat "$logs"/*
  status=1
fi
[ "$status" -eq 0 ] && echo "== $kind: clean ==" || echo "== $kind: FAILED =="
exit "$status"
