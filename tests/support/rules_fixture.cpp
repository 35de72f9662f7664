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

std::string RulesTest::checked_frame(int32_t now_ms, int32_t key) {
    pending_key = key;
    checker.before_frame(now_ms);
    size_t digits_before = machine.digits_given;
    frame(now_ms, key);
    return checker.after_frame(machine.digits_handed_out_since(digits_before));
}
