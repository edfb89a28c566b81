#!/usr/bin/env bash
# Runs every libFuzzer target of the test build from its seed corpus, side by side on the
# available cores, within a bounded time: FUZZ_SECONDS each when set, otherwise a share of the
# total FUZZ_BUDGET (wall seconds) so that more fuzzers do not make CI longer. The budget is 30
# seconds a core up to 60, each target at least three seconds: long enough to replay its corpus and
# mutate from it; the fuzzing that finds new faults is a longer run of one target by hand.
# Expects the test preset to be built (scripts/test.sh does that first).
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
fuzzers=(build/test/fuzz/*_fuzz)
[ ${#fuzzers[@]} -gt 0 ] || { echo "No fuzzers built in build/test/fuzz"; exit 1; }
jobs=${FUZZ_JOBS:-$(nproc)}
default_budget=$(( jobs * 30 ))
[ "$default_budget" -le 60 ] || default_budget=60
budget=${FUZZ_BUDGET:-$default_budget}
rounds=$(( (${#fuzzers[@]} + jobs - 1) / jobs ))
seconds=${FUZZ_SECONDS:-$(( budget / rounds ))}
[ "$seconds" -ge 3 ] || seconds=3
echo "Fuzzing ${#fuzzers[@]} targets for ${seconds}s each, $jobs at a time"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fuzz_one() {
  local fuzzer=$1 seconds=$2 work=$3
  local name corpus seeds
  name=$(basename "$fuzzer")
  corpus="$work/$name"
  mkdir -p "$corpus"
  seeds="fuzz/corpus/${name%_fuzz}"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  if "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$work/$name-" "$corpus" \
      >"$work/$name.log" 2>&1; then
    echo "  $name: no failure"
  else
    echo "  $name FAILED:"
    tail -n 60 "$work/$name.log"
    return 1
  fi
}
export -f fuzz_one

printf '%s\n' "${fuzzers[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$@"' _ {} "$seconds" "$work"
