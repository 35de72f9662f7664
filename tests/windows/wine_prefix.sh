#!/bin/sh
# The Wine tests' one prefix: `wine_prefix.sh PREFIX ZIP RULES_EXE` makes it
# afresh in folder PREFIX, once per run, and keeps a Wine server up for it
# until the run's last test stops it with `wine_prefix.sh PREFIX stop`.
# Skips, saying why, where Wine is missing or there is nothing to run.
# `wine_prefix.sh PREFIX at DISPLAY DPI` starts its server again with Windows's
# display scaling at DPI (96 is 100 %, 192 is 200 %) and its desktop on DISPLAY,
# whose screen the programs then take for the monitor's.
#
# The server's desktop (Wine's explorer.exe, which every program of the
# prefix shares) is started here on an X server of its own that lives as long
# as the prefix: started by a program that has no display (the rules tests,
# the no-display case), it would have none, and no later game could open a
# window; started by a game, it would end with that game's X server.
set -eu
. "$(dirname "$0")/../support/skip.sh"
. "$(dirname "$0")/../../tools/x_display.sh"
prefix=$1
export WINEPREFIX="$prefix" WINEDEBUG=-all
if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
    skip_test "wine is missing (Debian: wine wine64; tools/build_windows.sh installs them)"
fi

# Ends the server and the desktop's X server, if they run.
stop() {
    if [ -d "$prefix" ]; then wineserver -k 2>/dev/null || true; fi
    if [ -s "$prefix.xvfb" ]; then kill "$(cat "$prefix.xvfb")" 2>/dev/null || true; fi
    rm -f "$prefix.xvfb" "$prefix.display"
}
if [ "${2:-}" = stop ]; then
    stop
    exit 0
fi
# The server ended, the scaling set in the registry (a program with no
# display reads and writes it, and starts no desktop anywhere that lasts: the
# server ends, writing the registry, once no program is left), and the server
# and its desktop started again on the display.
if [ "${2:-}" = at ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w
    env -u DISPLAY wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$4" /f </dev/null >/dev/null 2>&1 ||
        { echo "could not set LogPixels to $4"; exit 1; }
    wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
    DISPLAY=$3 wine cmd /c exit </dev/null >/dev/null 2>&1
    exit 0
fi
if [ ! -f "$2" ] && [ ! -f "$3" ]; then
    skip_test "nothing to run under Wine: no $2 and no $3 (tools/build_windows.sh builds them)"
fi
command -v Xvfb >/dev/null 2>&1 || skip_test "Xvfb is missing (Debian: xvfb)"
stop
rm -rf "$prefix"
# Without a display Wine asks nobody anything (no Mono, no Gecko to install).
env -u DISPLAY WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" wineboot -i >"$prefix.log" 2>&1 ||
    { cat "$prefix.log"; exit 1; }
# The registry is written when the server ends: until then the prefix is half
# made, and every program in it waits for services that never start.
wineserver -w
# The desktop's X server, as large as the tests' own: Wine takes the screen's size from it.
start_xvfb 800x600x24 || { echo "Xvfb did not start"; exit 1; }
echo "$xvfb_pid" >"$prefix.xvfb"
echo "${xvfb_display#:}" >"$prefix.display"
# A server kept up between the games, and its desktop on that display (with
# none of this script's output open, or ctest would wait for them).
wineserver -p </dev/null >/dev/null 2>&1
DISPLAY=":$(cat "$prefix.display")" wine cmd /c exit </dev/null >/dev/null 2>&1
