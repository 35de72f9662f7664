#!/usr/bin/env bash
# What the game costs on the title screen, in a window, on each SDL 1.2 stack
# this machine has: the system's library, and on Debian 12 also the
# compatibility layer's own package, put in front of the classic library with
# LD_LIBRARY_PATH. Each stack in an X window on a 1920x1080 Xvfb, and, where
# it opens Wayland windows (not the classic library), on sway's headless
# compositor with a 1920x1080 output; both desktops make the game's window 2x.
# The stacks and desktops take turns round by round, so a busy machine weighs
# on all of them alike. For each: the pass and the first frame, timed inside
# the process (bench/pass_clock.cpp); then the game itself, whose resident
# memory, threads (and how many are Mesa's llvmpipe threads), OpenGL and
# Vulkan libraries are read from /proc after 2 s on the title screen, and
# whose CPU, and the display server's, is counted over the next 5 s from
# /proc/PID/stat. The game's loop never sleeps, so one core is its floor.
#
# Usage: bench/releases.sh [ROUNDS]       builds, measures, prints a line a
#                                          measurement and the table of medians
#        bench/releases.sh --table FILE... the table of medians of such lines
#                                          (from several machines or roots)
set -euo pipefail
cd "$(dirname "$0")/.."

# The median of the numbers on standard input, and their least and greatest, as "median min max".
spread() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "%s %s %s\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

# The table of medians (least and greatest in brackets) of the measurement
# lines in the files, one row a stack and desktop, with the pass and memory
# as ratios against the baseline: the classic library on X11 where it was
# measured, else the first stack in the files; its rows come first.
table() {
    local lines
    lines=$(cat "$@" | grep '^measured	' || true)
    [ -n "$lines" ] || { echo "no measurements in $*" >&2; return 1; }
    local baseline
    baseline=$(cut -f2 <<<"$lines" | grep -m1 'classic' || cut -f2 <<<"$lines" | head -1)
    printf '| stack | desktop | window | pass (µs) | first frame (ms) | VmRSS (MiB) | threads (llvmpipe) | GL/Vulkan loaded | cores busy: game | cores busy: display server | rounds |\n'
    printf '|---|---|---|---|---|---|---|---|---|---|---|\n'
    local base_pass base_rss
    base_pass=$(awk -F'\t' -v s="$baseline" '$2 == s && $3 == "x11" { print $5 }' <<<"$lines" | spread | cut -d' ' -f1)
    base_rss=$(awk -F'\t' -v s="$baseline" '$2 == s && $3 == "x11" { print $7 }' <<<"$lines" | spread | cut -d' ' -f1)
    local stack desktop
    while IFS=$'\t' read -r stack desktop; do
        row() { awk -F'\t' -v s="$stack" -v d="$desktop" -v c="$1" '$2 == s && $3 == d { print $c }' <<<"$lines"; }
        local pass first rss threads llvmpipe libs window cores server rounds
        pass=$(row 5 | spread)
        first=$(row 6 | spread)
        rss=$(row 7 | spread)
        threads=$(row 8 | spread | cut -d' ' -f1)
        llvmpipe=$(row 9 | spread | cut -d' ' -f1)
        libs=$(row 10 | sort | uniq | paste -sd/)
        window=$(row 11 | sort | uniq | paste -sd/)
        cores=$(row 12 | spread)
        server=$(row 13 | spread)
        rounds=$(row 5 | wc -l)
        awk -v stack="$stack" -v desktop="$desktop" -v pass="$pass" -v first="$first" -v rss="$rss" \
            -v threads="$threads" -v llvmpipe="$llvmpipe" -v libs="$libs" -v window="$window" -v cores="$cores" -v server="$server" \
            -v rounds="$rounds" -v base_pass="$base_pass" -v base_rss="$base_rss" '
            function cell(text, digits, base,    v, out) {
                split(text, v, " ")
                out = sprintf("%." digits "f (%." digits "f–%." digits "f)", v[1], v[2], v[3])
                if (base > 0) out = out sprintf(", %.2f×", v[1] / base)
                return out
            }
            BEGIN {
                printf "| %s | %s | %s | %s | %s | %s | %s (%s) | %s | %s | %s | %d |\n", stack, desktop, window,
                    cell(pass, 0, base_pass), cell(first, 0, 0), cell(rss, 1, base_rss), threads, llvmpipe,
                    libs, cell(cores, 2, 0), cell(server, 2, 0), rounds
            }'
    done < <(cut -f2,3 <<<"$lines" | awk -F'\t' -v b="$baseline" '
        !seen[$0]++ { if ($1 == b) print; else rest[++n] = $0 }
        END { for (k = 1; k <= n; k++) print rest[k] }')
}

if [ "${1:-}" = --table ]; then
    shift
    table "$@"
    exit 0
fi

. tools/setup.sh
. tools/x_display.sh
rounds=${1:-5}
require_build_packages
require_packages xvfb procps
build_in build-releases -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-releases --target plum_pass_clock >/dev/null
build=$PWD/build-releases
work=$(mktemp -d)
chmod 0755 "$work"
ticks_per_s=$(getconf CLK_TCK)

# The upstream version of an installed package: its Debian version less epoch, revision and repack marks.
upstream_version() {
    dpkg-query -W -f='${Version}' "$1" | sed 's/^[0-9]*://; s/[+~-].*//'
}

# The package that holds the library the loader finds by name $1 in folder
# $2 (the loader's own path if empty): "package source" or "".
package_of_library() {
    local path
    if [ -n "$2" ]; then
        path=$2/$1
    else
        path=$(/sbin/ldconfig -p | awk -v n="$1" '$1 == n && /x86-64/ { print $NF; exit }')
    fi
    [ -e "$path" ] || return 0
    local package
    package=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1) || return 0
    [ -n "$package" ] && echo "$package $(dpkg-query -W -f='${source:Package}' "$package")"
}

