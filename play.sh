#!/usr/bin/env bash
# Installs what the game needs, builds it, and starts it.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
require_build_packages
# build/ is test.sh's folder too: configured as it stands, and built whole, so
# that the tests there (once test.sh has installed GoogleTest) are never stale.
build_in build
# The game reads bigfont.bmp from its working directory; the build keeps a copy beside it.
cd build
exec ./plumvelderquisbanoth
