#!/bin/sh
# Runs every benchmark program one after another, each bounded in time, and
# keeps each one's output as <out>/<program>.log; prints the verdict lines
# as they come. Compare two runs with bench/compare-runs.py.
#   bench/run-all.sh [build folder] [output folder]
# Defaults: build/ and bench-runs/<date-time>/. PRANA_BENCH_TIMEOUT bounds
# one program (seconds, default 1800: the reports run ten rounds of
# statements of up to seconds each); PRANA_BENCH_ONLY limits the run to
# the programs named (separated by spaces). PRANA_BENCH_KEEP is where
# bench_reports keeps its filled database between runs (default
# bench-runs/cache; filling it takes minutes).
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
OUT="${2:-$ROOT/bench-runs/$(date -u +%Y%m%d-%H%M%S)}"
LIMIT="${PRANA_BENCH_TIMEOUT:-1800}"
PROGRAMS="${PRANA_BENCH_ONLY:-bench_server bench_checkin bench_load bench_goods bench_lessons bench_money bench_import bench_reminders bench_reports bench_attendance bench_far}"
KEEP="${PRANA_BENCH_KEEP:-$ROOT/bench-runs/cache}"
mkdir -p "$OUT" "$KEEP" || exit 2
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
{
    echo "started $(date -u '+%Y-%m-%d %H:%M:%S') UTC on $(hostname), $(nproc) processors"
    echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
} > "$OUT/run.txt"
failed=0
for p in $PROGRAMS; do
    bin="$BUILD/bin/$p"
    if [ ! -x "$bin" ]; then
        echo "VERDICT $p: missed (no program at $bin)" | tee "$OUT/$p.log"
        failed=1
        continue
    fi
    echo "== $p (load $(cut -d' ' -f1 /proc/loadavg))"
    start=$(date +%s)
    set --
    [ "$p" = bench_reports ] && set -- --keep "$KEEP"
    timeout --kill-after=30 "$LIMIT" "$bin" "$@" > "$OUT/$p.log" 2>&1
    rc=$?
    took=$(( $(date +%s) - start ))
    if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
        echo "VERDICT $p: missed (stopped after $LIMIT s)" >> "$OUT/$p.log"
        failed=1
    elif [ $rc -ne 0 ]; then
        echo "VERDICT $p: missed (exit status $rc)" >> "$OUT/$p.log"
        failed=1
    fi
    grep '^VERDICT ' "$OUT/$p.log"
    echo "$p: $took s, exit $rc, load after $(cut -d' ' -f1 /proc/loadavg)" >> "$OUT/run.txt"
done
echo "finished $(date -u '+%Y-%m-%d %H:%M:%S') UTC" >> "$OUT/run.txt"
echo "logs in $OUT"
if grep -h '^VERDICT ' "$OUT"/*.log | grep -qv ': met '; then
    failed=1
fi
exit $failed
