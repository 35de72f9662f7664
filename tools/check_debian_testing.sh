#!/usr/bin/env bash
# Plays and tests the game on Debian testing, the next Debian, where SDL 1.2
# is the compatibility layer over sdl2-compat over SDL3, as a new user of that
# release would: in a minimal root of it made by debootstrap (kept in a cache
# folder), a fresh clone of this checkout's committed HEAD runs ./play.sh,
# whose window must show the title and quit on Escape, and then ./test.sh
# each way asked for, whose summary lines end this script's output:
#   tools/check_debian_testing.sh [desktop] [headless]
#   tools/check_debian_testing.sh prepare    (the root made and its test packages installed, nothing run)
# The ways are tools/check_debian13.sh's, and so is the rest (both are
# tools/release_root.sh); PLUM_DEBIAN_TESTING_CACHE names the cache folder
# (default /var/cache/plum-debian-testing). Testing's package lists are
# signed for a week at a time, and a mirror may serve them past that: apt
# takes them as they are inside this root, and only there.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/release_root.sh
release=testing
release_title="Debian testing"
cache_variable=PLUM_DEBIAN_TESTING_CACHE
default_cache=/var/cache/plum-debian-testing
check_name=check_debian_testing
contributor=

# The archive's lists for a release still in the making are signed for a week
# at a time, and a mirror may serve them past that: apt in this root, and only
# here, takes them as they are.
release_root_made() {
    echo 'Acquire::Check-Valid-Until "false";' >"$1/etc/apt/apt.conf.d/99plum-lists-past-their-date"
}

check_release "$@"
