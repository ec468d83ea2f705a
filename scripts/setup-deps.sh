#!/usr/bin/env bash
# Installs the Debian packages the program or the tests need.
#   setup-deps.sh --run   what building and running the standalone program needs
#   setup-deps.sh [--all] that and what the tests and benchmarks need (the default)
# Idempotent and non-interactive: packages already present are skipped.
set -euo pipefail

mode=${1:---all}
case "$mode" in
  --run|--all) ;;
  *) echo "usage: $0 [--run|--all]" >&2; exit 2 ;;
esac

# Build and run the standalone program, its data set-up and user guide.
RUN_PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  libwxgtk3.2-dev libgtk-3-dev libx11-dev
  portaudio19-dev libportmidi-dev libasound2-dev
  libfftw3-dev libssl-dev libmd-dev zlib1g-dev libboost-dev
  fonts-dejavu-core
  # a sound server for machines without a card (jackd -d dummy)
  jackd2
)

# Tests, fuzzing, sanitizers and benchmarks.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libzita-convolver-dev
  clang libclang-rt-14-dev
  xvfb xauth fonts-dejavu-extra
  libjack-jackd2-dev sox openssl ardour
  # checks the user guide the set-up builds (pdfinfo, pdfimages)
  poppler-utils
  # renders the skin's SVG sources when the skin is regenerated
  librsvg2-bin
  # the reference plug-ins of bench/ and their loader; benchmarks only
  liblilv-dev guitarix-lv2 x42-plugins calf-plugins
  # real third-party Linux VST 2 plug-ins the hosting tests load
  lsp-plugins-vst dpf-plugins-vst zam-plugins
  # the GTK 2 test host that loads our VST plug-in as Debian's Ardour would
  libgtk2.0-dev
  # finds and closes the windows of Ardour's GUI in its test
  xdotool
  # the window manager of the display the editor's box is pressed on
  openbox
)

PACKAGES=("${RUN_PACKAGES[@]}")
if [ "$mode" = --all ]; then
  PACKAGES+=("${TEST_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -ne 0 ]; then
  sudo apt-get update -q
  sudo -E apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
