#!/bin/sh
# Installs what is missing, builds, and runs every test in parallel; CI runs
# this. The tests get a build of their own (build-test/, apart from the
# programs' build/) with warnings as errors and AddressSanitizer plus
# UndefinedBehaviorSanitizer, so that a memory fault or undefined behaviour
# met by any test, in the test or in the Pranaserver it starts, fails it.
# Its libraries are shared, so that the test programs do not each carry a
# copy of the client.
# Then a small plain pass: the few cases that measure memory or CPU or run
# out of descriptors skip under the sanitizers, so a build without them
# (build-plain/, or $PRANA_BUILD_DIR-plain; only those test programs and
# the server) runs just those cases, and fails if one of them skips.
# At the end it says how long the build, the tests and the plain pass took.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
BUILD="${PRANA_BUILD_DIR:-$ROOT/build-test}"
PLAIN="${PRANA_BUILD_DIR:+$PRANA_BUILD_DIR-plain}"
PLAIN="${PLAIN:-$ROOT/build-plain}"
JOBS="${PRANA_JOBS:-$(nproc)}"
since() {
  s=$(( $(date +%s) - $1 ))
  printf '%dm %02ds' $((s / 60)) $((s % 60))
}
report_times() {
  echo "Took: build $BUILD_TOOK, tests ${TESTS_TOOK:-not run}, plain pass ${PLAIN_TOOK:-not run}${PLAIN_BUILD_TOOK:+ (its build $PLAIN_BUILD_TOOK)}"
}
# The benchmarks are timed in the programs' own build, never here.
start=$(date +%s)
PRANA_BUILD_DIR="$BUILD" "$ROOT/scripts/build.sh" -DPRANA_WERROR=ON -DPRANA_SANITIZE=ON -DPRANA_SHARED_LIBS=ON \
  -DPRANA_BUILD_BENCH=OFF
BUILD_TOOK="$(since "$start")"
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
# The system libraries' own leaks (PulseAudio and GLib under Qt Multimedia,
# GStreamer) are no verdict on this project: they are named in a
# suppressions file; every other leak still fails its test.
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-system.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
start=$(date +%s)
rc=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" --timeout 600 || rc=$?
TESTS_TOOK="$(since "$start")"
if [ "$rc" -ne 0 ]; then
  report_times
  exit "$rc"
fi

# The plain pass, alone on the machine (the flood case measures the
# server's CPU): program, then the test functions to run.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
start=$(date +%s)
cmake -S "$ROOT" -B "$PLAIN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPRANA_SANITIZE=OFF -DPRANA_WERROR=ON -DPRANA_SHARED_LIBS=ON -DPRANA_BUILD_BENCH=OFF >/dev/null
cmake --build "$PLAIN" -j "$JOBS" --target platform_tst_codec server_tst_hardening_sessions Pranaserver
PLAIN_BUILD_TOOK="$(since "$start")"
plain_cases() {
  program="$1"
  shift
  out="$(cd "$PLAIN" && QT_QPA_PLATFORM=offscreen PRANA_TEST=1 "$PLAIN/bin/$program" "$@" 2>&1)" || {
    printf '%s\n' "$out"
    PLAIN_TOOK="$(since "$start")"
    report_times
    exit 1
  }
  printf '%s\n' "$out"
  if printf '%s\n' "$out" | grep -q '^SKIP'; then
    echo "$program: a case of the plain pass skipped; it must run there" >&2
    PLAIN_TOOK="$(since "$start")"
    report_times
    exit 1
  fi
}
plain_cases platform_tst_codec oneCellRowsStayWithinFourTimesTheFrame decodeBudgetStopsFullDecoding
plain_cases server_tst_hardening_sessions floodOfSilentConnectionsNeitherSpinsNorKeepsAGoodClientOut floodLeavesDescriptorsForEverySessionTheCapAllows \
  unreadRepliesHoldNoMoreMemoryThanReplyMemory manyUnreadRepliesAtOnceStayWithinReplyMemory \
  steadyReadersAreAllServedWhenTheirRepliesPassReplyMemory residentMemoryGoesBackAfterABurst
PLAIN_TOOK="$(since "$start")"
report_times
