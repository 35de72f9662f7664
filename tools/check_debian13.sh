#!/usr/bin/env bash
# Plays and tests the game on Debian 13 (trixie), where SDL 1.2 is the
# compatibility layer over SDL2, as a new user of that release would: in a
# minimal Debian 13 root made by debootstrap (kept in a cache folder, so that
# the next run downloads nothing it has), a fresh clone of this checkout's
# committed HEAD runs ./play.sh, whose window must show the title and quit on
# Escape, and then ./test.sh each way asked for, whose summary lines end this
# script's output; then the Windows zip built on this host
# (tools/build_windows.sh) under Debian 13's Wine 10, at Windows's display
# scaling, which Debian 12's Wine 8 does not do:
#   tools/check_debian13.sh [desktop] [headless]
#   tools/check_debian13.sh prepare    (the root made and its test packages installed, nothing run)
# desktop: as from a desktop session, with DISPLAY naming an X server (an Xvfb
# of this host) and a D-Bus session bus (dbus-run-session); headless: with
# neither, as CI runs it. With no way named, both, desktop first; the second
# run reuses the first one's builds, as a contributor's second run does.
# PLUM_DEBIAN13_CACHE names the cache folder (default /var/cache/plum-debian13);
# CI=true is passed on, so that the builds inside treat warnings as errors.
# It needs root (debootstrap, chroot, mounts); it changes nothing outside the
# cache folder but the host packages it needs (debootstrap and the X tools).
# However it ends (a failure, an interruption), it stops what it started and
# unmounts everything mounted under the cache (tools/release_root.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/release_root.sh
release=trixie
release_title="Debian 13"
cache_variable=PLUM_DEBIAN13_CACHE
default_cache=/var/cache/plum-debian13
check_name=check_debian13
contributor=

# The Windows zip that tools/build_windows.sh made on this host, and the rules
# tests built for Windows beside it, which the build's configure asks for.
windows_build=(build-windows/plumvelderquisbanoth-*-windows-x86_64.zip build-windows-tests/tests/plum_rules_tests.exe)
# What the root needs to play it under its own Wine, installed as the root is prepared.
release_test_packages() {
    echo wine wine64 twm unzip icoutils
}

# The host's Windows build played under the root's Wine at Windows's display
# scaling (ctest's label windows-scaling), in clone $2 of root $1 that ./test.sh built:
# Debian 12's Wine does not stretch programs unaware of display scaling, as
# Windows does, so there the tests can't tell the manifest's work. Without a
# Windows build on the host it says so, and fails under CI=true.
release_tests() {
    local root=$1 clone=$2 work=$3 file status=0 started_s=$SECONDS junit=$2/build/Testing/windows-scaling-results.xml
    for file in "${windows_build[@]}"; do
        if [ ! -f "$file" ]; then
            [ "${CI:-}" != true ] || fail "no $file: PLUM_WINDOWS_TESTS=1 tools/build_windows.sh makes it"
            echo "== no $file here to play under $release_title's Wine (PLUM_WINDOWS_TESTS=1 tools/build_windows.sh makes it)"
            return 0
        fi
        mkdir -p "$root$clone/$(dirname "$file")"
        cp "$file" "$root$clone/$file"
    done
    echo "== the Windows build at Windows's display scaling, under $release_title's Wine"
    in_root "$root" apt-get -q -y install $(release_test_packages) >"$work/wine-install.log" 2>&1 ||
        { tail -20 "$work/wine-install.log" >&2; fail "could not install Wine in the root"; }
    # Waited for in the background, so that an interruption is acted on at once. Only the scaling
    # tests are asked of this configure: the others of the Windows build (windres's among them) run on the host.
    { in_root "$root" bash -c "cd $clone && cmake -S . -B build -DPLUM_REQUIRE_ALL_TESTS=OFF >/dev/null && cmake --build build -j \$(nproc) --target plum_wine_scaling_tests >/dev/null &&
        ctest --test-dir build -L windows-scaling --no-tests=error --output-on-failure --output-junit $junit" 2>&1 |
        tee "$work/windows-scaling.log"; } &
    wait $! || status=$?
    local counted
    counted=$(tools/test_results.sh "$root$junit" | tail -1)
    echo "$counted"
    summaries+=("the Windows build at display scaling ($(((SECONDS - started_s + 30) / 60)) min): $counted")
    keep_results "$root$junit"
    return "$status"
}

check_release "$@"
