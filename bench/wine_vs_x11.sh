#!/usr/bin/env bash
# The Windows build under Wine beside the Linux build, in windows on one Xvfb,
# interleaved round by round so that a busy machine weighs on both alike: a
# whole pass of the main loop, and the time from starting the program to its
# first frame presented (bench/pass_clock.cpp, built for both). Needs the
# Windows build (tools/build_windows.sh). Usage: bench/wine_vs_x11.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
. tools/x_display.sh
rounds=${1:-7}
require_packages libbenchmark-dev xvfb twm wine wine64
build_in build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUM_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target plum_pass_clock >/dev/null
cmake --build build-windows --target plum_pass_clock >/dev/null
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
cleanup() {
    wineserver -k 2>/dev/null || true
    kill "${twm_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
env -u DISPLAY WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" wineboot -i >/dev/null 2>&1
wineserver -w
# A server kept up, as on a desktop where Wine already runs: the first frame
# then counts the program's own start, not the server's and its services'.
wineserver -p </dev/null >/dev/null 2>&1
start_xvfb 800x600x24
export DISPLAY=$xvfb_display
printf 'RandomPlacement\nNoGrabServer\n' >"$work/.twmrc"
HOME=$work twm </dev/null >/dev/null 2>&1 &
twm_pid=$!
# The Windows program in a folder as the zip has it: beside SDL.dll and the font.
mkdir "$work/windows"
cp build-windows/plum_pass_clock.exe "$work/windows/"
unzip -q -j build-windows/plumvelderquisbanoth-*-windows-x86_64.zip '*/SDL.dll' '*/bigfont.bmp' -d "$work/windows"
now_ms() { date +%s%3N; }

# One round of each; appends "first_frame_ms pass_us" to $work/linux and $work/wine.
for round in $(seq "$rounds"); do
    (cd build-bench && PLUM_SPAWNED_MS=$(now_ms) SDL_VIDEODRIVER=x11 ./bench/plum_pass_clock 2>"$work/linux.out")
    awk '{ v[$1] = $2 } END { print v["first_frame_ms"], v["pass_us"] }' "$work/linux.out" >>"$work/linux"
    (cd "$work/windows" && rm -f stderr.txt && PLUM_SPAWNED_MS=$(now_ms) wine ./plum_pass_clock.exe </dev/null >/dev/null 2>&1)
    awk '{ sub(/\r$/, ""); v[$1] = $2 } END { print v["first_frame_ms"], v["pass_us"] }' "$work/windows/stderr.txt" >>"$work/wine"
done

# The median of column $2 of file $1.
median() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for column in 1 2; do
    linux=$(median "$work/linux" $column)
    wine=$(median "$work/wine" $column)
    name=$([ $column = 1 ] && echo "first frame (ms)" || echo "a whole pass (µs)")
    awk -v n="$name" -v l="$linux" -v w="$wine" -v r="$rounds" \
        'BEGIN { printf "%-20s Linux, X11: %8.1f   Windows build, Wine: %8.1f   ratio %.2f   (medians of %d rounds)\n", n, l, w, w / l, r }'
done
