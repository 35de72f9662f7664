#!/usr/bin/env bash
# Builds the page afresh in FOLDER and fails unless every file of its site
# equals the one in the site built before (build-web/site, or SITE):
#   web/test/reproducible.sh FOLDER
# The two builds differ in their folders' paths and in when they ran.
set -euo pipefail
cd "$(dirname "$0")/../.."
folder=$(realpath -m "$1")
reference=$(realpath "${SITE:-build-web/site}")
rm -rf "$folder"
web/build.sh "$folder" >/dev/null
if ! diff -r "$reference" "$folder/site"; then
    echo "the page built in $folder differs from the one in $reference" >&2
    exit 1
fi
echo "$(ls "$folder/site" | wc -l) files, byte for byte the same in $reference and $folder/site"
