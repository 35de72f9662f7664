#!/usr/bin/env bash
# The desktop entry and the AppStream metadata, as installed (into a staging
# folder, DESTDIR), validate with no remark at all, not even a hint; the tree
# as a whole too, where the metadata must find its desktop entry.
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
desktop=$(ls "$stage"/usr/share/applications/*.desktop)
metainfo=$(ls "$stage"/usr/share/metainfo/*.metainfo.xml)
[ "$(basename "$desktop" .desktop)" = "$(basename "$metainfo" .metainfo.xml)" ] ||
    { echo "the desktop entry and the metadata have different names: $desktop $metainfo" >&2; exit 1; }

# Runs a validator, which must succeed and print nothing but its verdict.
expect_clean() {
    local report status=0
    report=$(LC_ALL=C.UTF-8 "$@" 2>&1) || status=$?
    report=$(grep -v '^✔ Validation was successful\.$' <<<"$report" || true)
    if [ "$status" -ne 0 ] || [ -n "$report" ]; then
        echo "$* (status $status):" >&2
        echo "$report" >&2
        exit 1
    fi
}
expect_clean desktop-file-validate "$desktop"
expect_clean appstreamcli validate --no-net --pedantic "$metainfo"
expect_clean appstreamcli validate-tree --no-net --pedantic "$stage"
echo "$(basename "$desktop") and $(basename "$metainfo") validate cleanly"
