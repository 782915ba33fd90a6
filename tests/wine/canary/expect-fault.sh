#!/usr/bin/env bash
# expect-fault.sh [--output TEXT] RUNNER PREFIX EXE [ARGS...]: runs EXE through
# the Wine runner (scripts/wine-run.sh) and succeeds only when the runner
# reports the run as a fault: its "FAULT under Wine" line and a non-zero exit.
# With --output, the run's output must also hold TEXT (say, the line a program
# prints when it went on after a fault that Wine swallowed).
# EXE faults on purpose, so a runner that misses it (say, after Wine changed
# the wording of its traces) would miss every fault, and this fails instead.
set -uo pipefail
expected=
if [ "${1:-}" = --output ]; then expected=$2; shift 2; fi
if [ $# -lt 3 ]; then echo "usage: $0 [--output TEXT] RUNNER PREFIX EXE [ARGS...]" >&2; exit 2; fi
runner=$1; shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
rc=0
"$runner" "$@" >"$out" 2>&1 || rc=$?
cat "$out"
if [ -n "$expected" ] && ! grep -qF -- "$expected" "$out"; then
  echo "CANARY: the program did not fault as planned: no \"$expected\" in its output" >&2
  exit 1
fi
if [ "$rc" -eq 0 ]; then
  echo "CANARY: the runner passed a run that faulted on purpose" >&2
  exit 1
fi
if ! grep -q "^FAULT under Wine in $(basename "$2")" "$out"; then
  echo "CANARY: the runner ended with $rc but did not report the fault" >&2
  exit 1
fi
echo "the runner reported the fault and ended with $rc"
