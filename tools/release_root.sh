# What the checks of other Debian releases share (tools/check_debian13.sh,
# tools/check_debian_testing.sh): a minimal root of the release made by
# debootstrap and kept in a cache folder, the host's folders mounted into it,
# a fresh clone of this checkout's committed HEAD there, ./play.sh in a window
# and ./test.sh each way asked for; and a clean-up that, however the check
# ends, stops what it started and unmounts everything under the cache, and
# deletes no folder with anything mounted under it, which would delete the
# host's own files (its device nodes, its X sockets).
# Sourced, not run, by a script that has set:
#   release        the release's name for debootstrap and apt (trixie, testing)
#   release_title  its name for people ("Debian 13")
#   cache_variable the environment variable that names the cache folder
#   default_cache  the cache folder otherwise
#   check_name     the script's name in its messages
# and may set:
#   windows_scaling_tests  yes where the release's Wine plays the Windows
#                  build at Windows's display scaling after ./test.sh (Debian 13)
#   release_updates 1: the release's updates and security suites too, as an installed system has them
#   contributor    a user made in the root, with sudo and no password, who
#                  runs ./play.sh and ./test.sh there (otherwise root does)
# and then calls check_release with the script's arguments, from the
# checkout's top folder.

. tools/setup.sh
. tools/poll.sh
. tools/x_display.sh

