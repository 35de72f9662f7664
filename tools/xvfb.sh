#!/bin/sh
# An Xvfb for a program of another language (the C++ and the browser tests),
# started as the scripts start theirs (x_display.sh's start_xvfb):
#   tools/xvfb.sh WIDTHxHEIGHTxDEPTH [XVFB_OPTION...]
# prints the display (":N") once the server takes clients, and runs until it
# is told to stop (TERM, INT or HUP), which stops the server and waits for it.
. "$(dirname "$0")/x_display.sh"
start_xvfb "$@" || exit 1
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid"; exit 0' TERM INT HUP
echo "$xvfb_display"
wait "$xvfb_pid"
