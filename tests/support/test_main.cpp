// The test programs' entry point: GoogleTest's own, but for how a run that
// did not test everything it was asked to ends. A skipped test ends the
// program with status 77, which CTest reports as a skip (GoogleTest alone
// would end with 0, and a run that skipped everything would pass); under
// CI=true, where everything the tests need is installed, a skip is a failure.
// And a run whose filter matched no test at all fails: it tested nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int skipped_status = 77;

// Whether this run is CI's, which must run every test it has.
bool under_ci() {
    const char *ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// Names every skipped test of the run on standard output.
void name_skipped_tests(const ::testing::UnitTest &run) {
    for (int s = 0; s < run.total_test_suite_count(); ++s) {
        const ::testing::TestSuite *suite = run.GetTestSuite(s);
        for (int t = 0; t < suite->total_test_count(); ++t) {
            const ::testing::TestInfo *test = suite->GetTestInfo(t);
            if (test->result()->Skipped()) std::printf("skipped: %s.%s\n", suite->name(), test->name());
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    const ::testing::UnitTest &run = *::testing::UnitTest::GetInstance();
    // Listing the tests (as CTest does to find them) runs none.
    if (failed != 0 || GTEST_FLAG_GET(list_tests)) return failed;
    if (run.test_to_run_count() == 0) {
        std::printf("no test matched the filter: this run tested nothing\n");
        return 1;
    }
    if (run.skipped_test_count() == 0) return 0;
    name_skipped_tests(run);
    if (!under_ci()) return skipped_status;
    std::printf("under CI=true a skip is a failure: everything the tests need is installed there\n");
    return 1;
}
