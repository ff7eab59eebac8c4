#!/usr/bin/env bash
# Installs the Debian (bookworm) packages that building and running, the
# tests or the benchmark need, when any of them is missing. Uses sudo when not
# run as root.
#   scripts/install-deps.sh [run|test|sanitize|bench|fuzz|list]   (build: the same as test)
set -euo pipefail

# Building and running the program and its help.
run_pkgs=(
  cmake make g++ pkg-config
  qt6-base-dev                      # Widgets, PrintSupport, Network, Test, moc
  fonts-wine                        # a free Tahoma-compatible font for the layout
  libfontconfig-dev                 # finding the Tahoma-compatible font by its family
  fp-utils                          # chmcmd, the help compiler
  nlohmann-json3-dev                # the JSON of the design files
  libcairo2-dev                     # the PDF writer of the vector files
)
# The tests: their framework, real readers of every output, a display and a
# print spooler of their own.
test_pkgs=(
  libgtest-dev
  gcc                               # cc: a test compiles the wheel report's C header
  locales                           # the charmaps localedef needs to build a test locale
  python3-pil imagemagick           # real BMP readers for the tests
  poppler-utils ghostscript         # checking printed (PDF) output
  librsvg2-bin gerbv python3-ezdxf  # readers of the vector files (SVG, Gerber, DXF) for the tests
  xvfb xauth x11-apps               # screenshots of the real window
  xdotool desktop-file-utils        # the install test: real key presses, the desktop entry
  cups-daemon cups-client cups-filters printer-driver-cups-pdf  # printing through a spooler
)
bench_pkgs=(
  python3-pil python3-cairo python3-numpy imagemagick librsvg2-bin poppler-utils
  python3-gi python3-gi-cairo gir1.2-rsvg-2.0 time gcc
)
# The sanitizer builds: llvm-symbolizer turns the addresses of a report into
# functions and lines (without it the runtimes print bare addresses).
sanitize_pkgs=(
  llvm
)
fuzz_pkgs=(
  clang libclang-rt-14-dev          # libFuzzer and the sanitizer runtimes for clang
)

case "${1:-run}" in
  run) want=("${run_pkgs[@]}") ;;
  test | build) want=("${run_pkgs[@]}" "${test_pkgs[@]}") ;;
  sanitize) want=("${run_pkgs[@]}" "${test_pkgs[@]}" "${sanitize_pkgs[@]}") ;;
  bench) want=("${run_pkgs[@]}" "${bench_pkgs[@]}") ;;
  fuzz) want=("${run_pkgs[@]}" "${test_pkgs[@]}" "${sanitize_pkgs[@]}" "${fuzz_pkgs[@]}") ;;
  list) # what each group installs
    echo "run:   ${run_pkgs[*]}"
    echo "test:  run + ${test_pkgs[*]}"
    echo "sanitize: test + ${sanitize_pkgs[*]}"
    echo "bench: run + ${bench_pkgs[*]}"
    echo "fuzz:  sanitize + ${fuzz_pkgs[*]}"
    exit 0 ;;
  *) echo "usage: $0 [run|test|sanitize|bench|fuzz|list]" >&2; exit 2 ;;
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
