#!/usr/bin/env bash
# The manual page renders without a warning from groff or man, and once the
# build is installed (into a staging folder, DESTDIR) `man` finds it by name
# and every file it lists is where it says.
set -euo pipefail
build=$1
page=$build/packaging/plumvelderquisbanoth.6
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# Nothing on standard error, as lintian runs man, and from groff at every warning.
warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
warnings+=$(groff -ww -z -man "$page" 2>&1)
if [ -n "$warnings" ]; then
    echo "the manual page renders with warnings:" >&2
    echo "$warnings" >&2
    exit 1
fi

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
shown=$(MANPATH="$stage/usr/share/man" MANWIDTH=200 man -P cat 6 plumvelderquisbanoth 2>&1) || {
    echo "man does not find the installed page: $shown" >&2
    exit 1
}
listed=$(sed -n '/^FILES/,/^[A-Z]/p' <<<"$shown" | grep -Eo '^ +/usr/[^ ]+' || true)
[ -n "$listed" ] || { echo "the manual page lists no files" >&2; exit 1; }
for file in $listed; do
    [ -e "$stage$file" ] || { echo "the manual page lists $file, which is not installed" >&2; exit 1; }
done
echo "the manual page renders cleanly; man finds it; it lists" $listed
