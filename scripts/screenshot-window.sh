#!/bin/sh
# Takes docs/window.png under Xvfb: "Two Track Quad with Index" with 5 tracks,
# 32 cells typed into the first track box and previewed with Ctrl+W.
# Needs xvfb, xdotool, x11-apps (xwd) and imagemagick; run from the project's
# top folder after `make build`.
set -eu
if [ -z "${INSIDE_XVFB:-}" ]; then
  INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
top=$(pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run" "$scratch/settings"
# Top, Left, type 3, 5 tracks, 2.0 and 0.5 inches, 1200 ppi, Incr CW, positive, tool tips on.
/usr/bin/python3 -c "import struct,sys; open(sys.argv[1],'wb').write(struct.pack('<iiiiffiiBB',0,0,3,5,2.0,0.5,1200,0,0,1))" \
  "$scratch/settings/Tarvex.dat"
XDG_RUNTIME_DIR="$scratch/run" TARVEX_SETTINGS_DIR="$scratch/settings" "$top/build/Tarvex" &
pid=$!
sleep 2
wid=$(xdotool search --name "Tarvex Generator" | head -1)
xdotool windowfocus "$wid"
sleep 0.3
# The first track box: the group is at (30, 192) under the menu, the box at (85, 52) in it.
menu=16
xdotool mousemove --window "$wid" 140 $((menu + 192 + 52 + 10)) click 1
xdotool type 32
xdotool key ctrl+w
sleep 1
xwd -id "$wid" -silent | convert xwd:- "$top/docs/window.png"
kill "$pid"
