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
# The metadata names its developer in the <developer> element that AppStream
# 1.0 asks for (Debian 13) in place of the <developer_name> it deprecates;
# AppStream 0.16 (Debian 12) predates that element and remarks only that it
# does not know it, which is the one remark let through.
expect_clean() {
    local report status=0
    report=$(LC_ALL=C.UTF-8 "$@" 2>&1) || status=$?
    report=$(grep -v -E '^ *I: [^ ]+:[0-9]+: unknown-tag developer$' <<<"$report" || true)
    # What is left, but for the verdict and the names of the files validate-tree reports on.
    report=$(grep -v -E '^(✔ Validation was successful(: infos: 1)?\.?|[^ ].*\.(metainfo|appdata)\.xml)$' <<<"$report" || true)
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
