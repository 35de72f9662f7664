#!/bin/sh
# A bounded fuzzing run that plays out the same way every time: the fuzzer
# ($2) with the options that follow, a fixed -seed and -runs among them, over
# the folders of first inputs named with them (the seeds the build writes,
# and the corpus committed in tests/fuzz/corpus/, which holds what earlier
# runs found). What the run finds new goes to folder $1, made afresh for it,
# never into those folders, so that the next run starts from the same inputs.
#   replay.sh WORK_FOLDER FUZZER OPTION... FOLDER...
set -eu
work=$1
fuzzer=$2
shift 2
rm -rf "$work"
mkdir -p "$work"
# libFuzzer keeps what it finds in the first folder it is given.
exec "$fuzzer" "$work" "$@"
