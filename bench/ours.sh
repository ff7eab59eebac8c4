#!/usr/bin/env bash
# Renders one benchmark wheel with tarvex-render, as bench/run.sh asks:
#   bench/ours.sh WHEEL SIZE PEN OUT.bmp
# gray8: 8-track "Absolute Postion Gray Code", 2.4 in outer, 0.5 in inner,
#        SIZE / 2.4 pixels per inch (1152, 14400, 28800 -> 480, 6000, 12000);
# unc4:  one "Unencoded" track of 4 cells, 2.0 in outer, 0.5 in inner,
#        SIZE / 2 pixels per inch.
# tarvex-render draws full-size images with pen 3 only.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RENDER=${TARVEX_RENDER:-$ROOT/build/tarvex-render}
wheel=$1 size=$2 pen=$3 out=$4
[ "$pen" = 3 ] || { echo "ours.sh: tarvex-render draws with pen 3, not $pen" >&2; exit 2; }
case $wheel in
  gray8) (( size * 10 % 24 == 0 )) || { echo "ours.sh: $size is not a whole ppi at 2.4 in" >&2; exit 2; }
         exec "$RENDER" -t GRA -n 8 --od 2.4 --id 0.5 --ppi $(( size * 10 / 24 )) -o "$out" ;;
  unc4)  (( size % 2 == 0 )) || { echo "ours.sh: $size is not a whole ppi at 2.0 in" >&2; exit 2; }
         exec "$RENDER" -t UNC -n 1 --od 2.0 --id 0.5 -r 4 --ppi $(( size / 2 )) -o "$out" ;;
  *) echo "ours.sh: unknown wheel $wheel" >&2; exit 2 ;;
esac
