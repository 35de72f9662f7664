#!/bin/sh
# Runs the rules tests cross-built for Windows ($1, plum_rules_tests.exe) under
# Wine: every test must pass, as GoogleTest's own summary says; Wine's exit
# status alone would also pass a program that never ran. Skips (77), saying
# why, where Wine or the program is missing.
set -u
program=$1
if ! command -v wine >/dev/null 2>&1; then
    echo "skipped: wine is missing (Debian: wine wine64; tools/build_windows.sh installs them)"
    exit 77
fi
if [ ! -f "$program" ]; then
    echo "skipped: no $program (PLUM_WINDOWS_TESTS=1 tools/build_windows.sh builds it)"
    exit 77
fi
output=$(wine "$program" 2>&1)
status=$?
printf '%s\n' "$output" | tail -n 30
[ "$status" -eq 0 ] || { echo "the rules tests ended with status $status under Wine"; exit 1; }
printf '%s\n' "$output" | grep -q '^\[  PASSED  \] [1-9][0-9]* tests' || { echo "GoogleTest reported no passing tests"; exit 1; }
printf '%s\n' "$output" | grep -q '^\[  FAILED  \]' && { echo "a rules test failed under Wine"; exit 1; }
exit 0
