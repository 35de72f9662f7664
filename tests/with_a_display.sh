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

# Xvfb writes its display number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for "Xvfb to start" 30 test -s "$work/display"
DISPLAY=:$(head -1 "$work/display") env -u DBUS_SESSION_BUS_ADDRESS "$@"
status=$?
exit "$status"
