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
windows_scaling_tests=yes
check_release "$@"
