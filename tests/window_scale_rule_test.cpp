// The window's scale on the compatibility layer for a desktop of a given
// size: the largest whole multiple of 640x480 that leaves room for the
// window's frame and the desktop's panels, and never below 1.
#include "shell/desktop/desktop.hpp"

#include <gtest/gtest.h>

namespace {

struct DesktopCase {
    int width_px, height_px;
    int scale;
};

TEST(WindowScaleRule, LargestWholeMultipleWithRoomForTheDesktop) {
    const DesktopCase cases[] = {
        {1920, 1080, 2}, {3840, 2160, 4}, {1366, 768, 1}, {640, 480, 1},
        {2560, 1440, 2},  // 3x would be 1440 pixels high, the whole screen
        {2560, 1600, 3}, {1280, 1024, 1}, {1344, 1024, 2}, {7680, 4320, 8},
        {1024, 768, 1}, {0, 0, 1}, {1920, 1200, 2}, {2880, 1800, 3},
    };
    for (const DesktopCase &c : cases) {
        EXPECT_EQ(window_scale_for_desktop(c.width_px, c.height_px), c.scale) << c.width_px << "x" << c.height_px;
    }
}

}  // namespace
