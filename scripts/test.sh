#!/bin/sh
# Installs what is missing, builds, and runs every test in parallel.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"
BUILD="${PRANA_BUILD_DIR:-$ROOT/build}"
JOBS="${PRANA_JOBS:-$(nproc)}"
cd "$BUILD"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" --timeout 600
