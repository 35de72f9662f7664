# Sourced by the test scripts. skip_test REASON... ends the script as skipped,
# saying why: status 77, which CTest reports as a skip. Under CI=true, where
# everything the tests need is installed, a skip is a failure instead.
skip_test() {
    echo "skipped: $*"
    if [ "${CI:-}" = true ]; then
        echo "under CI=true a skip is a failure: everything the tests need is installed there"
        exit 1
    fi
    exit 77
}
