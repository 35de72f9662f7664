#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR), checks what lands where,
# validates the desktop entry, and starts the installed command from another
# folder: it must find its font and show its title (played under Xvfb by the
# end-to-end binary, given as $2), or at least keep running without a word.
set -euo pipefail
build=$1
stage=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$stage" "$elsewhere"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
for file in games/plumvelderquisbanoth libexec/plumvelderquisbanoth/plumvelderquisbanoth \
    share/games/plumvelderquisbanoth/bigfont.bmp \
    share/applications/org.example.plumvelderquisbanoth.desktop \
    share/metainfo/org.example.plumvelderquisbanoth.metainfo.xml \
    share/icons/hicolor/128x128/apps/plumvelderquisbanoth.png share/man/man6/plumvelderquisbanoth.6.gz \
    share/doc/plumvelderquisbanoth/copyright share/doc/plumvelderquisbanoth/changelog.gz; do
    [ -e "$stage/usr/$file" ] || { echo "not installed: /usr/$file" >&2; exit 1; }
done
[ -x "$stage/usr/games/plumvelderquisbanoth" ] || { echo "the command is not executable" >&2; exit 1; }
hints=$(desktop-file-validate "$stage/usr/share/applications/org.example.plumvelderquisbanoth.desktop" 2>&1)
[ -z "$hints" ] || { echo "the desktop entry does not validate cleanly: $hints" >&2; exit 1; }

cd "$elsewhere"
if [ -n "${2:-}" ]; then
    # Played under Xvfb by the end-to-end binary: the title must read back
    # from its window. GoogleTest's summary must say the one test passed: its
    # status alone would also pass a test that skipped, or a filter that matched none.
    played=$(PLUM_INSTALLED_GAME="$stage/usr/games/plumvelderquisbanoth" "$2" --gtest_filter='InstalledGame.*' 2>&1) ||
        { echo "$played" >&2; exit 1; }
    grep -qx '\[  PASSED  \] 1 test\.' <<<"$played" || { echo "$played" >&2; echo "the installed game was not played" >&2; exit 1; }
    echo "installed tree complete; the staged command showed its title from another folder"
    exit 0
fi
status=0
SDL_VIDEODRIVER=dummy timeout 1 "$stage/usr/games/plumvelderquisbanoth" 2>"$elsewhere/stderr" || status=$?
if [ "$status" -ne 124 ]; then
    echo "the installed game ended with status $status instead of running on" >&2
    exit 1
fi
if [ -s "$elsewhere/stderr" ]; then
    echo "the installed game complained:" >&2
    cat "$elsewhere/stderr" >&2
    exit 1
fi
echo "installed tree complete; the command runs from $elsewhere with its font"
