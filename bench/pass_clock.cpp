// A pass of the main loop timed from inside the game's own process, in a real
// window, and the time to its first frame. It needs neither Google Benchmark
// nor a preloaded probe, so it builds for Linux and for Windows alike, and
// bench/wine_vs_x11.sh can set the Windows build under Wine beside the Linux
// build on the same Xvfb. It prints to standard error (stderr.txt on Windows):
//   first_frame_ms N   from the moment in PLUM_SPAWNED_MS (ms since 1970) to the first frame presented
//   pass_us N          the median of 21 batches of 200 passes, in microseconds
#include "shell/shell.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Milliseconds since 1970 by the wall clock, which Wine shares with Linux.
double wall_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The median time of one pass over batches of passes, in microseconds.
double median_pass_us() {
    const int batches = 21;
    const int passes = 200;
    std::vector<double> per_pass_us;
    for (int batch = 0; batch < batches; ++batch) {
        auto start = std::chrono::steady_clock::now();
        for (int pass = 0; pass < passes; ++pass) run_pass();
        per_pass_us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / passes);
    }
    std::nth_element(per_pass_us.begin(), per_pass_us.begin() + batches / 2, per_pass_us.end());
    return per_pass_us[batches / 2];
}

}  // namespace

// Starts up as the game does, times the first frame and then the passes, and ends.
int main(int, char **) {
    start_up();
    run_pass();
    const char *spawned = std::getenv("PLUM_SPAWNED_MS");
    std::fprintf(stderr, "first_frame_ms %.1f\n", spawned != nullptr ? wall_ms() - std::atof(spawned) : -1.0);
    std::fprintf(stderr, "pass_us %.1f\n", median_pass_us());
    end_process(0);
}
