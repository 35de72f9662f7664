# Shared by play.sh and test.sh: installs missing Debian packages and builds.
# Sourced, not run; expects to be in the repository's top folder.

# Runs a command as root: directly when we are root, through sudo otherwise.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whichever of the named Debian packages are missing, updating the package lists once.
require_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "This script installs packages with apt-get (Debian, Ubuntu). Please install: $*" >&2
        echo "(the SDL 1.2 development files, as libsdl1.2-dev or sdl12-compat, are what the game needs)" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    if [ -z "${PLUM_APT_UPDATED:-}" ]; then
        as_root apt-get update -q
        PLUM_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q "${missing[@]}"
}

# The build tools and SDL 1.2; either implementation of SDL 1.2 that is present will do.
require_build_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        for tool in c++ cmake pkg-config; do
            command -v "$tool" >/dev/null 2>&1 || { echo "Please install a C++ compiler, CMake, pkg-config and SDL 1.2's development files." >&2; exit 1; }
        done
        return 0
    fi
    require_packages g++ make cmake pkg-config
    pkg-config --exists sdl || require_packages libsdl1.2-dev
}

# Configures (cheap when nothing changed) and builds what is out of date in folder $1.
build_in() {
    local folder=$1
    shift
    local werror=OFF
    [ "${CI:-}" = "true" ] && werror=ON
    cmake -S . -B "$folder" -DPLUM_WERROR=$werror "$@" >/dev/null
    cmake --build "$folder" -j "$(nproc 2>/dev/null || echo 2)"
}
