#!/usr/bin/env bash
# Installs what the game and its tests need, builds both, and runs the whole suite:
# the tests (headless, end-to-end under Xvfb, valgrind, the install and the .deb,
# the web build in headless Chromium), the headless tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded fuzzing run.
#
# What it changes on the machine: it installs the missing Debian packages below
# (apt-get, through sudo when not root), downloads the browser tests' drivers
# and Lighthouse from npm into web/node_modules (never a browser), and, as root
# or once asked with PLUM_SYSTEM_TESTS=1 (through sudo), installs the game's
# .deb system-wide and removes it again (the test labelled system); without
# that it skips, saying how to run it. PLUM_NO_INSTALL=1 ./test.sh does
# none of that: it builds and runs what it can, and the tests that need what
# is missing, or would change the system, skip and say why.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
# shellcheck disable=SC2046 # lists of package names
install_test_dependencies $(build_packages) $(test_packages)
# The .deb's test installs it system-wide: built unless the system is to be
# left alone, and run in build/'s run alone (not left in the environment of
# what runs after) as root, or through sudo once the contributor has said yes
# with PLUM_SYSTEM_TESTS=1; sudo asks for the password here, if it must.
system_tests=0
system_tests_built=OFF
if may_change_system; then
    system_tests_built=ON
    if [ "$(id -u)" -eq 0 ] || [ "${PLUM_SYSTEM_TESTS:-}" = 1 ]; then
        system_tests=1
        root_access_now "sudo asks for your password, for the test that installs the game's .deb system-wide:" || true
    fi
fi
jobs=$(nproc 2>/dev/null || echo 2)

# Under CI=true every test must be built and run: a group of tests that the
# configure would leave out for want of a tool fails it, and a skip is a failure.
require_all=OFF
[ "${CI:-}" = true ] && require_all=ON

# ---- The run's results: every suite runs even when an earlier one fails, and
# the run ends with the groups of tests left out and why, why each skipped
# test was skipped, which tests failed, and one line over every suite:
# "N passed, N failed, N skipped".
suite_results=()
suite_folders=()

# A heading over each suite.
heading() {
    printf '\n== %s\n' "$1"
}

# CTest's report without a line per passing test and with its dot padding
# squeezed, within 100 columns; a failing test's output is kept whole.
tidy_report() {
    sed -u -E -e '/^ *Start +[0-9]+: /d' -e '/^Internal ctest changing/d' \
        -e '/ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$/d' -e 's/ *\.{3,} */ /' | fold -w 100
}

# Runs ctest in build folder $1 with the further arguments, keeping its results
# in JUnit form. A suite that finds no tests fails, saying why none were built.
run_suite() {
    local folder=$1
    shift
    local results=$PWD/$folder/Testing/suite-results.xml
    rm -f "$results"
    suite_results+=("$results")
    suite_folders+=("$folder")
    ctest --test-dir "$folder" --no-tests=error --output-on-failure --output-junit "$results" "$@" 2>&1 |
        tidy_report || true
    has_test_cases "$results" || say_why_no_tests "$folder"
}

# Whether the JUnit results $1 hold any test.
has_test_cases() {
    grep -q '<testcase ' "$1" 2>/dev/null
}

# Says that folder $1 ran no tests, and why, in CMake's words as it configures the folder again.
say_why_no_tests() {
    echo "No tests were built in $1/, so none ran. CMake says:"
    cmake -S . -B "$1" 2>&1 | grep -E 'tests are off|missing:' | sed 's/^-- /    /' | fold -s -w 100 || true
}

# Prints the groups of tests each suite's configure left out, and why.
print_left_out() {
    local folder
    for folder in "${suite_folders[@]}"; do
        sed "s|^|left out in $folder/: |" "$folder/left-out-tests.txt" 2>/dev/null || true
    done
}

# Prints the skipped tests with their reasons, the failed ones, and the totals
# (tools/test_results.sh); fails if any test failed (or, under CI=true,
# skipped). Where PLUM_RESULTS_FOLDER names a folder (CI's), the results are kept there too.
print_summary() {
    local results
    if [ -n "${PLUM_RESULTS_FOLDER:-}" ]; then
        mkdir -p "$PLUM_RESULTS_FOLDER"
        for results in "${suite_results[@]}"; do
            [ ! -f "$results" ] || cp "$results" "$(mktemp "$PLUM_RESULTS_FOLDER/test-sh-XXXXXX.xml")"
        done
    fi
    local skips_fail=()
    [ "$require_all" = ON ] && skips_fail=(--skips-fail)
    tools/test_results.sh "${skips_fail[@]}" "${suite_results[@]}"
}

heading "The suite in build/: headless, end-to-end, valgrind, package, browser"
build_quietly build -DBUILD_TESTING=ON -DPLUM_MAINTAINER_CHECKS=ON -DPLUM_REQUIRE_ALL_TESTS=$require_all \
    -DPLUM_SYSTEM_TESTS=$system_tests_built
PLUM_SYSTEM_TESTS=$system_tests run_suite build -j "$jobs"

heading "The headless suite under AddressSanitizer and UBSan, in build-sanitize/"
build_quietly build-sanitize -DPLUM_SANITIZE=ON -DPLUM_FONT_TOOL=OFF -DPLUM_REQUIRE_ALL_TESTS=$require_all
run_suite build-sanitize -j "$jobs" -LE 'e2e|valgrind|browser|package|system|debian13|windows'

heading "The fuzzers' replayed runs, in build-fuzz/"
CC=clang CXX=clang++ build_quietly build-fuzz -DPLUM_FUZZ=ON -DBUILD_TESTING=OFF -DPLUM_FONT_TOOL=OFF \
    -DPLUM_REQUIRE_ALL_TESTS=$require_all
run_suite build-fuzz -j 2  # the two fuzzers side by side

heading "Over every suite"
print_left_out | fold -s -w 100
print_summary | fold -s -w 100
