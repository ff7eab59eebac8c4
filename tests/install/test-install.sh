#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the installed files, then
# starts the installed program for real (Xvfb, real key presses) and checks
# that it keeps its settings although it cannot write its own folder, and that
# F1 opens the installed help.
#   test-install.sh BUILD_DIR BINDIR DOCDIR DATADIR   (the GNUInstallDirs values)
# Exit 77 (skipped) when the pieces for starting the program are missing.
set -euo pipefail
build=$1 bindir=$2 docdir=$3 datadir=$4
work=$(mktemp -d /tmp/tarvex-install.XXXXXX)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

# ---- the files -------------------------------------------------------------
for f in "$bindir/Tarvex" "$bindir/tarvex-render"; do
  [ -x "$prefix/$f" ] || fail "$f is not installed as an executable"
done
for f in TarvexHelp.chm TarvexHelp.html; do
  [ -s "$prefix/$docdir/$f" ] || fail "$docdir/$f missing or empty"
done
head -c 4 "$prefix/$docdir/TarvexHelp.chm" | grep -q '^ITSF' || fail "TarvexHelp.chm is not a compiled help file"
desktop=$prefix/$datadir/applications/tarvex.desktop
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx "Exec=$prefix/$bindir/Tarvex %f" "$desktop" || fail "desktop entry does not start the installed program with the file"
grep -qx "MimeType=application/x-tarvex-design;" "$desktop" || fail "desktop entry names no design MIME type"
mime=$prefix/$datadir/mime/packages/tarvex.xml
[ -f "$mime" ] || fail "no MIME type of the design files"
/usr/bin/python3 - "$mime" <<'PY' || fail "$mime does not declare application/x-tarvex-design for *.tarvex"
import sys, xml.etree.ElementTree as ET
ns = {'m': 'http://www.freedesktop.org/standards/shared-mime-info'}
t = ET.parse(sys.argv[1]).getroot().find('m:mime-type', ns)
assert t is not None and t.get('type') == 'application/x-tarvex-design'
assert any(g.get('pattern') == '*.tarvex' for g in t.findall('m:glob', ns))
PY
grep -qx "Icon=tarvex" "$desktop" || fail "desktop entry names no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
icons=$(find "$prefix/$datadir/icons/hicolor" -path '*/apps/tarvex.*' 2>/dev/null | wc -l)
[ "$icons" -ge 1 ] || fail "no icon under $datadir/icons/hicolor"
echo "installed files: ok"

# ---- the installed program keeps its settings -------------------------------
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is missing; the start of the installed program is not checked"; exit 77; }
done

# A user who cannot write the program's folder: as root, the user nobody
# (root writes everywhere); otherwise this user with the folder made read-only.
chmod 755 "$work"
# The desktop's opener, as the program finds it on PATH: it notes what it is
# asked to open.
fakebin=$work/fakebin
mkdir -p "$fakebin"
printf '#!/bin/sh\necho "$@" >> "$HOME/opened"\n' > "$fakebin/xdg-open"
chmod 755 "$fakebin" "$fakebin/xdg-open"
home=$work/home
mkdir -p "$home/run"
chmod 700 "$home/run"
if [ "$(id -u)" -eq 0 ]; then
  id nobody >/dev/null 2>&1 || { echo "SKIP: no user nobody to run the installed program as"; exit 77; }
  chmod -R a+rX "$prefix"
  chown -R nobody "$home"
  as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
else
  chmod a-w "$prefix/$bindir"
  as_user=()
fi

# Xvfb picks a free display number itself and writes it to fd 3.
Xvfb -displayfd 3 -ac -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
display=:$(head -1 "$work/display")

