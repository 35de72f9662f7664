# What the scripts share (play.sh, test.sh, .ci/ and the tools): installing
# missing Debian packages, building, and copying the sources.
# Sourced, not run; expects to be in the repository's top folder.

# Runs a command as root: directly when we are root, through sudo otherwise;
# never waits for a password (root_access_now asks for one beforehand).
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}

# How this user may run commands as root, asking for no password: root (is
# root), sudo (without a password now), password (sudo once the password is
# typed) or none (no sudo, or sudo will not let this user in).
root_access() {
    if [ "$(id -u)" -eq 0 ]; then
        echo root
    elif ! command -v sudo >/dev/null 2>&1; then
        echo none
    elif sudo -n true 2>/dev/null; then
        echo sudo
    elif sudo_refuses_user; then
        echo none
    else
        echo password
    fi
}

# Whether sudo refuses this user whatever the password: told to check
# without asking (-n -v), it says so, where to a user it would let in it
# says that a password is required.
sudo_refuses_user() {
    local said
    said=$(LC_ALL=C sudo -n -v 2>&1) || true
    [[ $said == *"may not run sudo"* ]]
}

# Whether there is a terminal for sudo to ask for a password on.
has_terminal() {
    { : </dev/tty; } 2>/dev/null
}

# Whether commands may now run as root without a prompt; where sudo wants
# the password and there is a terminal, it prints $1 (why) and sudo asks once.
root_access_now() {
    case $(root_access) in
    root | sudo) return 0 ;;
    password) has_terminal || return 1 ;;
    *) return 1 ;;
    esac
    echo "$1" | fold -s -w 100
    sudo -v
}

# Why commands cannot run as root here, after root_access_now has failed.
why_not_as_root() {
    if ! command -v sudo >/dev/null 2>&1; then
        echo "there is no sudo"
    elif [ "$(root_access)" = none ]; then
        echo "sudo does not let $(id -un) run commands as root"
    elif has_terminal; then
        echo "sudo did not take the password"
    else
        echo "sudo wants $(id -un)'s password, and there is no terminal to type it in"
    fi
}

# Runs apt-get as root, asking nothing (through env, since sudo clears the
# environment), and waiting up to ten minutes for another apt or dpkg to finish.
apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -q "$@"
}

# Updates the package lists, once per run. The lock on the lists is one that
# apt-get does not wait for: while another apt holds it, this tries again.
update_package_lists() {
    [ -n "${PLUM_APT_UPDATED:-}" ] && return 0
    local log tries=0
    log=$(mktemp)
    until as_root env LC_ALL=C apt-get -q update 2>"$log"; do
        if ! grep -q 'Could not get lock' "$log" || [ $((tries += 1)) -ge 60 ]; then
            cat "$log" >&2
            rm -f "$log"
            exit 1
        fi
        echo "Another apt is updating the package lists; trying again in 10 s"
        sleep 10
    done
    rm -f "$log"
    PLUM_APT_UPDATED=1
}

# Whether the named Debian package is installed.
package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# Whether the scripts may change the system (install packages, download):
# PLUM_NO_INSTALL=1 leaves it as it is, and the tests that need what is
# missing then skip, saying what.
may_change_system() {
    [ "${PLUM_NO_INSTALL:-}" != 1 ]
}

# Installs whichever of the named Debian packages are missing.
require_packages() {
    local missing=()
    local package
    for package in "$@"; do
        package_installed "$package" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if ! may_change_system; then
        echo "PLUM_NO_INSTALL=1: not installing ${missing[*]}" | fold -s -w 100
        return 0
    fi
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "This script installs packages with apt-get (Debian, Ubuntu). Please install: ${missing[*]}" >&2
        echo "(the SDL 1.2 development files, as libsdl1.2-dev or sdl12-compat, are what the game needs)" >&2
        exit 1
    fi
    if ! root_access_now "sudo asks for your password, to install the missing Debian packages as root (${missing[*]}):"; then
        # The command on one line, whatever its length, to be copied whole.
        echo "Missing Debian packages: ${missing[*]}" | fold -s -w 100 >&2
        echo "They cannot be installed from here ($(why_not_as_root)); as root, run:" >&2
        echo "    apt-get install ${missing[*]}" >&2
        echo "and then this script again." >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}" | fold -s -w 100
    update_package_lists
    apt_get install -y "${missing[@]}"
}

