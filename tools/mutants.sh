#!/usr/bin/env bash
# Plants the faults of tools/planted_faults.txt, one at a time, each in a
# scratch copy of the tree (never in this one), and runs the whole headless
# suite on it: every fault is a rule a player would notice broken, or a slip
# in the shell that would hurt one, and the tests the table names for it must
# fail. The suite is judged only once it passes unchanged: each copy runs it
# first, and if it fails there, nothing is claimed.
#
#   tools/mutants.sh [NAME...]    all faults, or only the named ones
#
# Each fault's suite is the programs that hold the tests named for it, run
# whole. One line a fault: "caught by" the named tests that failed (and any
# other test of those programs that failed too, which the table does not
# name), "SURVIVED", or
# "ERROR" when the fault cannot be judged: its text is not in its file
# exactly once, the planted copy does not build, or the suite runs out of
# time. Exits non-zero unless every fault was caught by a test the table names.
# PLUM_MUTANT_JOBS (default 2) scratch copies are built and tested side by
# side, each with make -j2; on two cores the whole table takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh

table=tools/planted_faults.txt
programs=(plum_rules_tests plum_tests plum_exit_tests)
# A suite that takes longer than this has hung: a fault that makes a loop
# endless is an error of the table, not a catch. And no program may take
# more memory than this (in KiB): a test that fails without end can fill it.
suite_seconds=600
memory_kib=$((4 << 20))

