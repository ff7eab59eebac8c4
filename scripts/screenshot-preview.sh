#!/usr/bin/env bash
# Takes the README's screenshot: the program under Xvfb, driven with real key
# presses to a four-track Gray-code wheel and its preview (Ctrl+W).
#   scripts/screenshot-preview.sh [BUILD_DIR] [OUT_PNG]
# Needs xvfb, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/preview-gray.png}

work=$(mktemp -d)
display=:$((90 + RANDOM % 9))
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The program keeps its settings beside itself: run a copy, so that no
# settings file of a developer is read or written.
cp "$build/Tarvex" "$work/"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

(cd "$work" && QT_QPA_PLATFORM=xcb ./Tarvex) &
app=$!
win=$(xdotool search --sync --onlyvisible --name '^Tarvex Generator$' | head -1)
xdotool windowmove --sync "$win" 0 0
xdotool windowfocus --sync "$win"
sleep 0.5

# The wheel-type group has the focus first: four items down is the Gray
# code. Then the track count (Tab), 4 tracks, and the preview.
xdotool key --delay 80 Down Down Down Down
xdotool key --delay 80 Tab End BackSpace 4
xdotool key --delay 80 ctrl+w
sleep 0.5

import -window "$win" "$out"
echo "wrote $out"
