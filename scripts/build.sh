#!/bin/sh
# Configures and builds everything into build/ (one build for programs and
# tests). Arguments are passed to CMake's configure step, e.g.
#   scripts/build.sh -DPRANA_SANITIZE=ON
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${PRANA_BUILD_DIR:-$ROOT/build}"
JOBS="${PRANA_JOBS:-$(nproc)}"
# Paths below the checkout are hashed relative to it, so that another clone
# of the same sources reuses the compiler cache. With debug information the
# cache would also hash the build folder (the compile's working directory)
# and no other clone would ever hit: that hash is left out.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$BUILD" -j "$JOBS"
