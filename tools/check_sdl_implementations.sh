#!/usr/bin/env bash
# Builds and tests the game against both implementations of the SDL 1.2 API
# that Debian ships: the classic library (libsdl1.2-dev) and the compatibility
# layer over SDL2 (libsdl1.2-compat-dev). The two conflict, so this installs
# one after the other, the one found installed last, runs the headless suite
# and the end-to-end tests on each in a build folder of its own, and leaves the
# machine with the implementation it had, or with neither if it had none.
# It changes the machine's packages: CI runs it; run it by hand only where
# that is welcome.
#   tools/check_sdl_implementations.sh [classic|compat]...
# Named implementations are the only ones tested (CI names the one its other
# steps did not test); with none named, both are.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

# The development package of each implementation.
declare -A dev_package=([classic]=libsdl1.2-dev [compat]=libsdl1.2-compat-dev)
# What to install for each: the classic library's runtime is named too, since
# the compatibility layer's shim provides a package of that name, and apt
# will not trade the shim for the real one unless asked for it by name.
declare -A install_packages=([classic]="libsdl1.2-dev libsdl1.2debian" [compat]="libsdl1.2-compat-dev")

# Installs the named implementation, which removes the other; or, for none, removes both.
switch_to() {
    if [ "$1" = none ]; then
        apt_get remove -y "${dev_package[@]}" >/dev/null
    elif ! package_installed "${dev_package[$1]}"; then
        # shellcheck disable=SC2086 # a list of package names
        apt_get install -y ${install_packages[$1]} >/dev/null
    fi
}

# Which implementations to test, in order: the other one first, so that
# testing the one the machine had last also restores it.
implementations_in_order() {
    case "$1" in
    compat) echo classic compat ;;
    *) echo compat classic ;;
    esac
}

root_access_now "sudo asks for your password, to swap the SDL 1.2 packages as root:" ||
    { echo "$0 swaps packages as root: $(why_not_as_root)" >&2; exit 1; }
had=$(installed_sdl_implementation)
echo "== installed at the start: $had"
trap 'switch_to "$had"' EXIT
update_package_lists
implementations=$(implementations_in_order "$had")
if [ $# -gt 0 ]; then
    for asked in "$@"; do
        [ -n "${dev_package[$asked]:-}" ] || { echo "$0: no implementation called $asked (classic, compat)" >&2; exit 2; }
    done
    implementations=$(for implementation in $implementations; do
        if [[ " $* " == *" $implementation "* ]]; then echo "$implementation"; fi
    done)
fi
# A release whose libsdl1.2debian is built from sdl12-compat (Debian 13) ships
# the compatibility layer alone, as libsdl1.2-dev: there is no other to test.
if [ "$(apt-cache show --no-all-versions libsdl1.2debian 2>/dev/null | awk '/^Source:/ {print $2; exit}')" = sdl12-compat ]; then
    dev_package[compat]=libsdl1.2-dev
    install_packages[compat]=libsdl1.2-dev
    implementations=compat
    echo "== this release ships only the compatibility layer"
fi
for implementation in $implementations; do
    echo "== SDL 1.2 API from the $implementation implementation"
    switch_to "$implementation"
    echo "pkg-config sdl: $(pkg-config --modversion sdl)"
    # A folder of its own: CMake keeps the SDL it found in its cache.
    rm -rf "build-sdl-$implementation"
    build_in "build-sdl-$implementation" -DBUILD_TESTING=ON -DPLUM_FONT_TOOL=OFF
    ctest --test-dir "build-sdl-$implementation" --no-tests=error --output-on-failure -j "$jobs" -LE 'valgrind|package|system|browser|windows|debian13'
done
