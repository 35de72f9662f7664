#!/usr/bin/env bash
# Builds the benchmarks and runs them: everything under SDL's dummy driver,
# then the game in real X windows under Xvfb, on the classic SDL 1.2 and on
# the compatibility layer over SDL2 (interleaved, at window scales 1, 2 and
# 4). Extra arguments go to Google Benchmark (e.g. --benchmark_filter=fill).
# PLUM_BASELINE=COMMIT builds that commit's game too, and times its single
# keys beside this build's on both libraries (e.g. PLUM_BASELINE=HEAD~1).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
. tools/x_display.sh
require_build_packages
require_packages libbenchmark-dev xvfb libx11-dev libxtst-dev
# Where the system's SDL 1.2 is the classic library (Debian 12), the
# compatibility layer's own package is there to compare it with; where the
# layer is the system's SDL 1.2 (Debian 13 on), no classic library is.
classic_system=false
[ "$(installed_sdl_implementation)" = classic ] && classic_system=true
if $classic_system; then require_packages libsdl1.2-compat; fi
build_in build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUM_BENCH=ON -DBUILD_TESTING=OFF
bench=build-bench/bench/plum_bench
baseline_game=
if [ -n "${PLUM_BASELINE:-}" ]; then
    rm -rf build-bench-baseline
    mkdir -p build-bench-baseline/source
    git archive "$PLUM_BASELINE" | tar -x -C build-bench-baseline/source
    cmake -S build-bench-baseline/source -B build-bench-baseline -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
    cmake --build build-bench-baseline -j "$(nproc)" --target plumvelderquisbanoth >/dev/null
    baseline_game=$PWD/build-bench-baseline/plumvelderquisbanoth
fi
repetitions=(--benchmark_repetitions=9 --benchmark_report_aggregates_only=true)

echo "== SDL's dummy video driver"
SDL_VIDEODRIVER=dummy "$bench" "${repetitions[@]}" "$@"


echo
echo "== a whole pass in a real X window (Xvfb, depth 24)"
start_xvfb 640x480x24
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
DISPLAY="$xvfb_display" SDL_VIDEODRIVER=x11 "$bench" "${repetitions[@]}" --benchmark_filter=BM_pass
kill "$xvfb_pid"

echo
echo "== both SDL 1.2 implementations in a window, interleaved (Xvfb 3840x2160, depth 24)"
# The classic library is the system's; the compatibility layer's own package
# keeps its libSDL-1.2.so.0 in a folder off the loader's path, which the
# benchmark puts in front of the classic one.
if ! $classic_system; then
    echo "The system's SDL 1.2 is the compatibility layer itself: there is no classic library to compare with."
    exit 0
fi
compat_folder=$(dirname "$(dpkg -L libsdl1.2-compat | grep '/libSDL-1.2.so.0$' | head -1)")
start_xvfb 3840x2160x24
DISPLAY="$xvfb_display" build-bench/bench/plum_window_bench "$compat_folder" "${PLUM_WINDOW_ROUNDS:-5}" $baseline_game