# The table's faults, field by field: names[k], files[k], wases[k], nows[k], catchers[k].
names=() files=() wases=() nows=() catchers=()
read_table() {
    local line key value
    while IFS= read -r line; do
        case $line in
        '' | '#'*) continue ;;
        '  '*)
            key=${line#  }
            value=${key#*: }
            key=${key%%: *}
            case $key in
            in) files+=("$value") ;;
            was) wases+=("$value") ;;
            now) nows+=("$value") ;;
            'caught by') catchers+=("$value") ;;
            *) echo "$table: no field called $key: $line" >&2; exit 2 ;;
            esac ;;
        *) names+=("$line") ;;
        esac
    done <"$table"
    local count=${#names[@]}
    if [ ${#files[@]} -ne "$count" ] || [ ${#wases[@]} -ne "$count" ] || [ ${#nows[@]} -ne "$count" ] ||
        [ ${#catchers[@]} -ne "$count" ]; then
        echo "$table: every fault needs in, was, now and caught by" >&2
        exit 2
    fi
}

# Copies the tree into $1 as a fresh clone would hold it and configures its build there.
prepare_copy() {
    local copy=$1
    copy_sources "$copy"
    cmake -S "$copy" -B "$copy/build" -DBUILD_TESTING=ON -DPLUM_FONT_TOOL=OFF >"$copy/configure.log" 2>&1
}

# The tests GoogleTest's log $1 started and did not pass (failed, skipped, or
# still running when the program ended), one a line.
unpassed_tests() {
    awk '/^\[ RUN      \] / { running[$4] = 1 }
         /^\[       OK \] / { delete running[$4] }
         END { for (test in running) print test }' "$1" | sort
}

# The test GoogleTest's log $1 was running when the program ended.
last_started_test() {
    awk '/^\[ RUN      \] / { test = $4 } /^\[ *(OK|FAILED|SKIPPED) *\] / { test = "" } END { print test }' "$1"
}

# Runs program $2 of copy $1, every test of it but the ones in $3 (a
# GoogleTest filter of tests to leave out, or ""); appends the tests that
# did not pass to $1/unpassed. A test that ends the program with status 0
# passes under CTest, where each test is a process of its own: it is left
# out and the rest run again. Prints "out of time" if the program hangs.
run_program() {
    local copy=$1 program=$2 left_out=$3 early=$1/ended-early log=$1/$2.log status=0
    rm -f "$early"
    (ulimit -v "$memory_kib" && cd "$copy/build" && SDL_VIDEODRIVER=dummy TEST_PREMATURE_EXIT_FILE=$early \
        timeout "$suite_seconds" "./tests/$program" ${left_out:+"--gtest_filter=-$left_out"} >"$log" 2>&1) ||
        status=$?
    if [ "$status" -eq 124 ]; then
        echo "out of time in $program"
        return
    fi
    if [ "$status" -eq 0 ] && [ -e "$early" ]; then
        local quitter
        quitter=$(last_started_test "$log")
        if [ -z "$quitter" ]; then
            echo "$program (ended with status 0 outside any test)" >>"$copy/unpassed"
            return
        fi
        run_program "$copy" "$program" "${left_out:+$left_out:}$quitter"
        return
    fi
    unpassed_tests "$log" >>"$copy/unpassed"
    if [ "$status" -ne 0 ] && [ -z "$(unpassed_tests "$log")" ]; then
        echo "$program (ended with status $status after its tests)" >>"$copy/unpassed"
    fi
}

# Builds copy $1 and runs the programs of its headless suite that follow
# (every test of each): "ran" (the tests that did not pass are in
# $1/unpassed), or why it could not be judged.
run_suite() {
    local copy=$1 program outcome
    shift
    cmake --build "$copy/build" --target "$@" -j 2 >"$copy/build.log" 2>&1 ||
        { echo "the planted copy does not build: $(grep -m1 -E 'error' "$copy/build.log")"; return; }
    : >"$copy/unpassed"
    for program in "$@"; do
        outcome=$(run_program "$copy" "$program" "")
        [ -z "$outcome" ] || { echo "$outcome"; return; }
    done
    echo ran
}

# Lists the tests of each program of copy $1 into $1/tests-of-PROGRAM, one a line.
list_tests() {
    local program
    for program in "${programs[@]}"; do
        "$1/build/tests/$program" --gtest_list_tests |
            awk '/^[^ ]/ { suite = $1; next } { print suite $1 }' >"$1/tests-of-$program"
    done
}

# The programs of copy $1 that hold a test the table names for fault $2: the
# ones its suite is run with (a fault in the rules need not wait for the shell's tests).
programs_for() {
    local program test
    for program in "${programs[@]}"; do
        while IFS= read -r test; do
            if named_in "$test" "${catchers[$2]}"; then
                echo "$program"
                break
            fi
        done <"$1/tests-of-$program"
    done
}

# Whether test $1 is one of the comma-separated GoogleTest patterns $2.
named_in() {
    local pattern patterns
    IFS=',' read -r -a patterns <<<"$2"
    for pattern in "${patterns[@]}"; do
        pattern=${pattern# }
        # shellcheck disable=SC2053 # the pattern's * is GoogleTest's wildcard
        [[ $1 == $pattern ]] && return 0
    done
    return 1
}

# Plants fault $2 in copy $1: its file must hold the text exactly once.
plant() {
    local file=$1/${files[$2]}
    [ "$(grep -cF -- "${wases[$2]}" "$file")" = 1 ] || return 1
    cp "$file" "$file.orig"
    local content
    content=$(<"$file")
    printf '%s\n' "${content/"${wases[$2]}"/"${nows[$2]}"}" >"$file"
}

# Puts the planted file back, newer than its object so the next build recompiles it.
unplant() {
    mv "$1/${files[$2]}.orig" "$1/${files[$2]}"
    touch "$1/${files[$2]}"
}

# Judges fault $2 in copy $1: one line saying how it went.
judge() {
    local copy=$1 k=$2 outcome test caught=() others=()
    if ! plant "$copy" "$k"; then
        echo "${names[$k]}: ERROR: the text is not in ${files[$k]} exactly once"
        return
    fi
    local chosen
    chosen=$(programs_for "$copy" "$k")
    if [ -z "$chosen" ]; then
        unplant "$copy" "$k"
        echo "${names[$k]}: ERROR: no test of the suite is one the table names (${catchers[$k]})"
        return
    fi
    # shellcheck disable=SC2086 # a list of program names
    outcome=$(run_suite "$copy" $chosen)
    unplant "$copy" "$k"
    if [ "$outcome" != ran ]; then
        echo "${names[$k]}: ERROR: $outcome"
        return
    fi
    while IFS= read -r test; do
        if named_in "$test" "${catchers[$k]}"; then caught+=("$test"); else others+=("$test"); fi
    done <"$copy/unpassed"
    if [ ${#caught[@]} -gt 0 ]; then
        echo "${names[$k]}: caught by ${caught[*]}${others:+ (also failed, not named in the table: ${others[*]})}"
    elif [ ${#others[@]} -gt 0 ]; then
        echo "${names[$k]}: SURVIVED the tests named for it (${catchers[$k]}); failed instead: ${others[*]}"
    else
        echo "${names[$k]}: SURVIVED"
    fi
}

# In copy $1: the unchanged suite, then every selected fault whose place in
# the selection is $2 modulo $3; one result line per fault, or the baseline's failure.
run_share() {
    local copy=$1 share=$2 shares=$3 index outcome
    if ! prepare_copy "$copy"; then
        echo "BASELINE: the unchanged copy does not configure (see $copy/configure.log)"
        return
    fi
    outcome=$(run_suite "$copy" "${programs[@]}")
    if [ "$outcome" != ran ]; then
        echo "BASELINE: the unchanged copy could not be judged: ${outcome/planted/unchanged}"
        return
    fi
    if [ -s "$copy/unpassed" ]; then
        echo "BASELINE: the unchanged suite does not pass: $(tr '\n' ' ' <"$copy/unpassed")"
        return
    fi
    list_tests "$copy"
    for index in "${!selected[@]}"; do
        [ $((index % shares)) -eq "$share" ] && judge "$copy" "${selected[$index]}"
    done
}

read_table
selected=()
for k in "${!names[@]}"; do
    if [ $# -eq 0 ] || printf '%s\n' "$@" | grep -qxF -- "${names[$k]}"; then selected+=("$k"); fi
done
[ ${#selected[@]} -gt 0 ] || { echo "no fault of that name in $table" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/plum-mutants-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
shares=${PLUM_MUTANT_JOBS:-2}
[ "$shares" -le ${#selected[@]} ] || shares=${#selected[@]}
start_s=$SECONDS
for share in $(seq 0 $((shares - 1))); do
    run_share "$scratch/copy$share" "$share" "$shares" >"$scratch/results$share" &
done
wait
if grep -h '^BASELINE: ' "$scratch"/results*; then
    echo "no planted fault was judged: the suite must pass unchanged first"
    exit 1
fi
cat "$scratch"/results*
total=${#selected[@]}
caught=$(cat "$scratch"/results* | grep -c ': caught by ' || true)
echo "$caught of $total planted faults caught by the tests named for them in $((SECONDS - start_s)) s"
[ "$caught" -eq "$total" ]
