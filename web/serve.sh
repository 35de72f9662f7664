#!/usr/bin/env bash
# Builds the page and serves it on http://127.0.0.1:8000/ (another port: serve.sh PORT).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
require_packages emscripten brotli
web/build.sh
port=${1:-8000}
echo "Open http://127.0.0.1:$port/ in a browser; Ctrl-C stops the server."
exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
