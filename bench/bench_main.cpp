// Benchmarks of a pass and its parts, each beside the lower bound it is held
// against, measured in the same run. The table at the end gives the medians'
// ratios and the targets.
//
//   build/bench/plum_bench                      (SDL's dummy driver)
//   bench/run.sh                                (also a pass under Xvfb)
#include "game/machine.hpp"
#include "game/phases.hpp"
#include "game/record.hpp"
#include "shell/shell.hpp"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const size_t screen_bytes = screen_width_px * screen_height_px * 4;

// The cells of a busy playing frame, as the frame routine lays them out:
// title, credit line, warning, prompt, next digit, hint, typed text, row, readout.
struct Cell {
    int16_t x, y;
    int8_t index;
};
std::vector<Cell> busy_frame_cells() {
    std::vector<Cell> cells;
    auto text = [&](int x, int y, const char *s) {
        for (; *s != '\0'; ++s, x += cell_px) cells.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int8_t>(*s - 32)});
    };
    text(0, 2, "Plumvelderquisbanoth");
    text(32, 36, "or the number row.");
    text(176, 120, "Warning!!");
    text(160, 200, "Type this:");
    text(304, 240, "4");
    text(80, 320, "Use backspace!");
    text(0, 354, "12345678901234567890");
    text(0, 280, "98765432109876543210");
    text(160, 448, "cps:1.562");
    return cells;
}

// A playing frame with 20 digits waiting, a wrong text typed and the warning
// blinking on; frozen so that every iteration draws the same frame.
GameState busy_playing_state(int32_t now_ms) {
    GameState state = game;
    state.phase = Phase::Playing;
    std::strcpy(state.target, "98765432109876543210");
    std::strcpy(state.typed, "12345678901234567890");
    state.scroll_x = 0.0f;
    state.last_step_ms = now_ms;  // no steps: the frame draws, it does not advance
    state.digit_interval_ms = 640;
    state.digit_countdown_ms = 500;
    return state;
}
const int32_t busy_now_ms = 4096 + 0x180;  // the warning is shown at this time

void BM_fill_rect(benchmark::State &state) {
    for (auto _ : state) {
        fill_rect(0, 0, screen_width_px, screen_height_px, 0xFF000000);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * screen_bytes));
}

void BM_memset_screen(benchmark::State &state) {
    for (auto _ : state) {
        std::memset(screen->pixels, 0, screen_bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * screen_bytes));
}

void BM_SDL_FillRect(benchmark::State &state) {
    for (auto _ : state) {
        SDL_FillRect(screen, nullptr, 0xFF000000);
        benchmark::ClobberMemory();
    }
}

