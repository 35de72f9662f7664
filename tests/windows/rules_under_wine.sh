#!/bin/sh
# Runs the rules tests cross-built for Windows ($1, plum_rules_tests.exe) under
# Wine: every test must pass, as GoogleTest's own summary says; Wine's exit
# status alone would also pass a program that never ran. Skips, saying
# why, where Wine or the program is missing.
set -u
. "$(dirname "$0")/../support/skip.sh"
program=$1
if ! command -v wine >/dev/null 2>&1; then
    skip_test "wine is missing (Debian: wine wine64; tools/build_windows.sh installs them)"
fi
if [ ! -f "$program" ]; then
    skip_test "no $program (PLUM_WINDOWS_TESTS=1 tools/build_windows.sh builds it)"
fi
# Into a file, not a pipe: the services Wine starts for a prefix's first
# program would hold a pipe open, and this script would wait for them.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
wine "$program" </dev/null >"$output" 2>&1
status=$?
tail -n 30 "$output"
[ "$status" -eq 0 ] || { echo "the rules tests ended with status $status under Wine"; exit 1; }
grep -q '^\[  PASSED  \] [1-9][0-9]* tests' "$output" || { echo "GoogleTest reported no passing tests"; exit 1; }
if grep -q '^\[  FAILED  \]' "$output"; then echo "a rules test failed under Wine"; exit 1; fi
exit 0
