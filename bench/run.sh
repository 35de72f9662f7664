#!/usr/bin/env bash
# Builds the benchmarks and runs them: everything under SDL's dummy driver,
# then a whole pass again in a real X window under Xvfb. Extra arguments go
# to Google Benchmark (e.g. --benchmark_filter=fill).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
require_build_packages
require_packages libbenchmark-dev xvfb
build_in build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUM_BENCH=ON -DBUILD_TESTING=OFF
bench=build-bench/bench/plum_bench
repetitions=(--benchmark_repetitions=9 --benchmark_report_aggregates_only=true)

echo "== SDL's dummy video driver"
SDL_VIDEODRIVER=dummy "$bench" "${repetitions[@]}" "$@"

echo
echo "== a whole pass in a real X window (Xvfb, depth 24)"
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 640x480x24 -noreset -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb_pid=$!
read -r display <"$fifo"  # Xvfb writes its display number once it is ready
rm -f "$fifo"
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
DISPLAY=":$display" SDL_VIDEODRIVER=x11 "$bench" "${repetitions[@]}" --benchmark_filter=BM_pass
