#!/usr/bin/env bash
# Plants one-line faults in the game, one at a time, each in a scratch copy
# of the tree (never in this one), and runs the headless suite on it: every
# fault below is a rule a player would notice broken, or a slip in the shell
# that would hurt one (the page's clipping, the player's SDL settings, a
# screen of another format), so the suite must go red for each. Prints "caught" or "SURVIVED" per fault and exits non-zero
# if any fault survives or cannot be planted.
#
#   tools/mutants.sh [NAME...]    all faults, or only the named ones
#
# PLUM_MUTANT_JOBS (default 2) scratch copies are built and tested side by
# side, each with make -j2; on two cores the whole table takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

# One fault a line: name @@ file @@ the text as it stands @@ the text with the fault.
read -r -d '' fault_table <<'TABLE' || true
drain-first-key-wins @@ src/shell/loop.cpp @@ if (key != no_key) pending_key = key; @@ if (key != no_key && pending_key == no_key) pending_key = key;
escape-quits-when-pressed @@ src/shell/loop.cpp @@ int32_t key = translate_key(key_symbol(event)); @@ if (key_symbol(event) == SDLK_ESCAPE) quit_game(); int32_t key = translate_key(key_symbol(event));
every-key-release-quits @@ src/shell/loop.cpp @@ event.type == SDL_KEYUP && key_symbol(event) == quit_symbol @@ event.type == SDL_KEYUP
speed-grows-every-100-steps @@ src/game/play.cpp @@ if (game.speedup_countdown_ms < 0) { @@ if (game.speedup_countdown_ms <= 0) {
interval-rounded @@ src/game/record.hpp @@ return 100000 / speed > 1 ? 100000 / speed : 1; @@ return static_cast<int32_t>(100000.0 / speed + 0.5) > 1 ? static_cast<int32_t>(100000.0 / speed + 0.5) : 1;
countdown-keeps-overshoot @@ src/game/play.cpp @@ game.digit_countdown_ms = game.digit_interval_ms; @@ game.digit_countdown_ms += game.digit_interval_ms;
easing-by-quarters @@ src/game/play.cpp @@ (resting_x + 7.0 * scroll_x) * 0.125 @@ (resting_x + 3.0 * scroll_x) * 0.25
match-shifts-half-a-cell @@ src/game/play.cpp @@ game.scroll_x += static_cast<float>(cell_px); @@ game.scroll_x += static_cast<float>(cell_px / 2);
every-typed-digit-matched-at-once @@ src/game/play.cpp @@ if (game.typed[0] == '\0' || game.typed[0] != game.target[0]) return; @@ while (game.typed[0] != '\0' && game.typed[0] == game.target[0]) { drop_first_char(game.typed); drop_first_char(game.target); game.scroll_x += static_cast<float>(cell_px); } return;
typed-holds-22 @@ src/game/play.cpp @@ typed_length < max_row_length) { @@ typed_length <= max_row_length) {
game-over-at-22 @@ src/game/play.cpp @@ if (target_length >= max_row_length) @@ if (target_length > max_row_length)
steps-while-21-wait @@ src/game/play.cpp @@ while (row_length < max_row_length && ticks_after @@ while (ticks_after
full-row-stall-plays-on @@ src/game/play.cpp @@ next_digit_due_before(now_ms)) target_length = row_length; @@ next_digit_due_before(now_ms)) {}
warning-from-10 @@ src/game/play.cpp @@ if (target_length > 10 && @@ if (target_length >= 10 &&
warning-blink-mask @@ src/game/play.cpp @@ (now_ms & warning_blink_mask) @@ (now_ms & 0x100)
title-blink-mask @@ src/game/title.cpp @@ (now_ms & prompt_blink_mask) @@ (now_ms & 0x300)
game-over-blink-mask @@ src/game/game_over.cpp @@ (now_ms & prompt_blink_mask) @@ (now_ms & 0x780)
restart-divides-by-1.5 @@ src/game/game_over.cpp @@ restart_speed_divisor = 1.75; @@ restart_speed_divisor = 1.5;
restart-speed-rounded @@ src/game/game_over.cpp @@ game.speed / restart_speed_divisor) @@ game.speed / restart_speed_divisor + 0.5)
credit-line-every-2048-ms @@ src/game/frame.cpp @@ >> 12) & 3] @@ >> 11) & 3]
glyph-left-of-the-screen-dropped @@ src/shell/desktop/video.cpp @@ if (font == nullptr) return; @@ if (font == nullptr || x < 0) return;
sdl-variable-overrides-the-players @@ src/shell/sdl_layer.cpp @@ if (std::getenv(name) != nullptr) return; @@ if (false) return;
sdl-variables-left-set @@ src/shell/sdl_layer.cpp @@ for (int k = 0; k < chosen_count; ++k) @@ for (int k = 0; k < 0; ++k)
parachute-put-back @@ src/shell/surroundings.cpp @@ SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) @@ SDL_Init(SDL_INIT_VIDEO)
depth-conversion-skipped @@ src/shell/desktop/font.cpp @@ loaded = in_format(loaded, format, name); @@ (void)format;
bgr-screen-takes-the-games-words @@ src/shell/screen_format.cpp @@ format->Rmask == 0x00FF0000u && format->Gmask == 0x0000FF00u && format->Bmask == 0x000000FFu @@ format->Rmask >> format->Rshift == 0xFF && format->Gmask >> format->Gshift == 0xFF && format->Bmask >> format->Bshift == 0xFF
page-clip-one-past-the-edge @@ src/shell/glyph_copy.cpp @@ if (start + length > limit) length = limit - start; @@ if (start + length > limit) length = limit - start + 1;
page-copy-one-row-too-many @@ src/shell/glyph_copy.cpp @@ row < copy.h; @@ row <= copy.h;
TABLE
mapfile -t faults <<<"$fault_table"

