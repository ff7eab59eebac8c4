#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any of them is missing. Uses sudo when not run as root.
#   scripts/install-deps.sh [build|bench]
set -euo pipefail

build_pkgs=(
  cmake make g++ pkg-config libgtest-dev
  nlohmann-json3-dev                # the JSON of the design files
  qt6-base-dev                      # Widgets, PrintSupport, Network, Test, moc
  libfontconfig-dev                 # finding the Tahoma-compatible font by its family
  fonts-wine                        # a free Tahoma-compatible font for the layout
  fp-utils                          # chmcmd, the help compiler
  python3-pil imagemagick           # real BMP readers for the tests
  poppler-utils ghostscript         # checking printed (PDF) output
  libcairo2-dev                     # the PDF writer of the vector files
  librsvg2-bin gerbv python3-ezdxf  # readers of the vector files (SVG, Gerber, DXF) for the tests
  xvfb xauth x11-apps               # screenshots of the real window
  xdotool desktop-file-utils        # the install test: real key presses, the desktop entry
  cups-daemon cups-client cups-filters printer-driver-cups-pdf  # printing through a spooler
)
bench_pkgs=(
  python3-pil python3-cairo python3-numpy imagemagick librsvg2-bin
  python3-gi python3-gi-cairo gir1.2-rsvg-2.0 time gcc
)

case "${1:-build}" in
  build) want=("${build_pkgs[@]}") ;;
  bench) want=("${build_pkgs[@]}" "${bench_pkgs[@]}") ;;
  *) echo "usage: $0 [build|bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
