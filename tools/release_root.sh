# What the checks of other Debian releases share (tools/check_debian12.sh,
# check_debian13.sh, check_debian_testing.sh): a minimal root of the release
# made by debootstrap and kept in a cache folder, the host's folders mounted
# into it, a fresh clone of this checkout's committed HEAD there, ./play.sh in
# a window and ./test.sh each way asked for. However a check ends, its
# clean-up stops what it started and unmounts everything under the cache, and
# deletes no folder with anything mounted under it (tools/root_mounts.sh).
# Sourced, not run, by a release's script, which sets:
#   release        the release's name for debootstrap and apt (bookworm, trixie, testing)
#   release_title  its name for people ("Debian 13")
#   cache_variable the environment variable that names the cache folder
#   default_cache  the cache folder otherwise
#   check_name     the script's name in its messages
#   contributor    (may be empty) a user made in the root, with sudo and no
#                  password, who runs ./play.sh and ./test.sh (otherwise root does)
# and may define the release's own steps, which do nothing unless it does:
#   release_root_made ROOT          the new root adjusted before it is first used
#   release_test_packages           more packages for prepare to install
#   release_tests ROOT CLONE WORK   more tests after ./test.sh; summary lines into `summaries`
# Where PLUM_RESULTS_FOLDER names a folder (CI's), the tests' results are copied there out of the root.
# and then calls check_release with the script's arguments, from the checkout's top folder.

. tools/setup.sh
. tools/poll.sh
. tools/x_display.sh
. tools/root_mounts.sh

# Where the roots' packages come from.
debian_mirror=http://deb.debian.org/debian

release_root_made() { :; }
release_test_packages() { :; }
release_tests() { :; }

# What the clean-up undoes, whichever stage the check stopped at: the cache,
# the run's scratch folder, and the X servers it started (ended by TERM, so that they take their sockets).
cache=
work=
xvfb_pids=()

# Stops what this run started and unmounts everything under the cache. It
# runs to the end whatever fails on the way, and a second interruption does not cut it short.
cleanup() {
    set +e
    trap '' INT TERM HUP
    local job pid
    for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null; done
    # The rest (debootstrap, which ignores an interrupt, and the pipelines of
    # play.sh and test.sh), so that waiting ends; then what those started in the root.
    for job in $(jobs -p); do
        [[ " ${xvfb_pids[*]} " == *" $job "* ]] || kill -KILL "$job" 2>/dev/null
    done
    stop_processes_in "$cache"
    wait 2>/dev/null
    unmount_all_under "$cache"
    remove_folder "$work" "$check_name"
    if [ -n "$(mounts_under "$cache")" ]; then
        echo "$check_name: still mounted under $cache:" $(mounts_under "$cache") >&2
        exit 1
    fi
}

fail() {
    echo "$check_name: $*" >&2
    exit 1
}

# ---- The root

# Makes root $1 unless it holds a finished one; a partial one is made afresh.
make_root() {
    local root=$1
    [ -x "$root/usr/bin/apt-get" ] && [ -e "$root/.made" ] && return 0
    echo "== making a $release_title root in $root (a few minutes)"
    mkdir -p "$(dirname "$root")"
    remove_folder "$root.partial" "$check_name" || fail "could not delete the partial root"
    # Waited for in the background, so that an interruption is acted on at once.
    debootstrap --variant=minbase --include=ca-certificates,git,sudo "$release" "$root.partial" "$debian_mirror" \
        >"$(dirname "$root")/debootstrap.log" 2>&1 &
    wait $! || { tail -20 "$(dirname "$root")/debootstrap.log" >&2; fail "debootstrap failed"; }
    release_root_made "$root.partial"
    touch "$root.partial/.made"
    remove_folder "$root" "$check_name" || fail "could not delete the unfinished root"
    mv "$root.partial" "$root"
}

