#!/usr/bin/env bash
# Builds the game for the browser with Debian's Emscripten into build-web/site/:
# index.html, the game's JavaScript and WebAssembly, and its preloaded font.
# Everything the page needs is in that folder; it fetches nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
require_packages emscripten
site=$PWD/build-web/site
mkdir -p "$site"
sources=(src/game/frame.cpp src/game/play.cpp src/game/game_over.cpp
         src/shell/video.cpp src/shell/keys.cpp src/shell/loop.cpp src/shell/main.cpp
         src/shell/surroundings.cpp src/shell/font_file.cpp)
stamp=$site/plumvelderquisbanoth.wasm
# Rebuild only when a source, the font or this script is newer than the last build.
if [ ! -e "$stamp" ] || [ -n "$(find "${sources[@]}" src/*/*.hpp assets/bigfont.bmp web/build.sh \
        -newer "$stamp" 2>/dev/null)" ]; then
    # The game opens the bare name bigfont.bmp: build from the font's folder so
    # that the preloaded file lands under that name. Debian's Node.js does not
    # search Debian's module folder by itself, which emcc needs from -O1 on.
    (cd assets && NODE_PATH=/usr/share/nodejs emcc -O2 -std=c++17 -Wall -Wextra -Wpedantic -Werror \
        -I../src "${sources[@]/#/../}" \
        --preload-file bigfont.bmp --use-preload-plugins -sEXIT_RUNTIME=1 \
        -o "$site/plumvelderquisbanoth.js")
fi
cp web/index.html "$site/index.html"
echo "built $site"
