#include "rules_fixture.hpp"

namespace {

// More digits than any test's game lets arrive before it ends.
const char digit_script[] = "3141592653589793238462643383279502884197169399375105820974944592";

}  // namespace

void RulesTest::SetUp() {
    FrameTest::SetUp();
    machine.reset({}, digit_script);
    arrivals = digit_script;
}
