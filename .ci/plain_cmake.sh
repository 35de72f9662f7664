#!/usr/bin/env bash
# The README's plain CMake commands, as a newcomer types them, in a clean copy
# of the sources:
#     cmake -B build && cmake --build build --parallel && (cd build && ./plumvelderquisbanoth)
# then the same build without GoogleTest, and without pkg-config's sdl (CMake's
# FindSDL then finds SDL): each must configure, say so, build, and start the game.
#
# CI has no display, so the game runs on SDL's dummy video driver: a real
# software screen without a window. Started, the game sets up SDL and its
# 640x480 screen and loads its font, any failure of which it prints, then runs
# its main loop, which only the player ends. So a start is a game that is still
# running, having printed nothing, when timeout ends it (status 124).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
copy_sources "$copy"
cd "$copy"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

# Runs the game built in folder $1 from there, as the README does, headless.
game_starts() {
    local status=0
    (cd "$1" && SDL_VIDEODRIVER=dummy timeout 2 ./plumvelderquisbanoth) >"$1/game-output" 2>&1 || status=$?
    if [ "$status" -ne 124 ] || [ -s "$1/game-output" ]; then
        echo "the game built in $1 did not start and run: status $status" >&2
        cat "$1/game-output" >&2
        return 1
    fi
    echo "== the game built in $1 started and ran until stopped"
}

# Fails unless the log $1 of a configure run says $2.
expect_said() {
    grep -qF -- "$2" "$1" || { echo "$1: configuring did not say: $2" >&2; return 1; }
}

echo "== cmake -B build && cmake --build build --parallel && (cd build && ./plumvelderquisbanoth)"
cmake -B build && cmake --build build --parallel && game_starts build || exit 1  # set -e spares all but the last of a chain

echo "== the same without GoogleTest"
cmake -B build-no-gtest -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON | tee build-no-gtest.log
expect_said build-no-gtest.log "GoogleTest not found: the tests are off"
cmake --build build-no-gtest --parallel && game_starts build-no-gtest || exit 1

echo "== the same where pkg-config knows no sdl"
mkdir no-pkg-config-modules
export PKG_CONFIG_LIBDIR=$PWD/no-pkg-config-modules  # for the build too, which may configure again
cmake -B build-find-sdl | tee build-find-sdl.log
expect_said build-find-sdl.log "found through CMake's FindSDL"
cmake --build build-find-sdl --parallel && game_starts build-find-sdl || exit 1
