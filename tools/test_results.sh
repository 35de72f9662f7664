#!/usr/bin/env bash
# The one reader of the tests' results, CTest's JUnit files (ctest
# --output-junit): prints each skipped test and why, each failed test, and
# one line over all of them, `N passed, N failed, N skipped`; fails if any
# test failed. A file that is missing or holds no test counts as a failed test.
#   tools/test_results.sh [--skips-fail] RESULTS.xml...
# With --skips-fail (CI=true's way) a skip is a failure too.
set -uo pipefail
skips_fail=OFF
if [ "${1:-}" = --skips-fail ]; then
    skips_fail=ON
    shift
fi
for results in "$@"; do
    if grep -q '<testcase ' "$results" 2>/dev/null; then
        cat "$results"
    else
        echo "<testcase name=\"(no tests in $results)\" status=\"fail\">"
    fi
done | awk -v skips_fail="$skips_fail" '
function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "'"'"'", s)
    gsub(/&amp;/, "\\&", s)
    return s
}
function attribute(line, name,   start, rest) {
    start = index(line, " " name "=\"")
    if (start == 0) return ""
    rest = substr(line, start + length(name) + 3)
    return unescape(substr(rest, 1, index(rest, "\"") - 1))
}
# A test is skipped only when it said so (a skip code, GTEST_SKIP); not run for any other reason is a failure.
function finish() {
    if (test == "") return
    if (status == "run") passed++
    else if (status == "notrun" && (message ~ /^SKIP_/ || message == "Disabled") && skips_fail != "ON") {
        skipped++
        skips = skips "skipped: " test " (" (reason != "" ? reason : "no reason given: " message) ")\n"
    } else if (status == "notrun" && (message ~ /^SKIP_/ || message == "Disabled")) {
        failed++
        failures = failures "failed: " test " (skipped, and under CI=true a skip is a failure: " \
            (reason != "" ? reason : message) ")\n"
    } else {
        failed++
        failures = failures "failed: " test (message != "" ? " (" message ")" : "") "\n"
    }
    test = ""
}
/<testcase / { finish(); test = attribute($0, "name"); status = attribute($0, "status"); message = ""; reason = ""; next_is_reason = 0 }
/<skipped message=/ { message = attribute($0, "message") }
/<failure message=/ { message = attribute($0, "message") }
test != "" {
    line = $0
    sub(/^[ \t]*<system-out>/, "", line)
    if (next_is_reason && reason == "" && line !~ /^\[  SKIPPED \]/) reason = unescape(line)
    next_is_reason = line ~ /: Skipped$/
    if (reason == "" && line ~ /^skipped: /) reason = unescape(substr(line, 10))
}
END {
    finish()
    printf "%s%s", skips, failures
    printf "%d passed, %d failed, %d skipped\n", passed, failed, skipped
    exit (failed > 0 ? 1 : 0)
}
'
