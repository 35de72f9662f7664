#!/usr/bin/env bash
# Builds the .deb, installs it on this machine, plays the installed command
# under Xvfb from another folder (the end-to-end binary's InstalledGame test),
# and removes the package again. It changes the system, so it runs only when
# asked for with PLUM_SYSTEM_TESTS=1 (./test.sh asks as root, or when told
# to), as root or through sudo without a password; otherwise it skips, naming
# the command that runs it.
set -euo pipefail
here=$(dirname "$0")
. "$here/../../tests/support/skip.sh"
. "$here/../../tools/setup.sh"
build=$1
e2e=$2

# The command that runs this test, for this user.
command_that_runs_it() {
    local run="PLUM_SYSTEM_TESTS=1 ctest --test-dir $build -L system"
    case $(root_access) in
    root | sudo) echo "$run" ;;
    password) echo "sudo -v && $run" ;;
    *) echo "as root, $run" ;;
    esac
}

if [ "${PLUM_SYSTEM_TESTS:-}" != 1 ]; then
    skip_test "installs the game's .deb system-wide and removes it, when asked: $(command_that_runs_it)"
fi
command -v apt-get >/dev/null || skip_test "installing the .deb needs apt-get"
case $(root_access) in
root | sudo) ;;
*) skip_test "installing the .deb needs root ($(why_not_as_root)): $(command_that_runs_it)" ;;
esac
# Removing it afterwards would take away a package that was here before.
if package_installed plumvelderquisbanoth; then
    skip_test "plumvelderquisbanoth is already installed on this machine, and the test would remove it"
fi
cd "$build"
rm -f plumvelderquisbanoth_*.deb
cpack -G DEB >/dev/null
deb=$(ls plumvelderquisbanoth_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
"libsdl1.2debian (>= 1.2.15) | libsdl1.2-compat-shim, "*) ;;
*) echo "the package does not depend on either SDL 1.2: $depends" >&2; exit 1 ;;
esac
trap 'apt_get remove -y -q plumvelderquisbanoth >/dev/null 2>&1 || true' EXIT
apt_get install -y -q "./$deb" >/dev/null
# Debian's games live in /usr/games, on the path of players (not of root).
[ -x /usr/games/plumvelderquisbanoth ] || { echo "the package installs no /usr/games/plumvelderquisbanoth" >&2; exit 1; }
# GoogleTest's summary must say the one test passed: its status alone would
# also pass a test that skipped, or a filter that matched none.
played=$(PLUM_INSTALLED_GAME=/usr/games/plumvelderquisbanoth "$e2e" --gtest_filter='InstalledGame.*' 2>&1) ||
    { echo "$played" >&2; exit 1; }
grep -qx '\[  PASSED  \] 1 test\.' <<<"$played" || { echo "$played" >&2; echo "the installed game was not played" >&2; exit 1; }
apt_get remove -y -q plumvelderquisbanoth >/dev/null
! dpkg -s plumvelderquisbanoth >/dev/null 2>&1 || { echo "the package is still installed" >&2; exit 1; }
echo "installed, played and removed $deb"