# Runs the installed program, waits for its window, presses the given keys,
# closes it with the File > Exit shortcut (Ctrl+Z) as a user would, and
# checks it exits with 0.
# The program's arguments and the title its window is found by.
program_args=()
title='^Tarvex Generator$'
run_once() {
  env -i PATH="$fakebin:/usr/bin:/bin" HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$display" \
      QT_QPA_PLATFORM=xcb LANG=C.UTF-8 "${as_user[@]}" "$prefix/$bindir/Tarvex" "${program_args[@]}" \
      >"$work/run.log" 2>&1 &
  local pid=$! win=
  for _ in $(seq 100); do
    win=$(DISPLAY=$display xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1) || true
    [ -n "$win" ] && break
    kill -0 $pid 2>/dev/null || { cat "$work/run.log"; fail "the installed program ended before showing its window"; }
    sleep 0.1
  done
  [ -n "$win" ] || { kill $pid; cat "$work/run.log"; fail "no window of the installed program"; }
  # No window manager: a click on an empty spot of the window activates it
  # (a left margin beside the thumbnail), then the real key press follows.
  sleep 0.3
  DISPLAY=$display xdotool mousemove --window "$win" 8 100 click 1 2>/dev/null || true
  sleep 0.3
  local key
  for key in "$@"; do DISPLAY=$display xdotool key "$key" 2>/dev/null || true; sleep 0.5; done
  DISPLAY=$display xdotool key ctrl+z 2>/dev/null || true
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then kill $pid; cat "$work/run.log"; fail "Ctrl+Z did not close the program"; fi
  local rc=0
  wait $pid || rc=$?
  [ $rc -eq 0 ] || { cat "$work/run.log"; fail "the program exited with $rc"; }
}

settings_file() { find "$home" -name Tarvex.dat -type f | head -1; }

run_once
file=$(settings_file)
[ -n "$file" ] || fail "closing the installed program stored no settings in the user's folders"
[ "$(stat -c %s "$file")" -eq 34 ] || fail "$file is not 34 bytes"
[ ! -e "$prefix/$bindir/Tarvex.dat" ] || fail "settings were written into the program's folder"
echo "first run stored its settings in ${file#$home/}"

# Store other entries (type 3, 5 tracks, 1.5 and 0.25 inches, 600 pixels per
# inch, Incr CCW, negative, no tool tips) and check the next run keeps them.
/usr/bin/python3 - "$file" <<'PY'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
data[8:34] = struct.pack('<iiffiiBB', 3, 5, 1.5, 0.25, 600, 1, 1, 0)
open(path, 'wb').write(data)
PY
expected=$(od -An -tx1 -j8 "$file")
run_once
[ "$(stat -c %s "$file")" -eq 34 ] || fail "$file is not 34 bytes after the second run"
got=$(od -An -tx1 -j8 "$file")
[ "$got" = "$expected" ] || fail "the settings were not kept: expected $expected, got $got"
[ ! -e "$prefix/$bindir/Tarvex.dat" ] || fail "settings were written into the program's folder"
echo "second run loaded and kept the stored settings: ok"

# F1 in the installed program opens the installed compiled help; on a desktop
# with no program for .chm files (xdg-mime names none) the HTML help instead.
run_once F1
opened=$(cat "$home/opened" 2>/dev/null || true)
[ "$opened" = "file://$prefix/$docdir/TarvexHelp.chm" ] || fail "F1 opened '$opened', not the installed TarvexHelp.chm"
rm -f "$home/opened"
printf '#!/bin/sh\nexit 0\n' > "$fakebin/xdg-mime"
chmod 755 "$fakebin/xdg-mime"
run_once F1
opened=$(cat "$home/opened" 2>/dev/null || true)
[ "$opened" = "file://$prefix/$docdir/TarvexHelp.html" ] || fail "F1 without a .chm viewer opened '$opened', not the installed TarvexHelp.html"
echo "F1 opens the installed help, the HTML page without a .chm viewer: ok"

# A design named on the command line, as the desktop entry's %f passes it,
# opens in the window: its name shows in the title.
cp "$(dirname "$0")/../../examples/gray-8-track-2in.tarvex" "$home/"
[ "$(id -u)" -eq 0 ] && chown nobody "$home/gray-8-track-2in.tarvex"
program_args=("$home/gray-8-track-2in.tarvex")
title='^gray-8-track-2in\.tarvex - Tarvex Generator$'
run_once
echo "a design named on the command line opens: ok"
