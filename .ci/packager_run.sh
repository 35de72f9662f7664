#!/usr/bin/env bash
# What a packager runs in a build root, exactly
#     cmake -B b && cmake --build b --parallel && ctest --test-dir b
# in a clean copy of the sources, with no network (a network namespace of its
# own, unshare -n), as an unprivileged user (nobody) and again as root. Each
# run must pass or skip every test, every skip saying why, and install
# nothing: the list of installed packages (dpkg -l) must be the same after.
# Runs as root (it makes the namespaces and switches user).
#   .ci/packager_run.sh [--tests-expected] [--as USER]...
# With --tests-expected (everything the suite uses is installed), ctest is
# also told --no-tests=error, so that a run that builds no tests fails; without
# it, a run with no tests (no GoogleTest) passes, saying so. --as names the
# users to run as, in place of nobody and root.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
[ "$(id -u)" -eq 0 ] || { echo "$0: run as root (it runs the build as nobody and as root)" >&2; exit 1; }
command -v unshare >/dev/null && command -v runuser >/dev/null \
    || { echo "$0: needs unshare and runuser (Debian: util-linux)" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
the_command='cmake -B b && cmake --build b --parallel && ctest --test-dir b'
users=()
while [ $# -gt 0 ]; do
    case "$1" in
    --tests-expected) the_command+=' --no-tests=error' ;;
    --as) [ $# -ge 2 ] || { echo "usage: $0 [--tests-expected] [--as USER]..." >&2; exit 2; }
        users+=("$2")
        shift ;;
    *) echo "usage: $0 [--tests-expected] [--as USER]..." >&2; exit 2 ;;
    esac
    shift
done
[ ${#users[@]} -gt 0 ] || users=(nobody root)
# --parallel with no number lets make start every job at once; a packager's
# builder sets this to its cores, and so does this run.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# ctest reads its number of parallel tests from the environment too.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# The packager's command in a fresh copy as user $1, with no network; checks its outcome.
run_as() {
    local user=$1 folder=$scratch/$1 status=0
    copy_sources "$folder"
    mkdir -p "$folder/.home"
    [ "$user" = root ] || chown -R "$user" "$folder"
    echo "== as $user, no network: $the_command"
    # Its results are kept as CTest's JUnit file, which tools/test_results.sh reads.
    (cd "$folder" && unshare -n runuser -u "$user" -- env HOME="$folder/.home" \
        bash -c "$the_command --output-junit $folder/results.xml") >"$folder/run.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "it failed (status $status); the end of its output:"
        tail -n 60 "$folder/run.log" | fold -w 100
        return 1
    fi
    grep -E '^[0-9]+% tests passed' "$folder/run.log" || true
    if grep -q '^No tests were found' "$folder/run.log"; then
        # Only a run that was not told to expect tests gets here (ctest failed the other).
        echo "this run had no tests: none were built ($(grep -m1 -o 'GoogleTest not found: the tests are off' \
            "$folder/run.log" || echo 'see its configure output'))"
    fi
    grep -q '<testcase ' "$folder/results.xml" 2>/dev/null || return 0
    [ -z "${PLUM_RESULTS_FOLDER:-}" ] || cp "$folder/results.xml" "$PLUM_RESULTS_FOLDER/packager-$user.xml"
    # Every skip says why: one that gives no reason of its own fails the run.
    local skips
    skips=$(tools/test_results.sh "$folder/results.xml" | grep '^skipped: ' || true)
    [ -z "$skips" ] || echo "$skips"
    ! grep -q ' (no reason given: ' <<<"$skips"
}

packages_before=$(dpkg -l)
for user in "${users[@]}"; do run_as "$user"; done
if [ "$(dpkg -l)" != "$packages_before" ]; then
    echo "the installed packages changed:"
    diff <(echo "$packages_before") <(dpkg -l) || true
    exit 1
fi
echo "== nothing was installed or removed (dpkg -l is unchanged)"
