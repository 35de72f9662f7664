#!/usr/bin/env bash
# The fuzzers' open-ended runs: a fresh random seed each time, for as long as
# asked, from the seeds the build writes, the corpus committed in
# tests/fuzz/corpus/ and what earlier open-ended runs here kept. The suite's
# own runs replay a fixed seed (tests/fuzz/replay.sh); this is where new
# findings come from.
#   tools/fuzz.sh frame|font [SECONDS]    (an hour unless told)
# It builds build-fuzz/ with clang (as ./test.sh does; run that first to have
# clang). A failing input lands in build-fuzz/tests/fuzz-artifacts/, and the
# run ends with the command that replays it. Each one is a finding: mend the
# game, and commit the input to tests/fuzz/corpus/FUZZER/, so that every
# later run of the suite meets it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
fuzzer=${1:-}
seconds=${2:-3600}
case $fuzzer in
frame) options=(-max_len=600) ;;
font) options=(-max_len=300000 -malloc_limit_mb=33 -close_fd_mask=2) ;;
*) echo "usage: tools/fuzz.sh frame|font [SECONDS]" >&2; exit 2 ;;
esac
CC=clang CXX=clang++ build_in build-fuzz -DPLUM_FUZZ=ON -DBUILD_TESTING=OFF -DPLUM_FONT_TOOL=OFF >/dev/null
tests=$PWD/build-fuzz/tests/fuzz
kept=$tests/$fuzzer-fuzz-kept
mkdir -p "$kept" "$tests/fuzz-artifacts"
seeds=$tests/$([ "$fuzzer" = frame ] && echo fuzz-seeds || echo font-fuzz-seeds)
corpus=()
[ -d "tests/fuzz/corpus/$fuzzer" ] && corpus=("$PWD/tests/fuzz/corpus/$fuzzer")
echo "== the $fuzzer fuzzer for $seconds s, with a random seed; what it keeps goes to $kept"
status=0
(cd build-fuzz && SDL_VIDEODRIVER=dummy "$tests/${fuzzer}_fuzzer" "${options[@]}" -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$tests/fuzz-artifacts/" "$kept" "$seeds" "${corpus[@]}") || status=$?
if [ "$status" -ne 0 ]; then
    echo "== it found a failing input, in $tests/fuzz-artifacts/; to replay it:"
    echo "   cd build-fuzz && SDL_VIDEODRIVER=dummy tests/${fuzzer}_fuzzer ${options[*]} tests/fuzz-artifacts/FILE"
fi
exit "$status"
