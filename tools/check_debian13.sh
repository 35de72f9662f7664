#!/usr/bin/env bash
# Plays and tests the game on Debian 13 (trixie), where SDL 1.2 is the
# compatibility layer over SDL2, as a new user of that release would: in a
# minimal Debian 13 root made by debootstrap (kept in a cache folder, so that
# the next run downloads nothing it has), a fresh clone of this checkout's
# committed HEAD runs ./play.sh, whose window must show the title and quit on
# Escape, and then ./test.sh, whose last line ends this script's output.
#   tools/check_debian13.sh
# PLUM_DEBIAN13_CACHE names the cache folder (default /var/cache/plum-debian13);
# CI=true is passed on, so that the builds inside treat warnings as errors.
# It needs root (debootstrap, chroot, mounts); it changes nothing outside the
# cache folder but the host packages it needs (debootstrap and the X tools).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
. tools/poll.sh
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "tools/check_debian13.sh needs root (debootstrap, chroot, mount)" >&2; exit 1; }
    exec sudo --preserve-env=CI,PLUM_DEBIAN13_CACHE "$0" "$@"
fi
source_tree=$PWD
cache=$(realpath -m "${PLUM_DEBIAN13_CACHE:-/var/cache/plum-debian13}")
root=$cache/root
mirror=http://deb.debian.org/debian
# Inside the root the clone lies under /root, a folder only root may enter, as
# many home folders are: the tests must not depend on others reading the checkout.
clone=/root/plumvelderquisbanoth
# Xvfb, xdotool and xwd run on this host; the window lives in the root's game.
require_packages debootstrap xvfb xdotool x11-apps imagemagick

mounted=()
xvfb_pid=
game_pid=
work=$(mktemp -d)

# Stops whatever still runs inside the root (the game, a test), which would keep its mounts busy.
stop_processes_in_root() {
    local process
    for process in /proc/[0-9]*; do
        [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] && kill -KILL "${process#/proc/}" 2>/dev/null
    done
    return 0
}

# Unmounts what this run mounted, newest first, and stops its processes.
cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    stop_processes_in_root
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount --lazy "${mounted[i]}" ||
            echo "could not unmount ${mounted[i]}" >&2
    done
    rm -rf "$work"
}
trap cleanup EXIT
# Interrupted, it still stops what it started and unmounts.
trap 'exit 130' INT TERM HUP

fail() {
    echo "check_debian13: $*" >&2
    exit 1
}

# Makes the root unless the cache holds a finished one; a partial one is made afresh.
make_root() {
    [ -x "$root/usr/bin/apt-get" ] && [ -e "$root/.made" ] && return 0
    echo "== making a Debian 13 root in $root (a few minutes)"
    mkdir -p "$cache"
    rm -rf "$root.partial"
    debootstrap --variant=minbase --include=ca-certificates,git,sudo trixie "$root.partial" "$mirror" \
        >"$cache/debootstrap.log" 2>&1 || { tail -20 "$cache/debootstrap.log" >&2; fail "debootstrap failed"; }
    touch "$root.partial/.made"
    rm -rf "$root"
    mv "$root.partial" "$root"
}

# Bind-mounts host folder $1 at the same place in the root.
bind() {
    mkdir -p "$root$1"
    mount --bind "$1" "$root$1"
    mounted+=("$root$1")
}

# What the root's programs need of the host: its kernel's file systems, its
# devices (Chromium wants /dev/shm), the X sockets, its name server and the
# extra certificates this host trusts, so that apt and npm reach their
# registries from inside as they do outside.
enter_root() {
    local folder
    # The X sockets' folder is mounted before any Xvfb of this run makes it.
    [ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
    for folder in /proc /sys /dev /dev/pts /dev/shm /tmp/.X11-unix; do
        if [ -d "$folder" ]; then bind "$folder"; fi
    done
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mkdir -p "$root/usr/local/share/ca-certificates"
    if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
        cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    fi
    in_root update-ca-certificates >/dev/null 2>&1 || fail "update-ca-certificates failed in the root"
}

# Runs a command in the root as its root user, with a plain environment.
in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 TERM="${TERM:-dumb}" ${DISPLAY:+DISPLAY=$DISPLAY} CI="${CI:-}" "$@"
}

