#!/usr/bin/env bash
# Installs the Debian packages that building and testing Sonatrix need,
# when they are missing. Needs root or sudo for the installation.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-translations-l10n
  libmpg123-dev libtag1-dev libsndfile1-dev libflac-dev libicu-dev
  libcurl4-openssl-dev libdiscid-dev nlohmann-json3-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  libcue-dev libsoxr-dev libebur128-dev
)
if [ "${1:-}" = "--tests" ]; then
  # Reference tools the tests compare against or make fixtures with, and the
  # validators of the installed desktop entry, metainfo and man page.
  packages+=(lame sox mpg123 libcdio-utils python3-libdiscid flac vorbis-tools opus-tools pulseaudio-utils
             desktop-file-utils appstream groff-base)
  # The cover test reads the text of the PDF it prints.
  packages+=(poppler-utils)
  # The player's sound-server test starts a PulseAudio server of its own. A
  # desktop whose sound server is PipeWire keeps it (the two conflict); the
  # test then says that it was skipped.
  if ! dpkg-query -W -f='${Status}' pipewire-pulse 2>/dev/null | grep -q "install ok installed"; then
    packages+=(pulseaudio)
  fi
  # The fuzz targets: clang and its libFuzzer runtime.
  packages+=(clang libclang-rt-dev)
fi

if [ "${1:-}" = "--deb" ]; then
  # dpkg-shlibdeps computes the package's dependencies; lintian checks it.
  packages+=(dpkg-dev lintian fakeroot)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
