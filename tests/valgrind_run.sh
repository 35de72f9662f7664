#!/usr/bin/env bash
# The real binary under valgrind's memcheck, in a window on an Xvfb of its
# own. Once the title reads back from the window (start-up is over, the font
# is loaded and frames are being drawn), Escape is pressed and released, and
# the game ends through its own exit path. Any memcheck error, any other
# ending, or a step that does not come in time fails the test, and the
# memcheck log is shown whenever it fails.
#   valgrind_run.sh GAME_BINARY BUILD_FOLDER READ_SCREEN MEMCHECK_COMMAND...
set -uo pipefail
binary=$1
folder=$2
read_screen=$3
shift 3
. "$(dirname "$0")/../tools/poll.sh"
. "$(dirname "$0")/../tools/x_display.sh"
work=$(mktemp -d)
xvfb_pid=
game_pid=

cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "valgrind run: $*" >&2
    if [ -s "$work/memcheck.log" ]; then
        echo "--- memcheck log:" >&2
        cat "$work/memcheck.log" >&2
    fi
    exit 1
}

game_running() { kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its title was shown"; }

# The window's id, once the game has mapped it.
find_window() {
    game_running
    window=$(DISPLAY=$display xdotool search --name '^Plumvelderquisbanoth$' 2>/dev/null | head -1)
    [ -n "$window" ]
}

# Whether the window shows the game's title in its top row.
title_shown() {
    game_running
    DISPLAY=$display xwd -silent -nobdrs -id "$window" 2>/dev/null |
        /usr/bin/convert xwd:- -depth 8 "rgb:$work/window.rgb" 2>/dev/null || return 1
    [ "$("$read_screen" "$folder/bigfont.bmp" "$work/window.rgb" 640 480 0 2 20 2>/dev/null)" = Plumvelderquisbanoth ]
}

game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

xvfb_log=$work/xvfb.log
start_xvfb 640x480x24 || fail "Xvfb did not start: $(cat "$xvfb_log")"
display=$xvfb_display

cd "$folder"
DISPLAY=$display SDL_VIDEODRIVER=x11 "$@" --log-file="$work/memcheck.log" "$binary" &
game_pid=$!
wait_for "the game's window" 120 find_window
# With no window manager a classic SDL 1.2 window gets keys only while it has the focus or the pointer.
DISPLAY=$display xdotool windowfocus --sync "$window" mousemove --window "$window" 320 240 ||
    fail "could not focus the game's window"
wait_for "the title on the screen" 120 title_shown
DISPLAY=$display xdotool key Escape || fail "could not press Escape"
wait_for "the game to quit after Escape" 120 game_ended
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game under valgrind ended with status $status (99: memcheck found errors)"
grep -h "ERROR SUMMARY" "$work/memcheck.log"
echo "the game showed its title under memcheck and quit cleanly on Escape"
