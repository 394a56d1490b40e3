#!/usr/bin/env bash
# Builds Sonatrix as a Debian package: a Release tree configured for the
# prefix /usr in build/deb, then CPack's DEB generator, then lintian.
#
#   scripts/build-deb.sh OUTDIR
#
# The .deb is written to OUTDIR. Installs the Debian packages the build
# needs when they are missing (dpkg-dev for dpkg-shlibdeps, lintian).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 1 ]; then
    echo "usage: scripts/build-deb.sh OUTDIR" >&2
    exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
scripts/ensure-packages.sh --deb
tree=build/deb
cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DSONATRIX_DEB=ON -DSONATRIX_TESTS=OFF
cmake --build "$tree" -j"$(nproc)"
(cd "$tree" && cpack -G DEB -B "$out")
rm -rf "$out/_CPack_Packages"
deb=$(ls -t "$out"/sonatrix_*.deb | head -n 1)
echo "built $deb"
# lintian's errors fail the build; its warnings are shown.
lintian --fail-on error "$deb"
