#!/bin/sh
# Installs what is missing, builds, and runs every test in parallel; CI runs
# this. The tests get a build of their own (build-test/, apart from the
# programs' build/) with warnings as errors and AddressSanitizer plus
# UndefinedBehaviorSanitizer, so that a memory fault or undefined behaviour
# met by any test, in the test or in the Pranaserver it starts, fails it.
# Its libraries are shared, so that the test programs do not each carry a
# copy of the client.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
BUILD="${PRANA_BUILD_DIR:-$ROOT/build-test}"
JOBS="${PRANA_JOBS:-$(nproc)}"
PRANA_BUILD_DIR="$BUILD" "$ROOT/scripts/build.sh" -DPRANA_WERROR=ON -DPRANA_SANITIZE=ON -DPRANA_SHARED_LIBS=ON
cd "$BUILD"
# Leaks are not checked yet; ASAN_OPTIONS=detect_leaks=1 turns LeakSanitizer on.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" --timeout 600
