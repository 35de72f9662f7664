#!/usr/bin/env bash
# Builds the game for the browser with Debian's Emscripten and assembles the
# page in FOLDER/site (FOLDER defaults to build-web):
#   web/build.sh [FOLDER]
# The game is compiled from the same CMake description as on the desktop
# (emcmake cmake); this script only puts the page around it. Everything the
# page needs is in site/, it fetches nothing else, and two builds of one
# commit give the same bytes wherever they are built (docs/web.md).
set -euo pipefail
cd "$(dirname "$0")/.."
# It installs nothing (CTest runs it as a test): web/serve.sh and ./test.sh
# install what it needs; without it, it says what is missing and skips (77).
missing=()
for tool in emcmake emcc brotli python3; do command -v "$tool" >/dev/null 2>&1 || missing+=("$tool"); done
if [ ${#missing[@]} -gt 0 ]; then
    echo "skipped: ${missing[*]} missing (Debian packages: emscripten, brotli, python3; web/serve.sh and ./test.sh install them)"
    exit 77
fi
build=$(realpath -m "${1:-build-web}")
site=$build/site

# Debian's Node.js does not search Debian's module folder by itself, which emcc
# needs from -O1 on.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPLUM_WERROR=ON >/dev/null
cmake --build "$build" -j 4

# The files of the page, in the order the service worker fetches them.
files=(index.html manifest.webmanifest icon.png icon-512.png
       plumvelderquisbanoth.js plumvelderquisbanoth.wasm plumvelderquisbanoth.data)
rm -rf "$site"
mkdir -p "$site"
cp web/index.html web/manifest.webmanifest "$site/"
cp assets/plumvelderquisbanoth.png "$site/icon.png"
# Installing as an app wants an icon of at least 144 pixels.
python3 web/page_images.py icon assets/plumvelderquisbanoth.png 4 "$site/icon-512.png"
cp "$build"/plumvelderquisbanoth.{js,wasm,data} "$site/"

# Emscripten's loader carries a random id for its font package (3.1.6, in
# Debian 12), used only by a cache the page does not turn on: take it from
# the package's content. Newer loaders (3.1.69, in Debian 13) carry none.
data_hash=$(sha256sum "$site/plumvelderquisbanoth.data" | cut -c1-32)
package_id=${data_hash:0:8}-${data_hash:8:4}-${data_hash:12:4}-${data_hash:16:4}-${data_hash:20:12}
sed -i -E "s/\"package_uuid\": ?\"[0-9a-f-]{36}\"/\"package_uuid\":\"$package_id\"/" "$site/plumvelderquisbanoth.js"
if grep -oE '"package_uuid": ?"[^"]*"' "$site/plumvelderquisbanoth.js" | grep -vqF "\"package_uuid\":\"$package_id\""; then
    echo "web/build.sh: plumvelderquisbanoth.js keeps a package id not made from its content" >&2
    exit 1
fi

# The service worker, named by the content of everything it keeps, with the
# SHA-256 of each file, so that it can tell a copy the browser holds already
# from an earlier build's. The page itself is kept as "./", the address it is
# visited at.
build_id=$(cd "$site" && cat "${files[@]}" | sha256sum | cut -c1-16)
{
    echo "const build_id = \"$build_id\";"
    echo "const site_files = {"
    for file in "${files[@]}"; do
        name=$file
        [ "$file" = index.html ] && name=./
        echo "  \"$name\": \"$(sha256sum "$site/$file" | cut -d' ' -f1)\","
    done
    echo "};"
    cat web/sw.js
} >"$site/sw.js"

# Compressed copies beside the files, for hosts that serve them as they are
# (nginx's gzip_static and brotli_static); PNG is compressed already.
for file in "$site"/*; do
    case $file in *.png) continue ;; esac
    gzip -9 -n -k "$file"
    brotli -q 11 -k "$file"
done
echo "built $site"
