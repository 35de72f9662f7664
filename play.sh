#!/usr/bin/env bash
# Installs what the game needs, builds it, and starts it.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
require_build_packages
build_in build -DPLUM_TESTS=OFF
# The game reads bigfont.bmp from its working directory; the build keeps a copy beside it.
cd build
exec ./plumvelderquisbanoth
