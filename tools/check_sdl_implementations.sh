#!/usr/bin/env bash
# Builds and tests the game against both implementations of the SDL 1.2 API
# that Debian ships: the compatibility layer over SDL2 (libsdl1.2-compat-dev)
# and the classic library (libsdl1.2-dev). The two conflict, so this installs
# one after the other, runs the headless suite and the end-to-end tests on
# each in a build folder of its own, and leaves the classic library installed.
# It changes the machine's packages: CI runs it; run it by hand only where
# that is welcome.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

restore_classic() {
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q libsdl1.2-dev libsdl1.2debian >/dev/null
}
trap restore_classic EXIT

for implementation in compat classic; do
    echo "== SDL 1.2 API from the $implementation implementation"
    if [ "$implementation" = compat ]; then
        require_packages libsdl1.2-compat-dev
    else
        restore_classic
    fi
    echo "pkg-config sdl: $(pkg-config --modversion sdl)"
    # A folder of its own: CMake keeps the SDL it found in its cache.
    rm -rf "build-sdl-$implementation"
    build_in "build-sdl-$implementation" -DPLUM_TESTS=ON -DPLUM_FONT_TOOL=OFF
    ctest --test-dir "build-sdl-$implementation" --output-on-failure -j "$jobs" -LE 'valgrind|package|browser'
done