# The stack under libSDL-1.2.so.0 as found in folder $1 (the loader's path if
# empty), named with its upstream versions, layer over layer.
stack_name() {
    local package source
    read -r package source <<<"$(package_of_library libSDL-1.2.so.0 "$1")"
    case $source in
    sdl12-compat) ;;
    "") echo "unknown SDL 1.2"; return ;;
    *) echo "classic SDL $(upstream_version "$package")"; return ;;
    esac
    local name
    name="sdl12-compat $(upstream_version "$package")"
    read -r package source <<<"$(package_of_library libSDL2-2.0.so.0 "")"
    case $source in
    sdl2-compat)
        local sdl3
        read -r sdl3 _ <<<"$(package_of_library libSDL3.so.0 "")"
        echo "$name over sdl2-compat $(upstream_version "$package") over SDL3 $(upstream_version "$sdl3")" ;;
    *) echo "$name over SDL2 $(upstream_version "$package")" ;;
    esac
}

# The stacks: "folder|name|desktops", the folder put in front with LD_LIBRARY_PATH ("" for the system's).
stacks=()
system_name=$(stack_name "")
case $system_name in
classic*) stacks+=("|$system_name|x11") ;;
*) stacks+=("|$system_name|x11 wayland") ;;
esac
compat_folder=/usr/lib/$(gcc -dumpmachine)/sdl12-compat
if [ -e "$compat_folder/libSDL-1.2.so.0" ]; then
    stacks+=("$compat_folder|$(stack_name "$compat_folder")|x11 wayland")
fi
have_sway=false
command -v sway >/dev/null 2>&1 && have_sway=true

sway_pid=
cleanup() {
    kill "${game_pid:-}" "${sway_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Starts sway headless with a 1920x1080 output, the game's window floating at
# the size it asks for; as nobody when run as root, since sway before 1.8
# refuses root (root's programs still reach its sockets). Sets sway_pid,
# sway_runtime (its XDG_RUNTIME_DIR, 0700), sway_socket and sway_ipc.
start_sway() {
    sway_runtime=$work/sway
    mkdir -m 0700 "$sway_runtime"
    local as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody "$sway_runtime"
        as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    fi
    printf '%s\n' 'xwayland disable' 'output HEADLESS-1 resolution 1920x1080 scale 1' \
        'for_window [app_id="^plumvelderquisbanoth$"] floating enable' >"$sway_runtime/sway.conf"
    env -i PATH="$PATH" HOME="$sway_runtime" XDG_RUNTIME_DIR="$sway_runtime" WLR_BACKENDS=headless \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        "${as_user[@]}" sway -c "$sway_runtime/sway.conf" \
        </dev/null >"$sway_runtime/sway.log" 2>&1 &
    sway_pid=$!
    local tries=0
    until ls "$sway_runtime"/sway-ipc.* >/dev/null 2>&1 && ls "$sway_runtime"/wayland-? >/dev/null 2>&1; do
        kill -0 "$sway_pid" 2>/dev/null || { cat "$sway_runtime/sway.log" >&2; echo "sway ended as it started" >&2; exit 1; }
        [ $((tries += 1)) -lt 300 ] || { echo "sway made no sockets in 30 s" >&2; exit 1; }
        sleep 0.1
    done
    local sockets=("$sway_runtime"/wayland-?)
    sway_socket=$(basename "${sockets[0]}")
    local ipc=("$sway_runtime"/sway-ipc.*)
    sway_ipc=${ipc[0]}
}

# Sets desktop_environment to the env command that gives a stack ($1: its
# folder) a desktop ($2: x11 or wayland) and nothing of the session's own.
environment_for() {
    desktop_environment=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR -u LD_LIBRARY_PATH)
    [ -n "$1" ] && desktop_environment+=(LD_LIBRARY_PATH="$1")
    if [ "$2" = x11 ]; then
        desktop_environment+=(DISPLAY="$xvfb_display")
    else
        desktop_environment+=(XDG_RUNTIME_DIR="$sway_runtime" WAYLAND_DISPLAY="$sway_socket")
    fi
}

