#!/usr/bin/env bash
# Printing benchmark (make bench): 2 inch and 12 inch wheels (8-track Gray,
# 2400 pixels per inch) printed to PDF at 600, 1200 and 2400 dpi through the
# window's Print command, each in a process of its own: the time of the
# command, its peak memory above the wheel image, the whole process (wall
# time and peak resident memory from /usr/bin/time), the PDF's size and the
# bits per component of its image. Then the same pages printed the way it
# was done before (a 24-bit image), and the stretch alone, before and after.
#
#   bench/print.sh                 everything but the slowest 24-bit page
#   BEFORE_LARGE=1 bench/print.sh  also the 12 inch wheel at 1200 dpi as 24 bits
#                                  (about 2.3 GB); at 2400 dpi Qt's PDF engine
#                                  fails on the 24-bit image, so it is never run
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
OUT=${OUT:-/tmp/tarvex-print-bench}
BENCH=$BUILD/print-bench
TIME=/usr/bin/time
mkdir -p "$OUT"
[ -x "$BENCH" ] || { echo "no $BENCH: build first (make)"; exit 1; }
[ -x "$TIME" ] || { echo "no $TIME (package time)"; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "== Printing to PDF (load: $(cut -d' ' -f1-3 /proc/loadavg)) =="
one() {  # dia dpi [--before]
  local pdf="$OUT/wheel-$1in-$2dpi${3:+-before}.pdf"
  local line
  line=$("$TIME" -f '%e %M' -o "$OUT/time.txt" "$BENCH" print "$1" "$2" "$pdf" ${3:-} 2>/dev/null)
  read -r wall rss < "$OUT/time.txt"
  local bpc
  bpc=$(pdfimages -list "$pdf" 2>/dev/null | awk 'NR > 2 {print $8 " bit " $6}' | sort -u | paste -sd, -)
  printf '%s  | process %5.2f s %6.0f MB | PDF %9d bytes, %s\n' "$line" "$wall" "$((rss / 1024))" \
    "$(stat -c %s "$pdf")" "$bpc"
}
for dia in 2 12; do
  for dpi in 600 1200 2400; do one "$dia" "$dpi"; done
done
echo
echo "== The same pages as 24-bit images, as printed before =="
for dpi in 600 1200 2400; do one 2 "$dpi" --before; done
one 12 600 --before
[ -n "${BEFORE_LARGE:-}" ] && one 12 1200 --before
echo
echo "== The stretch alone: every target pixel on its own (before) against the black runs (now) =="
for dpi in 600 1200; do "$BENCH" stretch 12 "$dpi" 5 2>/dev/null; done
"$BENCH" stretch 2 600 5 2>/dev/null
