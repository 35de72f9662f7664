#!/usr/bin/env bash
# Builds the game for 64-bit Windows, here on Debian, and packs it as
# build-windows/plumvelderquisbanoth-VERSION-windows-x86_64.zip: one folder
# with the program, SDL.dll, the font, the licences and a note for players.
#
# SDL 1.2 for Windows is built from Debian's own source package (libsdl1.2,
# fetched with apt-get source through a source list of this script's own, so
# the system's apt sources stay as they are) with the MinGW-w64 cross
# compiler, and kept in a cache folder between runs:
# PLUM_WINDOWS_SDL_CACHE, by default /var/cache/plum-sdl-windows (root) or
# ~/.cache/plum-sdl-windows. A second run builds only what changed of the game.
#
# With PLUM_WINDOWS_TESTS=1 it also cross-builds the rules tests into
# build-windows-tests/, and installs what plays the zip and runs them under
# Wine (tests/windows/), which ./test.sh then does.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh

host=x86_64-w64-mingw32
# The classic SDL 1.2 is in Debian 12 (bookworm), not in 13: its source comes from 12 whatever this machine runs.
sdl_suite=bookworm
sdl_version=1.2.15
# Debian's patch that leaves only -lSDL in sdl-config and sdl.pc: on Windows
# that drops SDL's entry shim (-lmingw32 -lSDLmain ... -mwindows), and the
# game then fails to link, wanting WinMain. It is reverted.
reverted_patch=dont_propagate_lpthread.diff
if [ "$(id -u)" -eq 0 ]; then
    cache=${PLUM_WINDOWS_SDL_CACHE:-/var/cache/plum-sdl-windows}
else
    cache=${PLUM_WINDOWS_SDL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/plum-sdl-windows}
fi
sdl_prefix=$cache/sdl-$sdl_version-$host
jobs=$(nproc 2>/dev/null || echo 2)

# The compiler (both thread models come with it; the rules tests' GoogleTest
# needs the posix one), and what apt-get source needs to unpack a source package.
require_packages g++-mingw-w64-x86-64 dpkg-dev cmake make pkg-config
# The rules tests for Windows compile GoogleTest from its sources; Wine, the
# window manager its games want, and unzip play the zip and run them; icoutils
# reads the program's resources back.
if [ "${PLUM_WINDOWS_TESTS:-}" = 1 ]; then require_packages googletest wine wine64 twm unzip xvfb xdotool icoutils; fi

# Fetches Debian's libsdl1.2 source package into folder $1, through a source
# list of its own: one deb-src line, its own package lists, nothing of the system's changed.
fetch_sdl_source() {
    local work=$1
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $sdl_suite main" \
        >"$work/sources.list"
    local private=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache")
    apt-get "${private[@]}" -q update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }
    (cd "$work" && apt-get "${private[@]}" -q source libsdl1.2 >source.log 2>&1) ||
        { cat "$work/source.log" >&2; exit 1; }
    if ! ls "$work"/libsdl1.2_"$sdl_version"*.dsc >/dev/null 2>&1; then
        echo "Debian's libsdl1.2 source is no longer SDL $sdl_version: $(ls "$work"/*.dsc)" >&2
        exit 1
    fi
}

# Builds SDL 1.2 for Windows from the source in folder $1 and installs it in the cache.
build_sdl() {
    local source=$1
    (cd "$source" && patch -R -p1 <"debian/patches/$reverted_patch" >/dev/null)
    # A build folder beside the source, so that the source stays as Debian ships it, less the one patch.
    mkdir -p "$source-build"
    (cd "$source-build" && "$source/configure" --host=$host --prefix="$sdl_prefix" \
        --disable-static --enable-shared >configure.log 2>&1 &&
        make -j "$jobs" >make.log 2>&1 && make install >install.log 2>&1) ||
        { tail -n 40 "$source-build"/*.log >&2; exit 1; }
    "$host-strip" --strip-unneeded "$sdl_prefix/bin/SDL.dll"
    # Where SDL.dll came from, for its licence's sake (the LGPL asks that its source be findable).
    mkdir -p "$sdl_prefix/share/licence"
    cp "$source/COPYING" "$sdl_prefix/share/licence/SDL-COPYING.txt"
    cp "$source/debian/copyright" "$sdl_prefix/share/licence/SDL-debian-copyright.txt"
    cp "$source/debian/patches/$reverted_patch" "$sdl_prefix/share/licence/SDL-$reverted_patch"
    basename "$(ls -d "$(dirname "$source")"/*.dsc)" .dsc >"$sdl_prefix/share/licence/source-package"
}

# SDL for Windows, unless the cache has it already.
if [ ! -f "$sdl_prefix/bin/SDL.dll" ] || [ ! -f "$sdl_prefix/share/licence/source-package" ]; then
    echo "Building SDL $sdl_version for Windows from Debian's source package into $sdl_prefix"
    rm -rf "$sdl_prefix"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    fetch_sdl_source "$work"
    build_sdl "$(ls -d "$work"/libsdl1.2-*/ | head -n 1 | sed 's:/$::')"
    rm -rf "$work"
    trap - EXIT
fi

# A build folder configured against SDL in another place starts afresh: CMake
# keeps what pkg-config said of SDL once it has found it. Each folder notes
# the SDL it was configured with.
for folder in build-windows build-windows-tests; do
    if [ "$(cat "$folder/sdl-prefix" 2>/dev/null)" != "$sdl_prefix" ]; then
        rm -f "$folder/CMakeCache.txt"
        mkdir -p "$folder"
        echo "$sdl_prefix" >"$folder/sdl-prefix"
    fi
done

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# The game: win32 threads (nothing to ship beside it), libgcc and libstdc++ linked in.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DPLUM_WERROR=$werror -DPLUM_WINDOWS_SDL_PREFIX="$sdl_prefix" >/dev/null
cmake --build build-windows -j "$jobs"
(cd build-windows && cpack -G ZIP >/dev/null)
ls build-windows/plumvelderquisbanoth-*-windows-x86_64.zip

if [ "${PLUM_WINDOWS_TESTS:-}" = 1 ]; then
    # The rules tests: GoogleTest from Debian's sources builds only with the posix threads.
    cmake -S . -B build-windows-tests -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
        -DPLUM_MINGW_THREADS=posix -DCMAKE_BUILD_TYPE=Release -DPLUM_WERROR=$werror \
        -DPLUM_WINDOWS_SDL_PREFIX="$sdl_prefix" -DPLUM_WINDOWS_RULES_TESTS=ON >/dev/null
    cmake --build build-windows-tests -j "$jobs" --target plum_rules_tests
fi
