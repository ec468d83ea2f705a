#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need.
# Idempotent and non-interactive: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  libwxgtk3.2-dev libgtk-3-dev libx11-dev
  portaudio19-dev libportmidi-dev libasound2-dev
  libfftw3-dev libssl-dev libmd-dev zlib1g-dev libboost-dev
  libgtest-dev libgmock-dev libbenchmark-dev libzita-convolver-dev
  clang libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core fonts-dejavu-extra
  jackd2 libjack-jackd2-dev sox openssl ardour
  # renders the skin's SVG sources when the skin is regenerated
  librsvg2-bin
  # the reference plug-ins of bench/ and their loader; benchmarks only
  liblilv-dev guitarix-lv2 x42-plugins calf-plugins
  # real third-party Linux VST 2 plug-ins the hosting tests load
  lsp-plugins-vst dpf-plugins-vst zam-plugins
  # the GTK 2 test host that loads our VST plug-in as Debian's Ardour would
  libgtk2.0-dev
)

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
