#!/usr/bin/env bash
# The Debian 13 check, stopped at each of its stages, must leave nothing
# mounted under its cache and nothing of its own running, and it must never
# delete a folder with anything mounted under it: through the bind mounts of
# the host's /dev and X sockets, that would delete the host's own files.
#   release_root_stopping_test.sh [CHECK_SCRIPT [CASE...]]
# Each case starts the real check (tools/check_debian13.sh, or CHECK_SCRIPT),
# waits for the line that begins a stage, and then stops it: with Ctrl-C (an
# interrupt to its whole process group), with a TERM to the script alone (as
# a time limit sends), or by ending ./play.sh inside the root before its
# window shows (the check's most common failure). It runs as root on the
# check's cache (PLUM_DEBIAN13_CACHE, by default /var/cache/plum-debian13),
# making the Debian 13 root there if no run has yet, and the first case makes
# a root afresh in a scratch cache, which downloads from Debian's archive.
# So it changes the system, and runs only with PLUM_DEBIAN13_CHECK_TESTS=1
# (CI sets it after the check itself has run); otherwise it skips (77).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$(realpath "${1:-$here/check_debian13.sh}")
shift $(($# > 0))
only=("$@")
. "$here/poll.sh"
. "$here/root_mounts.sh"
. "$here/../tests/support/skip.sh"
run_it="as root, in the build folder: PLUM_DEBIAN13_CHECK_TESTS=1 ctest -L debian13"
if [ "${PLUM_DEBIAN13_CHECK_TESTS:-}" != 1 ]; then
    skip_test "it runs the Debian 13 check as root and mounts the host's folders, when asked: $run_it"
fi
[ "$(id -u)" -eq 0 ] || skip_test "the Debian 13 check needs root: $run_it"
cache=$(realpath -m "${PLUM_DEBIAN13_CACHE:-/var/cache/plum-debian13}")
work=$(mktemp -d /var/tmp/plum-check-cleanup-XXXXXX)

# Whatever a failing case left mounted is unmounted here, so that the host is never left bound.
cleanup() {
    local point
    for point in $(mounts_under "$cache") $(mounts_under "$work"); do
        umount "$point" 2>/dev/null || umount --lazy "$point"
    done
    [ -n "$(mounts_under "$work")" ] || rm -rf --one-file-system "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

# Whether the check (process $1, logging to $2) has printed line $3; fails if it ended first.
printed() {
    grep -qF -- "$3" "$2" && return 0
    kill -0 "$1" 2>/dev/null && return 1
    tail -20 "$2"
    fail "the check ended before it printed \"$3\""
}

ended() { ! kill -0 "$1" 2>/dev/null; }
some_process_in() { [ -n "$(processes_in "$1")" ]; }
# Whether session $1 and root $2 have no process left, not even one killed but not yet reaped.
all_ended() { [ -z "$(ps -o pid= -s "$1")" ] && [ -z "$(processes_in "$2")" ]; }

# Stops the check, process $1 whose root is $2, as $3 says.
stop_check() {
    local pid=$1 root=$2 how=$3
    case $how in
    ctrl-c) kill -INT -- "-$pid" ;;
    term) kill -TERM "$pid" ;;
    end-play)
        wait_for "./play.sh to run in the root" 120 some_process_in "$root"
        kill -KILL $(processes_in "$root") 2>/dev/null
        ;;
    esac
}

