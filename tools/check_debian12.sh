#!/usr/bin/env bash
# Plays and tests the game on a plain Debian 12 (bookworm), as a contributor
# there would: in a minimal root of it made by debootstrap (kept in a cache
# folder) with Debian's packages only (its updates and security fixes too,
# and so Debian's own Node.js 18), an ordinary user who may use sudo without
# a password clones this checkout's committed HEAD and runs ./play.sh, whose
# window must show the title and quit on Escape, and then ./test.sh each way
# asked for, saying yes to the test that installs the game's .deb through sudo:
#   tools/check_debian12.sh [desktop] [headless]
#   tools/check_debian12.sh prepare    (the root made and its test packages installed, nothing run)
# The ways are tools/check_debian13.sh's, and so is the rest (both are
# tools/release_root.sh); PLUM_DEBIAN12_CACHE names the cache folder
# (default /var/cache/plum-debian12).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/release_root.sh
release=bookworm
release_title="Debian 12"
contributor=contributor
cache_variable=PLUM_DEBIAN12_CACHE
default_cache=/var/cache/plum-debian12
check_name=check_debian12

# The release's updates and security suites too, as an installed system has them.
release_root_made() {
    printf 'deb %s %s-updates main\ndeb %s-security %s-security main\n' "$debian_mirror" "$release" "$debian_mirror" "$release" \
        >"$1/etc/apt/sources.list.d/plum-release-updates.list"
}

check_release "$@"
