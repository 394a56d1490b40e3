#!/usr/bin/env bash
# Builds Sonatrix with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test; Qt tests use the offscreen platform, so no display is needed.
# Then builds the fuzz targets with clang and runs each for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh --tests
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DSONATRIX_SANITIZE=ON -DSONATRIX_BENCH=ON
cmake --build build/asan -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j"$(nproc)" --timeout 600
# Every fuzz target builds and survives a few seconds of fuzzing.
if command -v clang++ >/dev/null; then
  fuzz/run-fuzzers.sh 5
fi