# What root $1's programs need of the host: its kernel's file systems, its
# devices (Chromium wants /dev/shm), the X sockets, its name server and the
# extra certificates this host trusts, so that apt and npm reach their registries.
enter_root() {
    local root=$1 folder
    # The X sockets' folder is mounted before any Xvfb of this run makes it.
    [ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
    for folder in /proc /sys /dev /dev/pts /dev/shm /tmp/.X11-unix; do
        [ -d "$folder" ] || continue
        mkdir -p "$root$folder"
        mount --bind "$folder" "$root$folder"
    done
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mkdir -p "$root/usr/local/share/ca-certificates"
    if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
        cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    fi
    in_root "$root" update-ca-certificates >/dev/null 2>&1 || fail "update-ca-certificates failed in the root"
}

# Runs a command in root $1 as its root user, with a plain environment.
in_root() {
    local root=$1
    shift
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 TERM="${TERM:-dumb}" ${DISPLAY:+DISPLAY=$DISPLAY} CI="${CI:-}" "$@"
}

# Runs a command in root $1 as user $2, with a plain environment, as after a login.
as_user() {
    local root=$1 user=$2
    shift 2
    chroot "$root" /usr/sbin/runuser -u "$user" -- /usr/bin/env -i HOME="/home/$user" \
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 TERM="${TERM:-dumb}" ${DISPLAY:+DISPLAY=$DISPLAY} \
        CI="${CI:-}" "$@"
}

# User $2 in root $1: an ordinary user, in a home only they may enter, who may use sudo without a password.
add_contributor() {
    local root=$1 user=$2
    in_root "$root" id -u "$user" >/dev/null 2>&1 || in_root "$root" useradd --create-home --shell /bin/bash "$user" ||
        fail "could not make the user $user in the root"
    chmod 0700 "$root/home/$user"
    echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/plum-contributor"
    chmod 0440 "$root/etc/sudoers.d/plum-contributor"
    # sudo looks up the machine's name, which an installed Debian's /etc/hosts has.
    grep -qw "$(hostname)" "$root/etc/hosts" 2>/dev/null || echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"
}

# ---- The clone, and the scripts run in it

# A fresh clone of checkout $1's committed HEAD (the uncommitted changes stay
# out) at $3 in root $2, handed to user $4 if one is named.
clone_tree() {
    local source=$1 root=$2 clone=$3 owner=$4
    remove_folder "$root$clone" "$check_name" || fail "could not delete the last run's clone"
    git init --quiet "$root$clone"
    git -C "$root$clone" fetch --quiet "$source" HEAD
    git -C "$root$clone" checkout --quiet --detach FETCH_HEAD
    echo "== cloned $(git -C "$root$clone" log -1 --format='%h %s') into $root$clone"
    [ -z "$owner" ] || in_root "$root" chown -R "$owner:" "$clone"
}

# Runs command line $3 in clone $2 of root $1: as the contributor where the
# release names one, who says yes to the tests that install the game system-wide; else as root.
in_clone() {
    if [ -n "$contributor" ]; then
        as_user "$1" "$contributor" bash -c "cd $2 && PLUM_SYSTEM_TESTS=1 exec $3"
    else
        in_root "$1" bash -c "cd $2 && exec $3"
    fi
}

# Starts an Xvfb of this host of size $1 for the root's programs, which the
# clean-up ends; its display in xvfb_display, its pid in xvfb_pid, its log $2.
start_host_display() {
    xvfb_log=$2
    start_xvfb "$1" || fail "Xvfb did not start"
    xvfb_pids+=("$xvfb_pid")
}

# Ends the Xvfb of pid $1, and waits for it.
stop_host_display() {
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null || true
}

# Whether the game of pid $1 runs; fails, with the end of log $2, if not.
game_running() {
    kill -0 "$1" 2>/dev/null && return 0
    tail -40 "$2" >&2
    fail "./play.sh ended before its window showed"
}

# Whether the game's window on display $3 is mapped and drawn on, its id then
# in `window` and its picture in file $4 (the game of pid $1, logging to $2).
window_drawn() {
    game_running "$1" "$2"
    window=$(DISPLAY=$3 xdotool search --name '^Plumvelderquisbanoth$' 2>/dev/null | head -1)
    [ -n "$window" ] || return 1
    DISPLAY=$3 xwd -silent -nobdrs -id "$window" 2>/dev/null | /usr/bin/convert xwd:- -depth 8 "rgb:$4" 2>/dev/null ||
        return 1
    # Something besides the black background is drawn: the title screen's text.
    [ "$(tr -d '\0' <"$4" | head -c 1 | wc -c)" -eq 1 ]
}

game_ended() { ! kill -0 "$1" 2>/dev/null; }

# ./play.sh in clone $2 of root $1, as a new user types it, in a window on an
# Xvfb of this host: it installs what the game needs, builds, and starts the
# game, whose window must show something and close on Escape, with status 0.
# The window's picture goes to the root's /tmp/play-window.rgb, for check_play_title.
play_in_root() {
    local root=$1 clone=$2 log=$work/play.log picture=$work/window.rgb game status=0
    echo "== ./play.sh (installs the build tools and SDL, builds, plays)"
    start_host_display 1024x768x24 "$work/xvfb.log"
    local display=$xvfb_display display_pid=$xvfb_pid
    (DISPLAY=$display in_clone "$root" "$clone" ./play.sh) >"$log" 2>&1 &
    game=$!
    wait_for "the game's window (./play.sh installs and builds first)" 1800 window_drawn "$game" "$log" "$display" "$picture"
    grep -E '^(Installing|[0-9]+ upgraded|Need to get|After this operation)' "$log" || true
    # With no window manager a classic SDL 1.2 window gets keys only while it has the focus or the pointer.
    DISPLAY=$display xdotool windowfocus --sync "$window" mousemove --window "$window" 320 240 ||
        fail "could not focus the game's window"
    cp "$picture" "$root/tmp/play-window.rgb"
    DISPLAY=$display xdotool key Escape || fail "could not press Escape"
    wait_for "the game to quit after Escape" 60 game_ended "$game"
    wait "$game" || status=$?
    stop_host_display "$display_pid"
    [ "$status" -eq 0 ] || { cat "$log" >&2; fail "./play.sh ended with status $status after Escape"; }
    echo "== ./play.sh opened the game's window, which quit on Escape"
}

# The picture play.sh's window showed, read back with the reader test.sh built
# in clone $2 of root $1: the first row of text must be the game's title.
check_play_title() {
    local title
    title=$(in_root "$1" bash -c "cd $2/build && tests/read_screen bigfont.bmp /tmp/play-window.rgb 640 480 0 2 20") ||
        fail "could not read the picture of play.sh's window"
    [ "$title" = Plumvelderquisbanoth ] || fail "play.sh's window showed \"$title\", not the title"
    echo "== play.sh's window showed the title: $title"
}

# Copies the results files $@ (CTest's JUnit files) to PLUM_RESULTS_FOLDER, if it names a folder.
keep_results() {
    [ -n "${PLUM_RESULTS_FOLDER:-}" ] || return 0
    local results
    mkdir -p "$PLUM_RESULTS_FOLDER"
    for results in "$@"; do
        [ ! -f "$results" ] || cp "$results" "$(mktemp "$PLUM_RESULTS_FOLDER/$check_name-XXXXXX.xml")"
    done
}

# ./test.sh in clone $2 of root $1 the way $3 names, its output in the run's
# test-WAY.log: desktop (DISPLAY set, a session bus) or headless (neither).
# Its summary line joins `summaries`.
test_in_root() {
    local root=$1 clone=$2 way=$3 status=0 started_s=$SECONDS log=$work/test-$3.log
    if [ "$way" = desktop ]; then
        echo "== ./test.sh as from a desktop: DISPLAY set, in a D-Bus session (dbus-run-session)"
        # A desktop has a session bus; a minimal root has no D-Bus until test.sh installs what brings it.
        [ -x "$root/usr/bin/dbus-run-session" ] || in_root "$root" apt-get -q -y install dbus-daemon >/dev/null ||
            fail "could not install dbus-daemon in the root"
        start_host_display 1920x1080x24 "$work/desktop-xvfb.log"
        local desktop_pid=$xvfb_pid
        # Waited for in the background, so that an interruption is acted on at once.
        { DISPLAY=$xvfb_display in_clone "$root" "$clone" "dbus-run-session -- ./test.sh" 2>&1 | tee "$log"; } &
        wait $! || status=$?
        stop_host_display "$desktop_pid"
    else
        echo "== ./test.sh headless, as CI runs it: no DISPLAY, no session bus"
        { DISPLAY='' in_clone "$root" "$clone" ./test.sh 2>&1 | tee "$log"; } &
        wait $! || status=$?
    fi
    summaries+=("$way ($(((SECONDS - started_s + 30) / 60)) min): $(tail -1 "$log")")
    keep_results "$root$clone"/build*/Testing/suite-results.xml
    return "$status"
}

# ---- The check

# Makes root $1, if its cache holds none, and installs into it what ./test.sh
# will install there, as clone $2's tools/setup.sh lists it, and the
# release's own: mostly downloading, which can go on beside other work. The
# build tools and SDL are left for ./play.sh to install, as for a new user.
prepare_root() {
    local root=$1 clone=$2
    in_root "$root" bash -c "cd $clone && . tools/setup.sh && require_packages \$(test_packages) $(release_test_packages)" \
        >"$work/prepare.log" 2>&1 || { tail -20 "$work/prepare.log" >&2; fail "could not install the test packages in the root"; }
    echo "== $release_title's root in $root holds what ./test.sh installs"
}

# The ways to run ./test.sh that the arguments name (desktop, headless; both,
# desktop first, if none), or prepare alone; exits, saying how, on any other.
ways_asked() {
    local way
    [ $# -gt 0 ] || set -- desktop headless
    for way in "$@"; do
        case $way in
        desktop | headless) ;;
        prepare) [ $# -eq 1 ] || { echo "usage: $check_name prepare" >&2; exit 2; } ;;
        *) echo "usage: $check_name [desktop] [headless] | prepare" >&2; exit 2 ;;
        esac
    done
    echo "$@"
}