# Which implementation of SDL 1.2's development files is installed: classic
# (the libsdl1.2 library), compat (sdl12-compat over SDL2: libsdl1.2-compat-dev
# on Debian 12, libsdl1.2-dev itself where that is all a release ships, as on
# Debian 13), or none. Told by the source package, not by a release's number.
installed_sdl_implementation() {
    if package_installed libsdl1.2-compat-dev; then
        echo compat
    elif package_installed libsdl1.2-dev; then
        case $(dpkg-query -W -f='${source:Package}' libsdl1.2-dev) in
        sdl12-compat) echo compat ;;
        *) echo classic ;;
        esac
    else
        echo none
    fi
}

# The Debian packages the game's build needs: the tools, and the classic SDL
# 1.2 unless some SDL 1.2 is there already (either implementation will do).
build_packages() {
    echo g++ make cmake pkg-config
    if [ "$(installed_sdl_implementation)" = none ] && ! pkg-config --exists sdl 2>/dev/null; then
        echo libsdl1.2-dev
    fi
}

# Whether the release's package lists offer a package called $1.
package_offered() {
    # Read whole first: grep -q ending early would fail the pipe under pipefail.
    local policy
    policy=$(apt-cache policy "$1" 2>/dev/null)
    grep -q 'Candidate: [^(]' <<<"$policy"
}

# The first of the named packages the release offers (a package that a newer
# release renamed: the old name first), or the first name if none is.
offered_name() {
    local name
    for name in "$@"; do
        if package_offered "$name"; then
            echo "$name"
            return
        fi
    done
    echo "$1"
}

# The Debian packages ./test.sh needs besides the build's: one list, so that
# without sudo the one command to run as root names them all, and so that the
# release checks can install them into their roots ahead of the run.
# libclang-rt-dev holds the fuzzer's runtime for whichever clang the release
# makes its default (14 on Debian 12, 19 on 13), as the package clang follows
# it. The WebKit driver's package was renamed after Debian 13.
test_packages() {
    echo googletest libgtest-dev libfreetype-dev fonts-dejavu-core valgrind \
        xvfb xdotool x11-apps imagemagick libx11-dev libxtst-dev weston xwayland sway wtype grim clang libclang-rt-dev \
        desktop-file-utils appstream man-db lintian dpkg-dev emscripten brotli chromium \
        firefox-esr "$(offered_name webkit2gtk-driver webkitgtk-webdriver)" libwebkit2gtk-4.1-0
    command -v npm >/dev/null 2>&1 || echo npm
}

# Installs what the game's build needs; on systems without dpkg, checks for it.
require_build_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        for tool in c++ cmake pkg-config; do
            command -v "$tool" >/dev/null 2>&1 || { echo "Please install a C++ compiler, CMake, pkg-config and SDL 1.2's development files." >&2; exit 1; }
        done
        return 0
    fi
    require_packages $(build_packages)
}

# The dependency step of ./test.sh, the one place where the tests' needs are
# installed and downloaded: the named Debian packages that are missing (with
# apt-get, as root), and the browser tests' drivers (Playwright, puppeteer-core,
# selenium-webdriver) and Lighthouse from npm into web/node_modules, again
# whenever web/package-lock.json changes (never a browser: the tests drive
# Debian's). With PLUM_NO_INSTALL=1, nothing.
install_test_dependencies() {
    require_packages "$@"
    may_change_system || return 0
    cmp -s web/package-lock.json web/node_modules/.installed-package-lock.json && return 0
    (cd web && npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.installed-package-lock.json)
}

# Configures and builds folder $1 as build_in does, keeping the compiler's
# output in $1/build.log; prints its end only if the build fails.
build_quietly() {
    local folder=$1
    mkdir -p "$folder"
    if ! build_in "$@" >"$folder/build.log" 2>&1; then
        echo "The build in $folder/ failed; the end of $folder/build.log:"
        tail -n 60 "$folder/build.log" | fold -w 100
        return 1
    fi
}

# Configures (cheap when nothing changed) and builds what is out of date in
# folder $1, with the further CMake arguments; no test group is required
# unless they say so. Each step's failure is this function's (callers test it
# in an if, where set -e does not reach).
build_in() {
    local folder=$1
    shift
    local werror=OFF
    [ "${CI:-}" = "true" ] && werror=ON
    cmake -S . -B "$folder" -DPLUM_WERROR=$werror -DPLUM_REQUIRE_ALL_TESTS=OFF "$@" >/dev/null || return 1
    cmake --build "$folder" -j "$(nproc 2>/dev/null || echo 2)" || return 1
}

# Copies the files of this checkout (with any uncommitted changes, without
# build folders) into folder $1, as a fresh clone would hold them.
copy_sources() {
    mkdir -p "$1"
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
            tar --null -T - -cf - | tar -xf - -C "$1"
    else
        tar --exclude='./build' --exclude='./build-*' --exclude='./web/node_modules' -cf - . | tar -xf - -C "$1"
    fi
}
