#!/usr/bin/env bash
# A long fuzzing campaign: every target in turn (one at a time, niced, so that
# the machine stays usable), each until it has tried RUNS inputs.
#
#   tests/fuzz/campaign.sh BUILD_DIR [RUNS] [TARGET...]
#
# BUILD_DIR is a host build configured with Clang and VELMOR_FUZZ=ON, and
# built. RUNS defaults to 10 million; VELMOR_FUZZ_MAX_SECONDS caps each
# target's time as well. The corpus each target grows is kept in
# BUILD_DIR/campaign/corpus/TARGET (a later campaign goes on from it), its log
# in BUILD_DIR/campaign/TARGET.log, and any input that broke it in
# BUILD_DIR/campaign/artifacts/TARGET/. Prints one line per target.
set -euo pipefail
build=$(cd "${1:?usage: campaign.sh BUILD_DIR [RUNS] [TARGET...]}" && pwd)
runs=${2:-10000000}
shift $(( $# < 2 ? $# : 2 ))
source_dir=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(registry_value launch form_text read_binary java_lookup)
campaign=$build/campaign
# The allocation stacks that ASan records for its reports cost more than the
# harnesses themselves; a finding is replayed with them afterwards.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0:detect_stack_use_after_return=0}
status=0
for t in "${targets[@]}"; do
  mkdir -p "$campaign/corpus/$t" "$campaign/artifacts/$t"
  options=(-runs="$runs" -timeout=10 -print_final_stats=1 -artifact_prefix="$campaign/artifacts/$t/")
  [ -z "${VELMOR_FUZZ_MAX_SECONDS:-}" ] || options+=(-max_total_time="$VELMOR_FUZZ_MAX_SECONDS")
  [ ! -f "$source_dir/$t.dict" ] || options+=(-dict="$source_dir/$t.dict")
  started=$(date +%s)
  result=0
  nice -n 10 "$build/tests/fuzz/${t}_fuzz" "${options[@]}" "$campaign/corpus/$t" "$source_dir/corpus/$t" \
    "$build/tests/fuzz/seeds/$t" > "$campaign/$t.log" 2>&1 || result=$?
  [ $result -eq 0 ] || status=1
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$campaign/$t.log")
  last=$(grep -E '^#[0-9]+.*(DONE|cov:)' "$campaign/$t.log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+')
  echo "$t: ${inputs:-?} inputs in $(( $(date +%s) - started )) s, $last, exit $result"
done
exit $status
