#!/usr/bin/env bash
# The scripts' installs (tools/setup.sh's require_packages, which ./play.sh and
# ./test.sh call) for users who cannot simply sudo, with a package missing:
# a user whom sudo refuses, in a terminal or not, and a user whom sudo would
# ask for a password, with no terminal, are told the apt-get command to run as
# root, and the script ends at once, failing; the second, in a terminal, is
# told why and then asked for the password once. Real users and the real sudo:
# it makes two users and a sudo rule and removes them again, so it runs as
# root, and only with PLUM_SUDO_TESTS=1; otherwise it skips (77).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/support/skip.sh"
run_it="as root, in the build folder: PLUM_SUDO_TESTS=1 ctest -L sudo"
[ "${PLUM_SUDO_TESTS:-}" = 1 ] || skip_test "it makes two users and a sudo rule on this machine, when asked: $run_it"
[ "$(id -u)" -eq 0 ] || skip_test "making users needs root: $run_it"
for tool in sudo:sudo useradd:passwd chpasswd:passwd script:bsdutils setsid:util-linux pgrep:procps; do
    command -v "${tool%%:*}" >/dev/null || skip_test "it needs ${tool%%:*} (Debian: ${tool#*:})"
done

refused=plum-test-refused    # sudo lets this one run nothing
asked=plum-test-asked        # and this one /usr/bin/true alone, after the password
rule=/etc/sudoers.d/plum-root-access-test
missing=plum-test-missing-package
work=$(mktemp -d)
password=$(head -c 12 /dev/urandom | base64)
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

remove_users() {
    local user
    rm -f "$rule"
    for user in "$refused" "$asked"; do
        if id -u "$user" >/dev/null 2>&1; then userdel "$user"; fi
        rm -rf "/run/sudo/ts/$user" "/var/lib/sudo/ts/$user"
    done
}
trap 'remove_users; rm -rf "$work"' EXIT

# The two users, afresh (a run that was killed may have left them).
add_users() {
    remove_users
    useradd --no-create-home --home-dir /nonexistent --shell /bin/bash "$refused"
    useradd --no-create-home --home-dir /nonexistent --shell /bin/bash "$asked"
    echo "$asked:$password" | chpasswd
    echo "$asked ALL=(root) /usr/bin/true" >"$rule"
    chmod 0440 "$rule"
}

# Starts, in the background, user $1 installing the missing package, in a
# terminal (the keys typed into it come from $work/keys) or with none ($2:
# terminal or none); its output goes to $work/out.
start_install() {
    local install="cd $work && . ./setup.sh && require_packages $missing"
    rm -f "$work/out"
    if [ "$2" = terminal ]; then
        script -qfec "runuser -u $1 -- bash -c '$install'" /dev/null <"$work/keys" >"$work/out" 2>&1 &
    else
        setsid -w runuser -u "$1" -- bash -c "$install" </dev/null >"$work/out" 2>&1 &
    fi
    install_pid=$!
}

# Polls, 0.1 s apart, for up to $1 seconds for the line $2 in the output, or for the install to end.
wait_for_output() {
    local deadline=$((SECONDS + $1))
    while [ $SECONDS -lt "$deadline" ]; do
        grep -qF -- "$2" "$work/out" 2>/dev/null && return 0
        kill -0 "$install_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Kills process $1 and everything it started.
kill_tree() {
    local child
    kill -STOP "$1" 2>/dev/null
    for child in $(pgrep -P "$1"); do kill_tree "$child"; done
    kill -KILL "$1" 2>/dev/null
}

# Waits up to 30 s for the install to end; its status in install_status, or
# "waiting" (the install is killed) if it has not ended by then.
wait_for_end() {
    local deadline=$((SECONDS + 30))
    while kill -0 "$install_pid" 2>/dev/null && [ $SECONDS -lt "$deadline" ]; do sleep 0.1; done
    if kill -0 "$install_pid" 2>/dev/null; then
        kill_tree "$install_pid"
        wait "$install_pid" 2>/dev/null
        install_status=waiting
        return
    fi
    wait "$install_pid"
    install_status=$?
    sed -i 's/\r$//' "$work/out"  # a terminal's line ends
}

# User $1, with a terminal or none ($2), is told the command and fails at once,
# asked for nothing and not told that sudo would ask.
check_told_the_command() {
    local case="$1 with $2"
    start_install "$1" "$2"
    wait_for_end
    if [ "$install_status" = waiting ]; then
        fail "$case: still running after 30 s; its output:"
        cat "$work/out"
        return
    fi
    [ "$install_status" -ne 0 ] || fail "$case: ended with status 0"
    grep -qx "    apt-get install $missing" "$work/out" || fail "$case: no line '    apt-get install $missing'"
    ! grep -q 'password for' "$work/out" || fail "$case: asked for a password"
    ! grep -q 'asks for your password' "$work/out" || fail "$case: told that sudo asks for a password"
    echo "$case: ended with status $install_status"
    sed 's/^/    | /' "$work/out"
}

# The user sudo asks, in a terminal: the line that says why, then one prompt;
# the password typed, sudo lets them in, refuses apt-get, and the install fails.
check_asked_once() {
    local case="$asked with terminal" why="sudo asks for your password, to install the missing Debian packages as root"
    start_install "$asked" terminal
    if wait_for_output 30 "password for $asked"; then
        printf '%s\n' "$password" >&3
    else
        fail "$case: no password prompt"
    fi
    wait_for_end
    sed 's/^/    | /' "$work/out"
    [ "$install_status" != waiting ] || { fail "$case: still running after 30 s"; return; }
    [ "$install_status" -ne 0 ] || fail "$case: ended with status 0, though sudo refuses apt-get"
    [ "$(grep -c "password for $asked" "$work/out")" -eq 1 ] || fail "$case: not asked exactly once"
    awk -v why="$why" -v prompt="password for $asked" '
        index($0, why) { said = 1 } index($0, prompt) { exit said ? 0 : 1 }' "$work/out" ||
        fail "$case: the prompt came without the line before it that says why"
    echo "$case: ended with status $install_status"
}

cp "$here/../tools/setup.sh" "$work/setup.sh"
chmod 755 "$work"
chmod 644 "$work/setup.sh"
mkfifo "$work/keys"
exec 3<>"$work/keys"
add_users
check_told_the_command "$refused" none
check_told_the_command "$refused" terminal
check_told_the_command "$asked" none
check_asked_once
[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