# ./play.sh, then ./test.sh each way of $3..., then the release's own tests, in clone $2 of root $1.
play_and_test() {
    local root=$1 clone=$2 way status=0
    shift 2
    play_in_root "$root" "$clone"
    summaries=()
    for way in "$@"; do
        test_in_root "$root" "$clone" "$way" || status=1
    done
    release_tests "$root" "$clone" "$work" || status=1
    check_play_title "$root" "$clone"
    echo "== $release_title ($(cat "$root/etc/debian_version")), ./test.sh in the end:"
    printf '%s\n' "${summaries[@]}"
    return "$status"
}

# The whole check, as the arguments ask (see ways_asked).
check_release() {
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 || { echo "$check_name needs root (debootstrap, chroot, mount)" >&2; exit 1; }
        exec sudo --preserve-env="CI,PLUM_RESULTS_FOLDER,$cache_variable" "$0" "$@"
    fi
    local ways
    ways=$(ways_asked "$@") || exit $?
    cache=$(realpath -m "${!cache_variable:-$default_cache}")
    local root=$cache/root
    # The clone lies in the home of whoever runs the scripts there, a folder
    # only they may enter: the tests must not depend on others reading the checkout.
    local clone=/root/plumvelderquisbanoth
    [ -z "$contributor" ] || clone=/home/$contributor/plumvelderquisbanoth
    # Xvfb, xdotool and xwd run on this host; the window lives in the root's game.
    require_packages debootstrap xvfb xdotool x11-apps imagemagick
    work=$(mktemp -d)
    trap cleanup EXIT
    # Interrupted, it still stops what it started and unmounts.
    trap 'exit 130' INT TERM HUP
    make_root "$root"
    enter_root "$root"
    [ -z "$contributor" ] || add_contributor "$root" "$contributor"
    [ "$ways" = prepare ] ||
        echo "== $release_title ($(cat "$root/etc/debian_version")) in $root${contributor:+, as the user $contributor (sudo without a password)}"
    clone_tree "$PWD" "$root" "$clone" "$contributor"
    if [ "$ways" = prepare ]; then
        prepare_root "$root" "$clone"
        return
    fi
    # shellcheck disable=SC2086 # the ways, a word each
    play_and_test "$root" "$clone" $ways
}