# Kills whatever runs inside a root under the cache now (the game, a test,
# debootstrap's own programs), which would keep its mounts busy; fails if
# there was nothing to kill.
kill_processes_in_root() {
    local process found=1
    for process in /proc/[0-9]*; do
        case $(readlink "$process/root" 2>/dev/null) in
        "$cache"/*) kill -KILL "${process#/proc/}" 2>/dev/null && found=0 ;;
        esac
    done
    return $found
}

# Stops everything inside the root, including what enters it a moment later:
# a chroot started just before is not yet inside, and its parent, killed,
# can no longer be asked for it. Done once two looks in a row, 0.1 s apart,
# find nothing there (for at most 10 s).
stop_processes_in_root() {
    local quiet=0 looks=0
    while [ "$quiet" -lt 2 ] && [ "$looks" -lt 100 ]; do
        if kill_processes_in_root; then quiet=0; else quiet=$((quiet + 1)); fi
        looks=$((looks + 1))
        sleep 0.1
    done
}

# The mount points at folder $1 or under it, the deepest first.
mounts_under() {
    findmnt -rn -o TARGET | awk -v top="$1" '$0 == top || index($0, top "/") == 1' | sort -r
}

# Unmounts everything mounted at folder $1 or under it, the deepest first:
# what this run mounted, and whatever an earlier run that was killed left.
unmount_all_under() {
    local point
    for point in $(mounts_under "$1"); do
        umount "$point" 2>/dev/null || umount --lazy "$point" || echo "could not unmount $point" >&2
    done
}

# Deletes folder $1, refusing while anything is mounted under it: through a
# bind mount, deleting it would delete the host's own files.
remove_folder() {
    local mounts
    mounts=$(mounts_under "$(realpath -m "$1")")
    if [ -n "$mounts" ]; then
        echo "$check_name: not deleting $1, which has these mounted under it:" $mounts >&2
        return 1
    fi
    rm -rf --one-file-system "$1"
}

# Stops what this run started and unmounts everything under the cache. It
# runs to the end whatever fails on the way (a process already gone, a busy
# mount), and a second interruption does not cut it short.
cleanup() {
    set +e
    trap '' INT TERM HUP
    local job
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
    [ -z "$desktop_pid" ] || kill "$desktop_pid" 2>/dev/null
    # The rest of what this run started (debootstrap, which ignores an
    # interrupt, and the pipelines of play.sh and test.sh), so that waiting
    # for it ends; the Xvfbs end on their own, taking their sockets with them.
    # Then what those had started in the root.
    for job in $(jobs -p); do
        [ "$job" = "$xvfb_pid" ] || [ "$job" = "$desktop_pid" ] || kill -KILL "$job" 2>/dev/null
    done
    stop_processes_in_root
    wait 2>/dev/null
    unmount_all_under "$cache"
    remove_folder "$work"
    if [ -n "$(mounts_under "$cache")" ]; then
        echo "$check_name: still mounted under $cache:" $(mounts_under "$cache") >&2
        exit 1
    fi
}

fail() {
    echo "$check_name: $*" >&2
    exit 1
}

# Makes the root unless the cache holds a finished one; a partial one is made afresh.
make_root() {
    [ -x "$root/usr/bin/apt-get" ] && [ -e "$root/.made" ] && return 0
    echo "== making a $release_title root in $root (a few minutes)"
    mkdir -p "$cache"
    remove_folder "$root.partial" || fail "could not delete the partial root"
    # Waited for in the background, so that an interruption is acted on at once.
    debootstrap --variant=minbase --include=ca-certificates,git,sudo "$release" "$root.partial" "$mirror" \
        >"$cache/debootstrap.log" 2>&1 &
    wait $! || { tail -20 "$cache/debootstrap.log" >&2; fail "debootstrap failed"; }
    # The archive's lists for a release still in the making are signed for a
    # week at a time, and a mirror may serve them past that: apt in this root,
    # and only here, takes them as they are.
    if [ "$release" = testing ]; then
        echo 'Acquire::Check-Valid-Until "false";' >"$root.partial/etc/apt/apt.conf.d/99plum-lists-past-their-date"
    fi
    if [ "${release_updates:-}" = 1 ]; then
        printf 'deb %s %s-updates main\ndeb %s-security %s-security main\n' "$mirror" "$release" "$mirror" "$release" \
            >"$root.partial/etc/apt/sources.list.d/plum-release-updates.list"
    fi
    touch "$root.partial/.made"
    remove_folder "$root" || fail "could not delete the unfinished root"
    mv "$root.partial" "$root"
}

# Bind-mounts host folder $1 at the same place in the root.
bind() {
    mkdir -p "$root$1"
    mount --bind "$1" "$root$1"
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

# Runs a command in the root as the contributor, with a plain environment, as after a login.
as_contributor() {
    chroot "$root" /usr/sbin/runuser -u "$contributor" -- /usr/bin/env -i HOME="/home/$contributor" \
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 TERM="${TERM:-dumb}" ${DISPLAY:+DISPLAY=$DISPLAY} \
        CI="${CI:-}" "$@"
}

# Runs command line $1 in the clone: as the contributor where the check has
# one, who says yes to the tests that install the game system-wide; else as root.
in_clone() {
    if [ -n "$contributor" ]; then
        as_contributor bash -c "cd $clone && PLUM_SYSTEM_TESTS=1 exec $1"
    else
        in_root bash -c "cd $clone && exec $1"
    fi
}

# The contributor, if the check names one: an ordinary user of the root, in
# a home of their own that only they may enter, who may use sudo without a password.
add_contributor() {
    [ -n "$contributor" ] || return 0
    in_root id -u "$contributor" >/dev/null 2>&1 || in_root useradd --create-home --shell /bin/bash "$contributor" ||
        fail "could not make the user $contributor in the root"
    chmod 0700 "$root/home/$contributor"
    echo "$contributor ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/plum-contributor"
    chmod 0440 "$root/etc/sudoers.d/plum-contributor"
    # sudo looks up the machine's name, which an installed Debian's /etc/hosts has.
    grep -qw "$(hostname)" "$root/etc/hosts" 2>/dev/null || echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"
}

# A fresh clone of the committed HEAD of this checkout (the uncommitted changes stay out).
clone_tree() {
    remove_folder "$root$clone" || fail "could not delete the last run's clone"
    git init --quiet "$root$clone"
    git -C "$root$clone" fetch --quiet "$source_tree" HEAD
    git -C "$root$clone" checkout --quiet --detach FETCH_HEAD
    echo "== cloned $(git -C "$root$clone" log -1 --format='%h %s') into $root$clone"
    [ -z "$contributor" ] || in_root chown -R "$contributor:" "$clone"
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
    xvfb_log=$work/xvfb.log
    start_xvfb 1024x768x24 || fail "Xvfb did not start"
    display=$xvfb_display
    (DISPLAY=$display in_clone ./play.sh) >"$work/play.log" 2>&1 &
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

# A desktop's X server for ./test.sh, an Xvfb of this host at a desktop's size; its display in desktop_display.
start_desktop_display() {
    xvfb_log=$work/desktop-xvfb.log
    start_xvfb 1920x1080x24 || fail "the desktop's Xvfb did not start"
    desktop_pid=$xvfb_pid
    desktop_display=$xvfb_display
    xvfb_pid=
}

stop_desktop_display() {
    kill "$desktop_pid" 2>/dev/null
    wait "$desktop_pid" 2>/dev/null || true
    desktop_pid=
}

# ./test.sh in the clone the way $1 names, its output in $work/test-$1.log:
# desktop (DISPLAY set, a session bus) or headless (neither).
test_in_root() {
    local way=$1 status=0 started_s=$SECONDS
    if [ "$way" = desktop ]; then
        echo "== ./test.sh as from a desktop: DISPLAY set, in a D-Bus session (dbus-run-session)"
        # A desktop has a session bus; a minimal root has no D-Bus until test.sh installs what brings it.
        [ -x "$root/usr/bin/dbus-run-session" ] || in_root apt-get -q -y install dbus-daemon >/dev/null ||
            fail "could not install dbus-daemon in the root"
        start_desktop_display
        # Waited for in the background, so that an interruption is acted on at once.
        { DISPLAY=$desktop_display in_clone "dbus-run-session -- ./test.sh" 2>&1 |
            tee "$work/test-$way.log"; } &
    else
        echo "== ./test.sh headless, as CI runs it: no DISPLAY, no session bus"
        { DISPLAY='' in_clone ./test.sh 2>&1 | tee "$work/test-$way.log"; } &
    fi
    wait $! || status=$?
    [ "$way" = desktop ] && stop_desktop_display
    summaries+=("$way ($(((SECONDS - started_s + 30) / 60)) min): $(tail -1 "$work/test-$way.log")")
    return "$status"
}

# The Windows zip that tools/build_windows.sh made on this host, and the rules
# tests built for Windows beside it, which the build's configure asks for.
windows_build=(build-windows/plumvelderquisbanoth-*-windows-x86_64.zip build-windows-tests/tests/plum_rules_tests.exe)
# What the root needs to play it under its own Wine.
windows_scaling_packages=(wine wine64 twm unzip icoutils)

# The host's Windows build played under the root's Wine at Windows's display
# scaling (ctest's label windows-scaling), in the clone that ./test.sh built:
# Debian 12's Wine does not stretch programs unaware of display scaling, as
# Windows does, so there the tests can't tell the manifest's work. Without a
# Windows build on the host it says so, and fails under CI=true.
test_windows_scaling_in_root() {
    local file status=0 started_s=$SECONDS
    for file in "${windows_build[@]}"; do
        if [ ! -f "$file" ]; then
            [ "${CI:-}" != true ] || fail "no $file: PLUM_WINDOWS_TESTS=1 tools/build_windows.sh makes it"
            echo "== no $file here to play under $release_title's Wine (PLUM_WINDOWS_TESTS=1 tools/build_windows.sh makes it)"
            return 0
        fi
        mkdir -p "$root$clone/$(dirname "$file")"
        cp "$file" "$root$clone/$file"
    done
    echo "== the Windows build at Windows's display scaling, under $release_title's Wine"
    in_root apt-get -q -y install "${windows_scaling_packages[@]}" >"$work/wine-install.log" 2>&1 ||
        { tail -20 "$work/wine-install.log" >&2; fail "could not install Wine in the root"; }
    # Waited for in the background, so that an interruption is acted on at once.
    { in_root bash -c "cd $clone && cmake -S . -B build >/dev/null && cmake --build build -j \$(nproc) --target plum_wine_scaling_tests >/dev/null &&
        ctest --test-dir build -L windows-scaling --no-tests=error --output-on-failure" 2>&1 | tee "$work/windows-scaling.log"; } &
    wait $! || status=$?
    # Counted as ./test.sh counts, for CI's total.
    local counted
    counted=$(awk '/^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$/ {
        printf "%d passed, %d failed, 0 skipped\n", $NF - $4, $4 }' "$work/windows-scaling.log")
    echo "${counted:=the tests did not run}"
    summaries+=("the Windows build at display scaling ($(((SECONDS - started_s + 30) / 60)) min): $counted")
    return "$status"
}

# Makes the root, if the cache holds none, and installs into it what
# ./test.sh will install there, as the tree's own tools/setup.sh lists it:
# mostly downloading, which can go on beside other work (CI does so). The
# build tools and SDL are left for ./play.sh to install, as for a new user.
prepare_root() {
    make_root
    enter_root
    add_contributor
    clone_tree
    local also=()
    [ "${windows_scaling_tests:-}" != yes ] || also=("${windows_scaling_packages[@]}")
    in_root bash -c "cd $clone && . tools/setup.sh && require_packages \$(test_packages) ${also[*]}" >"$work/prepare.log" 2>&1 ||
        { tail -20 "$work/prepare.log" >&2; fail "could not install the test packages in the root"; }
    echo "== $release_title's root in $root holds what ./test.sh installs"
}

# The whole check, the ways to run ./test.sh named in the arguments (desktop,
# headless; both, desktop first, if none), or only the root made ready (prepare).
check_release() {
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 || { echo "$check_name needs root (debootstrap, chroot, mount)" >&2; exit 1; }
        exec sudo --preserve-env="CI,$cache_variable" "$0" "$@"
    fi
    ways=("$@")
    [ ${#ways[@]} -gt 0 ] || ways=(desktop headless)
    local way
    for way in "${ways[@]}"; do
        case $way in
        desktop | headless) ;;
        prepare) [ ${#ways[@]} -eq 1 ] || { echo "usage: $check_name prepare" >&2; exit 2; } ;;
        *) echo "usage: $check_name [desktop] [headless] | prepare" >&2; exit 2 ;;
        esac
    done
    source_tree=$PWD
    cache=$(realpath -m "${!cache_variable:-$default_cache}")
    root=$cache/root
    mirror=http://deb.debian.org/debian
    # Inside the root the clone lies in the home of whoever runs the scripts
    # there, a folder only they may enter, as many home folders are: the tests
    # must not depend on others reading the checkout.
    contributor=${contributor:-}
    clone=/root/plumvelderquisbanoth
    [ -z "$contributor" ] || clone=/home/$contributor/plumvelderquisbanoth
    # Xvfb, xdotool and xwd run on this host; the window lives in the root's game.
    require_packages debootstrap xvfb xdotool x11-apps imagemagick
    xvfb_pid=
    game_pid=
    desktop_pid=
    work=$(mktemp -d)
    trap cleanup EXIT
    # Interrupted, it still stops what it started and unmounts.
    trap 'exit 130' INT TERM HUP

    if [ "${ways[0]}" = prepare ]; then
        prepare_root
        return
    fi
    make_root
    enter_root
    add_contributor
    echo "== $release_title ($(cat "$root/etc/debian_version")) in $root${contributor:+, as the user $contributor (sudo without a password)}"
    clone_tree
    play_in_root
    local status=0
    summaries=()
    for way in "${ways[@]}"; do
        test_in_root "$way" || status=1
    done
    if [ "${windows_scaling_tests:-}" = yes ]; then test_windows_scaling_in_root || status=1; fi
    check_play_title
    echo "== $release_title ($(cat "$root/etc/debian_version")), ./test.sh in the end:"
    printf '%s\n' "${summaries[@]}"
    return "$status"
}
