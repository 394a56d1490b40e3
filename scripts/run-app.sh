#!/usr/bin/env bash
# Builds Sonatrix (Release) and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSONATRIX_TESTS=OFF
cmake --build build/release -j"$(nproc)"
exec build/release/bin/sonatrix "$@"