# The CPU time of process $1 so far, in clock ticks (user and system, all its threads).
cpu_ticks() {
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# The OpenGL and Vulkan libraries process $1 has mapped, as "GL+Vulkan+LLVM" or "none".
graphics_libraries() {
    local maps found=()
    maps=$(cat "/proc/$1/maps")
    grep -qE '/lib(GL|GLX|EGL|GLESv2)[._]' <<<"$maps" && found+=(GL)
    grep -qE '/libvulkan' <<<"$maps" && found+=(Vulkan)
    grep -qE '/libLLVM' <<<"$maps" && found+=(LLVM)
    [ ${#found[@]} -gt 0 ] && (IFS=+; echo "${found[*]}") || echo none
}

# The size of the game's window on desktop $1, as "1280x960"; "?" where it cannot be read.
window_size() {
    if [ "$1" = x11 ]; then
        command -v xdotool >/dev/null 2>&1 || { echo '?'; return; }
        DISPLAY=$xvfb_display xdotool search --name '^Plumvelderquisbanoth$' getwindowgeometry 2>/dev/null |
            awk '$1 == "Geometry:" { print $2; found = 1; exit } END { if (!found) print "?" }'
    else
        # The one window on the output is the game's: the first window_rect of some width.
        SWAYSOCK=$sway_ipc swaymsg -t get_tree 2>/dev/null | tr -d ' \n' |
            grep -o '"window_rect":{[^}]*}' | sed 's/.*"width":\([0-9]*\),"height":\([0-9]*\).*/\1x\2/' |
            awk -F x '$1 > 0 { print; found = 1; exit } END { if (!found) print "?" }'
    fi
}

# One measurement of a stack ($1 folder, $2 name) on a desktop ($3), as a
# tab-separated line: measured, stack, desktop, round, pass (µs), first frame
# (ms), VmRSS (MiB), threads, llvmpipe threads, graphics libraries, the
# window's size, game's cores busy, display server's cores busy.
measure() {
    local folder=$1 name=$2 desktop=$3 round=$4
    local server_pid=$xvfb_pid
    [ "$desktop" = wayland ] && server_pid=$sway_pid
    environment_for "$folder" "$desktop"
    # From the build folder, where the font is.
    (cd "$build" && exec "${desktop_environment[@]}" PLUM_SPAWNED_MS="$(date +%s%3N)" ./bench/plum_pass_clock) 2>"$work/clock" ||
        { echo "the pass clock failed on $name, $desktop:" >&2; cat "$work/clock" >&2; return 0; }
    local pass first
    pass=$(awk '$1 == "pass_us" { print $2 }' "$work/clock")
    first=$(awk '$1 == "first_frame_ms" { print $2 }' "$work/clock")
    (cd "$build" && exec "${desktop_environment[@]}" ./plumvelderquisbanoth) </dev/null >/dev/null 2>"$work/game" &
    game_pid=$!
    sleep 2
    if ! kill -0 "$game_pid" 2>/dev/null; then
        echo "the game ended on the title screen, on $name, $desktop:" >&2
        cat "$work/game" >&2
        game_pid=
        return 0
    fi
    local game_before server_before game_after server_after
    game_before=$(cpu_ticks "$game_pid") server_before=$(cpu_ticks "$server_pid")
    sleep 5
    game_after=$(cpu_ticks "$game_pid") server_after=$(cpu_ticks "$server_pid")
    local rss threads llvmpipe libs window
    rss=$(awk '$1 == "VmRSS:" { printf "%.1f", $2 / 1024 }' "/proc/$game_pid/status")
    threads=$(awk '$1 == "Threads:" { print $2 }' "/proc/$game_pid/status")
    llvmpipe=$(cat /proc/"$game_pid"/task/*/comm | grep -c '^llvmpipe' || true)
    libs=$(graphics_libraries "$game_pid")
    window=$(window_size "$desktop")
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
    printf 'measured\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$desktop" "$round" "$pass" "$first" \
        "$rss" "$threads" "$llvmpipe" "$libs" "$window" \
        "$(awk -v a="$game_before" -v b="$game_after" -v t="$ticks_per_s" 'BEGIN { printf "%.2f", (b - a) / t / 5 }')" \
        "$(awk -v a="$server_before" -v b="$server_after" -v t="$ticks_per_s" 'BEGIN { printf "%.2f", (b - a) / t / 5 }')"
}

echo "# $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) at the start, $(date -u +%FT%TZ)"
start_xvfb 1920x1080x24
if $have_sway; then start_sway; else echo "# sway is not installed: X11 only"; fi
for round in $(seq "$rounds"); do
    for entry in "${stacks[@]}"; do
        IFS='|' read -r folder name desktops <<<"$entry"
        for desktop in $desktops; do
            [ "$desktop" = wayland ] && ! $have_sway && continue
            measure "$folder" "$name" "$desktop" "$round" >>"$work/lines"
            tail -n 1 "$work/lines"
        done
    done
done
echo "# load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
echo
table "$work/lines"
