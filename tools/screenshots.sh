#!/usr/bin/env bash
# Retakes the README's screenshots in docs/ from the end-to-end tests' real window.
set -euo pipefail
cd "$(dirname "$0")/.."
./test.sh >/dev/null
mkdir -p docs
cd build
PLUM_SCREENSHOT_DIR="$PWD/../docs" ./tests/plum_e2e_tests \
    --gtest_filter='*TitleScreen*:*TypingWith*:*GameLeftAlone*'
ls -l ../docs/*.png