# Field $2 (1 name, 2 file, 3 text, 4 fault) of table row $1.
field() {
    local rest=$1 k
    for ((k = 1; k < $2; k++)); do rest=${rest#* @@ }; done
    printf '%s' "${rest%% @@ *}"
}

# Copies the tree into $1 (sources only) and builds the headless suite there.
prepare_copy() {
    local copy=$1
    mkdir -p "$copy"
    git ls-files -z | xargs -0 cp --parents -t "$copy"
    cmake -S "$copy" -B "$copy/build" -DBUILD_TESTING=ON -DPLUM_FONT_TOOL=OFF >"$copy/configure.log" 2>&1
    cmake --build "$copy/build" --target plum_rules_tests plum_tests plum_exit_tests -j 2 >"$copy/build.log" 2>&1
}

# Plants fault $2 in copy $1: the file must hold the text exactly once.
plant() {
    local copy=$1 row=$2 file from to content
    file=$copy/$(field "$row" 2)
    from=$(field "$row" 3)
    to=$(field "$row" 4)
    [ "$(grep -cF -- "$from" "$file")" = 1 ] || return 1
    cp "$file" "$file.orig"
    content=$(<"$file")
    printf '%s\n' "${content/"$from"/"$to"}" >"$file"
}

# Puts the planted file back, newer than its object so the next build recompiles it.
unplant() {
    local copy=$1 row=$2 file
    file=$copy/$(field "$row" 2)
    mv "$file.orig" "$file"
    touch "$file"
}

# Builds copy $1 and runs its headless suite, the rules first (the quicker):
# "passed", "failed" or "ended early".
run_suite() {
    local copy=$1 program
    cmake --build "$copy/build" --target plum_rules_tests plum_tests plum_exit_tests -j 2 >"$copy/build.log" 2>&1 \
        || { echo failed; return; }
    # A test that quits with status 0 passes under ctest, where each test is a
    # process of its own; here all share one, which gtest's marker file shows
    # when it ends early. That counts as passing, not as caught.
    local early=$copy/ended-early
    rm -f "$early"
    for program in plum_rules_tests plum_tests plum_exit_tests; do
        if ! (cd "$copy/build" && SDL_VIDEODRIVER=dummy TEST_PREMATURE_EXIT_FILE=$early \
            timeout 600 "./tests/$program" --gtest_fail_fast >"$copy/suite.log" 2>&1); then
            echo failed
            return
        fi
        [ -e "$early" ] && { echo "ended early"; return; }
    done
    echo passed
}

# Tries every fault whose index is $2 modulo $3 in copy $1; one result line per fault.
run_share() {
    local copy=$1 share=$2 shares=$3 index row name outcome
    prepare_copy "$copy" || { echo "ERROR building the scratch copy (see $copy/build.log)"; return; }
    for index in "${!selected[@]}"; do
        [ $((index % shares)) -eq "$share" ] || continue
        row=${selected[$index]}
        name=$(field "$row" 1)
        if ! plant "$copy" "$row"; then
            echo "$name: CANNOT PLANT (the text is not in $(field "$row" 2) exactly once)"
            continue
        fi
        outcome=$(run_suite "$copy")
        if [ "$outcome" = passed ]; then
            echo "$name: SURVIVED"
        elif [ "$outcome" = "ended early" ]; then
            echo "$name: SURVIVED (a test quit with status 0, which passes under ctest)"
        else
            local first
            first=$(grep -m1 -E '^\[  FAILED  \]' "$copy/suite.log" || true)
            echo "$name: caught ${first:+by ${first#*] }}"
        fi
        unplant "$copy" "$row"
    done
}

selected=()
for row in "${faults[@]}"; do
    name=$(field "$row" 1)
    if [ $# -eq 0 ] || printf '%s\n' "$@" | grep -qxF -- "$name"; then selected+=("$row"); fi
done
[ ${#selected[@]} -gt 0 ] || { echo "no fault of that name" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/plum-mutants-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
shares=${PLUM_MUTANT_JOBS:-2}
start_s=$SECONDS
for share in $(seq 0 $((shares - 1))); do
    run_share "$scratch/copy$share" "$share" "$shares" >"$scratch/results$share" &
done
wait
cat "$scratch"/results*
total=${#selected[@]}
caught=$(cat "$scratch"/results* | grep -c ': caught' || true)
echo "$caught of $total planted faults caught in $((SECONDS - start_s)) s"
[ "$caught" -eq "$total" ]
