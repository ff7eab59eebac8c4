#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz and runs
# each on its seed corpus for a fixed number of inputs (make fuzz).
#   scripts/fuzz.sh              every target, FUZZ_RUNS inputs each (20000)
#   scripts/fuzz.sh NAME...      only these targets
# The corpus in the repository is only read: new inputs go to a scratch
# folder. A failing target leaves its crash file in build-fuzz/findings.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-fuzz}
JOBS=${JOBS:-$(nproc)}
RUNS=${FUZZ_RUNS:-20000}

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" \
  -DTARVEX_SANITIZE=address,undefined -DTARVEX_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target fuzz_all

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$ROOT/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
fi
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$BUILD/findings"
status=0
for t in "${targets[@]}"; do
  scratch=$(mktemp -d /tmp/tarvex-fuzz-XXXXXX)
  log=$BUILD/findings/$t.log
  if "$BUILD/fuzz/$t" -runs="$RUNS" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$BUILD/findings/$t-" "$scratch" "$ROOT/fuzz/corpus/$t" >"$log" 2>&1; then
    echo "ok   $t: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -1)"
  else
    echo "FAIL $t (log: $log)"; tail -30 "$log"; status=1
  fi
  rm -rf "$scratch"
done
exit "$status"
