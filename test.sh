#!/usr/bin/env bash
# Installs what the game and its tests need, builds both, and runs the whole suite:
# the tests (headless, end-to-end under Xvfb, valgrind, the install and the .deb,
# the web build in headless Chromium), the headless tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
# One list, so that without sudo the one command to run as root names them all.
packages=($(build_packages) googletest libgtest-dev libfreetype-dev fonts-dejavu-core valgrind
    xvfb xdotool x11-apps imagemagick libx11-dev libxtst-dev clang libclang-rt-14-dev
    desktop-file-utils appstream man-db lintian dpkg-dev emscripten brotli chromium)
command -v npm >/dev/null 2>&1 || packages+=(npm)
require_packages "${packages[@]}"
# Playwright drives Debian's Chromium; npm brings only the driver, never a browser.
[ -d web/node_modules/playwright-core ] || (cd web && npm ci --no-audit --no-fund)
jobs=$(nproc 2>/dev/null || echo 2)

build_in build -DPLUM_TESTS=ON
ctest --test-dir build --output-on-failure -j "$jobs"

build_in build-sanitize -DPLUM_SANITIZE=ON -DPLUM_FONT_TOOL=OFF
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE 'e2e|valgrind|browser|package'

CC=clang CXX=clang++ build_in build-fuzz -DPLUM_FUZZ=ON -DPLUM_TESTS=OFF -DPLUM_FONT_TOOL=OFF
ctest --test-dir build-fuzz --output-on-failure
