#!/usr/bin/env bash
# CI's Windows step: builds the zip and the rules tests for Windows
# (tools/build_windows.sh; SDL comes from its cache after the first run), then
# plays the zip's program and runs the rules tests under Wine (ctest's label
# windows, in build/, which ./test.sh has configured). Every test must pass:
# here a skip is a failure, since everything they need is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
PLUM_WINDOWS_TESTS=1 bash tools/build_windows.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target plum_wine_tests
ctest --test-dir build -L windows -j "$(nproc)" --output-on-failure --no-tests=error 2>&1 | tee build/windows-tests.log
if grep -q 'Skipped' build/windows-tests.log; then
    echo "Windows tests skipped in CI, where all they need is installed:" >&2
    grep 'Skipped' build/windows-tests.log >&2
    exit 1
fi
