#!/usr/bin/env bash
# tarvex-render on the largest wheel (8-track "Absolute Postion Gray Code",
# 2.4 in / 0.5 in at 12000 ppi, 28800 x 28800) under limits of the address
# space (prlimit --as) and of the processes and threads (prlimit --nproc).
# Every run must end with exit status 0 (written) or 3 (cannot allocate),
# never by a signal; a run without any limit must write a file identical to
# the one written under each process limit, and a limit that lets a run
# through lets every larger one through too.
#
#   limit-sweep.sh RENDER [quick|full]
#
# full: --as from 20 MB to 400 MB in steps of 4 MB, --nproc from 1 to 20.
# quick (the ctest test): a few points of each, the 108-148 MB band included.
# A process limit does not bind root: as root the runs use the user nobody
# (setpriv); without setpriv or nobody they are skipped, with a note.
set -u
RENDER=$1
MODE=${2:-quick}
if [ "$MODE" = full ]; then
  AS_MB=$(seq 20 4 400)
  NPROC=$(seq 1 20)
else
  AS_MB="20 40 64 100 108 120 128 140 148 200 264 328 400"
  NPROC="1 2 5 9"
fi
ARGS=(-t GRA -n 8 --od 2.4 --id 0.5 --ppi 12000)
dir=$(mktemp -d /tmp/tarvex-limits.XXXXXX)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
fail=0

# check LABEL STATUS: the status is 0 or 3, or the run failed.
check() {
  local label=$1 rc=$2
  case $rc in
    0|3) ;;
    *) if [ "$rc" -gt 128 ]; then echo "FAIL $label: killed by signal $((rc - 128))"
       else echo "FAIL $label: exit status $rc"; fi
       sed 's/^/    /' "$dir/err" | head -5
       fail=1 ;;
  esac
}

"$RENDER" "${ARGS[@]}" -o "$dir/free.bmp" 2>"$dir/err"
check "no limit" $?
[ -s "$dir/free.bmp" ] || { echo "FAIL no limit: no file"; exit 1; }

# sweep TITLE UNIT OPTION VALUES PREFIX...: one run a value under
# "prlimit OPTION=value", each run's status checked, a written file compared
# with the one written without limits; then which status came at which value.
# OPTION=value is scaled by the unit's multiplier (MB: 1048576, else 1).
sweep() {
  local title=$1 unit=$2 option=$3 values=$4 v rc scale=1 suffix=
  shift 4
  if [ "$unit" = MB ]; then scale=1048576; suffix=MB; fi
  declare -A seen=()
  for v in $values; do
    rm -f "$dir/limited.bmp"
    "$@" prlimit "$option=$((v * scale))" "$RENDER" "${ARGS[@]}" -o "$dir/limited.bmp" 2>"$dir/err"
    rc=$?
    check "$option=$v$suffix" $rc
    if [ $rc = 0 ] && ! cmp -s "$dir/free.bmp" "$dir/limited.bmp"; then
      echo "FAIL $option=$v$suffix: other pixels"
      fail=1
    fi
    seen[$rc]="${seen[$rc]:-} $v"
    # More room never makes a run fail that less room let through.
    if [ $rc = 0 ] && [ -z "${written:-}" ]; then written=$v; fi
    if [ $rc != 0 ] && [ -n "${written:-}" ]; then
      echo "FAIL $option=$v$suffix: exit $rc, though $written$suffix was enough"
      fail=1
    fi
  done
  unset written
  for rc in "${!seen[@]}"; do echo "$title: exit $rc at $unit:${seen[$rc]}"; done
}

sweep "address space" MB --as "$AS_MB"

as_user=()
if [ "$(id -u)" = 0 ]; then
  if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    chown nobody "$dir"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    # The build tree may sit where nobody cannot reach it (under /root, a
    # private home): nobody runs a copy in the scratch folder.
    cp "$RENDER" "$dir/tarvex-render" && chmod 755 "$dir/tarvex-render"
    RENDER=$dir/tarvex-render
  else
    echo "SKIP process limits: root is not bound by them, and there is no setpriv or user nobody"
    exit $fail
  fi
fi
sweep processes nproc --nproc "$NPROC" "${as_user[@]}"
exit $fail
