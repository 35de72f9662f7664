#!/usr/bin/env bash
# Runs a command as from a desktop where no session bus is named (a terminal
# over ssh -X, or one with an Xvfb of its own): DISPLAY names an X server,
# here an Xvfb started for it, and DBUS_SESSION_BUS_ADDRESS is unset. The
# headless tests it runs must not care: their driver is SDL's dummy one. (On
# the compatibility layer SDL2 looks for a session bus as its video starts,
# and libdbus, given only a display, tries to launch one through it.)
#   with_a_display.sh COMMAND...
set -uo pipefail
. "$(dirname "$0")/../tools/poll.sh"
. "$(dirname "$0")/../tools/x_display.sh"
work=$(mktemp -d)
xvfb_pid=

cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "with_a_display: $*" >&2
    exit 1
}

xvfb_log=$work/xvfb.log
start_xvfb 1920x1080x24 || fail "Xvfb did not start: $(cat "$xvfb_log")"
DISPLAY=$xvfb_display env -u DBUS_SESSION_BUS_ADDRESS "$@"
status=$?
exit "$status"
