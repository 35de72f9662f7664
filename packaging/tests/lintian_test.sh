#!/usr/bin/env bash
# Builds the .deb in a folder of its own, checks the dependencies in its
# control file, and runs Debian's lintian over it, which must print nothing:
# no error and no warning.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
chmod 755 "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/plumvelderquisbanoth_*.deb)

# Either implementation of SDL 1.2 will do, so no other term may name one of
# them alone; the C library's version comes from the program's symbols.
depends=$(dpkg-deb -f "$deb" Depends)
sdl_terms=$(tr ',' '\n' <<<"$depends" | grep -c libsdl || true)
if [[ $depends != "libsdl1.2debian (>= 1.2.15) | libsdl1.2-compat-shim, "* ]] || [ "$sdl_terms" -ne 1 ]; then
    echo "the package must depend on either SDL 1.2, and only so: Depends: $depends" >&2
    exit 1
fi
if ! grep -Eq '(^|, )libc6 \(>= [0-9.]+\)' <<<"$depends"; then
    echo "the package names no version of the C library: Depends: $depends" >&2
    exit 1
fi

# lintian warns when it runs as root: as root, it reads the package as nobody,
# in the folder made for it above, and from there, since lintian goes back to
# the folder it started in, and the build tree may lie where nobody cannot
# enter (under a home folder of mode 700, such as /root).
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$out")
status=0
report=$(cd "$out" && "${as_user[@]}" lintian "$deb" 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$report" ]; then
    echo "lintian (status $status) on $(basename "$deb"):" >&2
    echo "$report" >&2
    exit 1
fi
echo "lintian finds nothing in $(basename "$deb"); Depends: $depends"