# A fresh clone of the committed HEAD of this checkout (the uncommitted changes stay out).
clone_tree() {
    rm -rf "$root$clone"
    git init --quiet "$root$clone"
    git -C "$root$clone" fetch --quiet "$source_tree" HEAD
    git -C "$root$clone" checkout --quiet --detach FETCH_HEAD
    echo "== cloned $(git -C "$root$clone" log -1 --format='%h %s') into $root$clone"
}

game_running() {
    kill -0 "$game_pid" 2>/dev/null && return 0
    tail -40 "$work/play.log" >&2
    fail "./play.sh ended before its window showed"
}

# The game's window, once mapped and drawn on: its picture is kept for the title check.
window_drawn() {
    game_running
    window=$(DISPLAY=$display xdotool search --name '^Plumvelderquisbanoth$' 2>/dev/null | head -1)
    [ -n "$window" ] || return 1
    DISPLAY=$display xwd -silent -nobdrs -id "$window" 2>/dev/null |
        /usr/bin/convert xwd:- -depth 8 "rgb:$work/window.rgb" 2>/dev/null || return 1
    # Something besides the black background is drawn: the title screen's text.
    [ "$(tr -d '\0' <"$work/window.rgb" | head -c 1 | wc -c)" -eq 1 ]
}

game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

# ./play.sh in the root, as a new user types it, in a window on an Xvfb of this
# host: it installs what the game needs, builds, and starts the game, whose
# window must show the title and close on Escape, with status 0.
play_in_root() {
    echo "== ./play.sh (installs the build tools and SDL, builds, plays)"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for "Xvfb to start" 30 test -s "$work/display"
    display=:$(head -1 "$work/display")
    (DISPLAY=$display in_root bash -c "cd $clone && exec ./play.sh") >"$work/play.log" 2>&1 &
    game_pid=$!
    wait_for "the game's window (./play.sh installs and builds first)" 1800 window_drawn
    grep -E '^(Installing|[0-9]+ upgraded|Need to get|After this operation)' "$work/play.log" || true
    # With no window manager a classic SDL 1.2 window gets keys only while it has the focus or the pointer.
    DISPLAY=$display xdotool windowfocus --sync "$window" mousemove --window "$window" 320 240 ||
        fail "could not focus the game's window"
    cp "$work/window.rgb" "$root/tmp/play-window.rgb"
    DISPLAY=$display xdotool key Escape || fail "could not press Escape"
    wait_for "the game to quit after Escape" 60 game_ended
    local status=0
    wait "$game_pid" || status=$?
    game_pid=
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    [ "$status" -eq 0 ] || { cat "$work/play.log" >&2; fail "./play.sh ended with status $status after Escape"; }
    echo "== ./play.sh opened the game's window, which quit on Escape"
}

# The picture play.sh's window showed, read back with the reader test.sh built:
# the first row of text must be the game's title.
check_play_title() {
    local title
    title=$(in_root bash -c "cd $clone/build && tests/read_screen bigfont.bmp /tmp/play-window.rgb 640 480 0 2 20") ||
        fail "could not read the picture of play.sh's window"
    [ "$title" = Plumvelderquisbanoth ] || fail "play.sh's window showed \"$title\", not the title"
    echo "== play.sh's window showed the title: $title"
}

make_root
enter_root
echo "== Debian $(cat "$root/etc/debian_version") in $root"
clone_tree
play_in_root
echo "== ./test.sh"
status=0
# Waited for in the background, so that an interruption is acted on at once.
{ in_root bash -c "cd $clone && exec ./test.sh" 2>&1 | tee "$work/test.log"; } &
wait $! || status=$?
check_play_title
echo "== Debian 13 ($(cat "$root/etc/debian_version")), ./test.sh in the end:"
tail -1 "$work/test.log"
exit "$status"