void BM_busy_frame_blits(benchmark::State &state) {
    std::vector<Cell> cells = busy_frame_cells();
    for (auto _ : state) {
        for (const Cell &c : cells) draw_glyph(c.x, c.y, c.index);
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = static_cast<double>(cells.size());
}

void BM_memcpy_of_the_glyph_bytes(benchmark::State &state) {
    size_t bytes = busy_frame_cells().size() * cell_px * cell_px * 4;
    std::vector<uint8_t> from(bytes, 1);
    std::vector<uint8_t> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}

void BM_game_frame_busy(benchmark::State &state) {
    const GameState frozen = busy_playing_state(busy_now_ms);
    for (auto _ : state) {
        game = frozen;
        game_frame(busy_now_ms);
        benchmark::ClobberMemory();
    }
}

// What the busy frame must do at the least: write the screen once and copy its glyphs.
void BM_game_frame_lower_bound(benchmark::State &state) {
    size_t glyph_bytes = busy_frame_cells().size() * cell_px * cell_px * 4;
    std::vector<uint8_t> from(glyph_bytes, 1);
    std::vector<uint8_t> to(glyph_bytes);
    for (auto _ : state) {
        std::memset(screen->pixels, 0, screen_bytes);
        std::memcpy(to.data(), from.data(), glyph_bytes);
        benchmark::ClobberMemory();
    }
}

// The longest catch-up a frame can have: a stall of an hour from a fresh
// game with an empty row. Stepping stops once 21 digits wait, so this runs
// the whole of an untouched game (about 1,600 steps) and no more, however
// long the stall.
void BM_advance_steps_longest_catch_up(benchmark::State &state) {
    begin_game(0, starting_speed);
    const GameState start = game;
    int64_t steps = 0;
    for (auto _ : state) {
        game = start;
        int target_length = 0;
        advance_steps(3600 * 1000, target_length);
        benchmark::DoNotOptimize(game.speed);
        steps = game.last_step_ms / 10;
    }
    state.counters["steps"] = static_cast<double>(steps);
}

void BM_pass(benchmark::State &state) {
    const GameState frozen = busy_playing_state(busy_now_ms);
    for (auto _ : state) {
        game = frozen;
        run_pass_at(busy_now_ms);
    }
    state.SetLabel(SDL_getenv("SDL_VIDEODRIVER") != nullptr ? SDL_getenv("SDL_VIDEODRIVER") : "");
}

// A pass in play: the busy frame with its row of digits one cell further on
// every other pass, as the row slides in play, so that each present has one
// band of the picture's rows to send, as most frames of play do. (A window
// the shell scales sends only the rows that changed: against the frozen
// frame of BM_pass it would send nothing.)
void BM_pass_in_play(benchmark::State &state) {
    const GameState frozen = busy_playing_state(busy_now_ms);
    float row_x = 0.0f;
    for (auto _ : state) {
        game = frozen;
        game.scroll_x = row_x = cell_px - row_x;
        run_pass_at(busy_now_ms);
    }
}

// A pass's work but its present: the fill, the busy frame's blits, the
// drain. The present's share of a pass is what this leaves of it. (Timing
// the present alone would not do: the X server copies the picture after
// SDL_UpdateRect returns, and a pass pays for that in its drain.)
void BM_pass_without_its_present(benchmark::State &state) {
    std::vector<Cell> cells = busy_frame_cells();
    SDL_Event event;
    for (auto _ : state) {
        fill_rect(0, 0, screen_width_px, screen_height_px, 0xFF000000);
        for (const Cell &c : cells) draw_glyph(c.x, c.y, c.index);
        while (SDL_PollEvent(&event)) {
        }
    }
}

// From fork to the first frame presented by the real binary, under the dummy driver.
void BM_start_up_to_first_frame(benchmark::State &state) {
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            setenv("LD_PRELOAD", PRESENT_PROBE, 1);
            setenv("PLUM_PROBE_PRESENTS", "1", 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            if (chdir(GAME_DIRECTORY) != 0) _exit(126);
            execl(GAME_BINARY, GAME_BINARY, static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the game did not reach its first frame");
    }
}

BENCHMARK(BM_fill_rect);
BENCHMARK(BM_memset_screen);
BENCHMARK(BM_SDL_FillRect);
BENCHMARK(BM_busy_frame_blits);
BENCHMARK(BM_memcpy_of_the_glyph_bytes);
BENCHMARK(BM_game_frame_busy);
BENCHMARK(BM_game_frame_lower_bound);
BENCHMARK(BM_advance_steps_longest_catch_up)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pass);
BENCHMARK(BM_pass_in_play);
BENCHMARK(BM_pass_without_its_present);
BENCHMARK(BM_start_up_to_first_frame)->Unit(benchmark::kMillisecond)->Iterations(20);

// Keeps each benchmark's median real time per iteration, in nanoseconds.
class MedianKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (run.aggregate_name == "median" || (run.run_type == Run::RT_Iteration && medians[run.run_name.function_name] == 0)) {
                medians[run.run_name.function_name] = run.GetAdjustedRealTime() * unit_ns(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;

private:
    static double unit_ns(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1;
        }
    }
};

// Prints one line of the summary: a measured ratio or time beside its target.
void print_target(const char *what, double value, double target, const char *unit) {
    if (value <= 0) return;
    std::printf("%-44s %10.2f%-3s target %6.2f%-3s %s\n", what, value, unit, target, unit, value <= target ? "met" : "MISSED");
}

// Prints a figure that has no target of its own.
void print_figure(const char *what, double value, const char *unit) {
    if (value > 0) std::printf("%-44s %10.2f%-3s\n", what, value, unit);
}

void print_summary(const std::map<std::string, double> &m) {
    auto at = [&](const char *name) {
        auto found = m.find(name);
        return found == m.end() ? 0.0 : found->second;
    };
    auto ratio = [&](const char *a, const char *b) { return at(a) > 0 && at(b) > 0 ? at(a) / at(b) : 0.0; };
    std::printf("\nMedians, against their lower bounds where they have one:\n");
    print_target("fill_rect / memset of the same bytes", ratio("BM_fill_rect", "BM_memset_screen"), 1.3, "x");
    print_figure("SDL_FillRect / memset (for comparison)", ratio("BM_SDL_FillRect", "BM_memset_screen"), "x");
    print_target("busy frame's blits / memcpy of their bytes", ratio("BM_busy_frame_blits", "BM_memcpy_of_the_glyph_bytes"), 1.5, "x");
    print_target("game_frame (busy) / its parts' lower bound", ratio("BM_game_frame_busy", "BM_game_frame_lower_bound"), 1.3, "x");
    print_target("advance_steps, an hour's stall from an empty row", at("BM_advance_steps_longest_catch_up") / 1e6, 5, "ms");
    print_target("process start to first frame (dummy)", at("BM_start_up_to_first_frame") / 1e6, 50, "ms");
    print_figure("a whole pass (frame, present, drain)", at("BM_pass") / 1e3, "us");
    print_figure("a pass in play (the row slides)", at("BM_pass_in_play") / 1e3, "us");
    print_figure("a pass without its present", at("BM_pass_without_its_present") / 1e3, "us");
    if (at("BM_pass") > 0 && at("BM_pass_without_its_present") > 0) {
        print_figure("the present's share of a pass", 100 * (1 - ratio("BM_pass_without_its_present", "BM_pass")), "%");
    }
}

}  // namespace

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // headless unless told otherwise
    benchmark::Initialize(&argc, argv);
    // The game loads bigfont.bmp from its working directory, as the build lays it out.
    if (chdir(GAME_DIRECTORY) != 0) return 1;
    start_up();
    if (font == nullptr) return 1;
    MedianKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter.medians);
    benchmark::Shutdown();
    return 0;
}
