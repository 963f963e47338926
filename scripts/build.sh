#!/bin/sh
# Configures and builds everything into build/ (one build for programs and tests).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${PRANA_BUILD_DIR:-$ROOT/build}"
JOBS="${PRANA_JOBS:-$(nproc)}"
export CCACHE_DIR="${CCACHE_DIR:-$ROOT/.ccache}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$JOBS"
