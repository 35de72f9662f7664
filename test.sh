#!/usr/bin/env bash
# Installs what the game and its tests need, builds both, and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
require_build_packages
require_packages googletest libgtest-dev libfreetype-dev fonts-dejavu-core \
    xvfb xdotool x11-apps imagemagick libx11-dev libxtst-dev
build_in build -DPLUM_TESTS=ON
ctest --test-dir build --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
