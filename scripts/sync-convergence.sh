#!/usr/bin/env bash
# Runs many more randomized multi-device sync schedules than CI does, split over parallel jobs,
# among them the schedules whose syncs overlap, which CI leaves out.
#   scripts/sync-convergence.sh [FIRST_SEED] [COUNT]     (JOBS=2, BUILD_DIR=build/test)
# Each failing seed is reported by its test output; rerun one with XML_SYNC_SEEDS=SEED:1.
set -euo pipefail
first=${1:-1000}
count=${2:-500}
jobs=${JOBS:-2}
program=${BUILD_DIR:-build/test}/sync/vornix_sync_tests
per=$(( (count + jobs - 1) / jobs ))
pids=()
for (( job = 0; job < jobs; ++job )); do
  start=$(( first + job * per ))
  size=$(( per < first + count - start ? per : first + count - start ))
  (( size > 0 )) || break
  XML_SYNC_SEEDS="$start:$size" "$program" --gtest_filter='Seeds0/XMLSyncConvergence_Integration.*' \
    > "convergence-$start.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
grep -h "seed [0-9]*" convergence-*.log | sort -u || true
exit $status
