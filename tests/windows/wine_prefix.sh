#!/bin/sh
# The Wine tests' one prefix: `wine_prefix.sh PREFIX ZIP RULES_EXE` makes it
# afresh in folder PREFIX, once per run, and keeps a Wine server up for it
# until the run's last test stops it with `wine_prefix.sh PREFIX stop`.
# Skips (77), saying why, where Wine is missing or there is nothing to run.
set -eu
prefix=$1
export WINEPREFIX="$prefix" WINEDEBUG=-all
if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
    echo "skipped: wine is missing (Debian: wine wine64; tools/build_windows.sh installs them)"
    exit 77
fi
if [ "${2:-}" = stop ]; then
    if [ -d "$prefix" ]; then wineserver -k 2>/dev/null || true; fi
    exit 0
fi
if [ ! -f "$2" ] && [ ! -f "$3" ]; then
    echo "skipped: nothing to run under Wine: no $2 and no $3 (tools/build_windows.sh builds them)"
    exit 77
fi
if [ -d "$prefix" ]; then wineserver -k 2>/dev/null || true; fi
rm -rf "$prefix"
# Without a display Wine asks nobody anything (no Mono, no Gecko to install).
env -u DISPLAY WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" wineboot -i >"$prefix.log" 2>&1 ||
    { cat "$prefix.log"; exit 1; }
# The registry is written when the server ends: until then the prefix is half
# made, and every program in it waits for services that never start.
wineserver -w
# A server kept up between the games (with none of this script's output open,
# or ctest would wait for it).
wineserver -p </dev/null >/dev/null 2>&1
