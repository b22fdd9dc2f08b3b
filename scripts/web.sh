#!/usr/bin/env bash
# Builds Orvanel for the browser (WebGL2) into build-web/site/ and serves it on 127.0.0.1. Installs
# what is missing first (Debian packages only). The site is static: index.html and the files it
# loads, which any web server can host.
#
#   web.sh                 build, then serve until Ctrl+C (port $ORVANEL_WEB_PORT, default 8000)
#   web.sh --build-only    build and stop
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
case "${1:-}" in
"") ;;
--build-only) serve="" ;;
*)
    echo "usage: web.sh [--build-only]" >&2
    exit 2
    ;;
esac

bash scripts/setup.sh --web

# Debian's emcc uses the library cache built into its own folder: a cache named elsewhere would
# be empty and emcc would try to build it. Its JavaScript optimizer needs Debian's acorn module,
# which only Debian's own node finds without help.
unset EM_CACHE
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

build=build-web
# The preset of that name (CMakePresets.json); emcmake adds emscripten's toolchain to it.
emcmake cmake --preset "$build" >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log" >&2; echo "web: configuring the browser build failed" >&2; exit 1; }
cmake --build --preset "$build" -j"$(nproc)" || { echo "web: the browser build failed" >&2; exit 1; }
rm -f "$build.configure.log"

site=$build/site
bytes=$(du -cb "$site"/* | tail -n 1 | cut -f1)
echo "web: built $site ($(ls "$site" | tr '\n' ' ')$((bytes / 1024)) kB)"
[ -n "$serve" ] || exit 0

port=${ORVANEL_WEB_PORT:-8000}
echo "web: serving $site at http://127.0.0.1:$port/ (Ctrl+C stops it)"
python=$(command -v /usr/bin/python3 || command -v python3)
exec "$python" -m http.server "$port" --bind 127.0.0.1 --directory "$site"
