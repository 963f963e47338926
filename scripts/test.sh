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
# Leaks fail a test too, where LeakSanitizer can run: it stops the process's
# threads through ptrace, which some containers forbid; there it is left off
# (the line below says so) and the other checks stay.
if [ -z "${ASAN_OPTIONS:-}" ]; then
  if ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen "$BUILD/bin/platform_tst_codec" -functions >/dev/null 2>&1; then
    export ASAN_OPTIONS=detect_leaks=1
  else
    echo "LeakSanitizer cannot run here: leaks are not checked" >&2
    export ASAN_OPTIONS=detect_leaks=0
  fi
fi
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" --timeout 600