# Nothing of the check (process $1, in cache $2) may be left: no mount under
# the cache, no process in its root or in its session, the host's devices there.
expect_nothing_left() {
    local pid=$1 case_cache=$2 left
    left=$(mounts_under "$case_cache")
    [ -z "$left" ] || fail "still mounted after the check ended:" $left
    # What the check killed may take a moment to be gone, the last of it reaped
    # by init: up to 30 s, and then what is left is named.
    local deadline=$((SECONDS + 30))
    until all_ended "$pid" "$case_cache/root" || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
    left=$(processes_in "$case_cache/root")
    [ -z "$left" ] || fail "still running in the root: $(ps -o pid=,args= -p "${left//$'\n'/,}")"
    left=$(ps -o pid=,args= -s "$pid")
    [ -z "$left" ] || fail "still running from the check: $left"
    [ -c /dev/null ] && [ -d /dev/pts ] || fail "the host's /dev lost its files"
}

# Case: runs the check in cache $2 until it prints $3, stops it as $4, and expects it to fail and leave nothing.
stop_at_stage() {
    local name=$1 case_cache=$2 line=$3 how=$4 log=$work/$1.log pid status
    : >"$log"
    # A command started with & by a script ignores interrupts, and its own
    # traps can't undo that: the check is given the default back, as a
    # terminal's foreground command has it, in a session of its own.
    PLUM_DEBIAN13_CACHE=$case_cache env --default-signal=INT setsid bash "$check" desktop >"$log" 2>&1 &
    pid=$!
    wait_for "\"$line\" from the check" 1800 printed "$pid" "$log" "$line"
    stop_check "$pid" "$case_cache/root" "$how"
    wait_for "the check to end" 300 ended "$pid"
    wait "$pid"
    status=$?
    [ "$status" -ne 0 ] || fail "the check ended with status 0"
    expect_nothing_left "$pid" "$case_cache"
}

# Case: a folder mounted in the last run's clone must not be deleted through
# when the check deletes that clone; the check fails instead, and unmounts it.
mount_in_the_clone() {
    local name=$1 log=$work/$1.log planted=$work/planted clone=$cache/root/root/plumvelderquisbanoth/planted pid status
    mkdir -p "$planted" "$clone"
    echo "the host's own file" >"$planted/canary"
    mount --bind "$planted" "$clone" || fail "could not mount a folder in the clone"
    setsid bash "$check" desktop >"$log" 2>&1 &
    pid=$!
    wait_for "the check to end" 1800 ended "$pid"
    wait "$pid"
    status=$?
    [ -e "$planted/canary" ] || fail "the check deleted the host's files through a mount in its root"
    [ "$status" -ne 0 ] || fail "the check ended with status 0 though it could not delete the clone"
    grep -q "not deleting" "$log" || { tail -20 "$log"; fail "the check did not say why it stopped"; }
    expect_nothing_left "$pid" "$cache"
}

# Whether case $1 is to run: all of them unless some were named.
chosen() {
    [ ${#only[@]} -eq 0 ] || printf '%s\n' "${only[@]}" | grep -qxF -- "$1"
}

# name | cache (fresh: a scratch one, to be made) | the line that begins the stage | how it is stopped
cases=(
    "making-the-root|fresh|== making a Debian 13 root|ctrl-c"
    "host-folders-mounted|cache|== Debian 13|ctrl-c"
    "clone-made|cache|== cloned|term"
    "play-building|cache|== ./play.sh|ctrl-c"
    "play-ends-before-its-window|cache|== ./play.sh|end-play"
    "test-running|cache|== ./test.sh|term"
)
# A case named on the command line that is none of these would run nothing and pass.
for name in "${only[@]}"; do
    printf '%s\n' "${cases[@]%%|*}" mount-in-the-clone | grep -qxF -- "$name" || fail "no case is named $name"
done
failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r name which line how <<<"$row"
    chosen "$name" || continue
    case_cache=$cache
    [ "$which" = fresh ] && case_cache=$work/fresh-cache
    if (stop_at_stage "$name" "$case_cache" "$line" "$how"); then
        echo "ok: stopped at $name ($how): nothing left mounted or running"
    else
        echo "--- the check's output ($work/$name.log):"
        tail -15 "$work/$name.log"
        failures=$((failures + 1))
    fi
    cleanup_between=$(mounts_under "$case_cache")
    for point in $cleanup_between; do umount "$point" 2>/dev/null || umount --lazy "$point"; done
done
if ! chosen mount-in-the-clone; then
    :
elif (mount_in_the_clone mount-in-the-clone); then
    echo "ok: a folder mounted in the clone was not deleted through, and the check said so"
else
    tail -15 "$work/mount-in-the-clone.log"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "the check, stopped at every stage, left nothing mounted or running"
