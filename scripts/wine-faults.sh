# Sourced by the scripts that run programs under Wine in tests.
#
# An access violation inside a window procedure that the system called back
# is swallowed by Wine's callback dispatcher: the process goes on and may
# exit 0. The only trace is on the seh debug channel, so every run under Wine
# in the tests logs that channel and fails when it shows a fault.

# Run rather than sourced, it only says what it is.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  echo "usage: source scripts/wine-faults.sh (it defines functions for other scripts; it is not a command)"
  case $#:${1:-} in 0:|1:-h|1:--help) exit 0 ;; *) exit 2 ;; esac
fi

# The channels to run with: nothing but seh (its warnings carry the code of
# each exception raised).
WINE_FAULT_CHANNELS=-all,err+seh,warn+seh

# Lines that mean a fault: a hardware exception being dispatched, an error on
# the seh channel ("ignoring exception" among them), or a crash. Wine's own
# harmless internal exceptions (e.g. code 6ba, an RPC server not running) do
# not match, and debug strings (the channel shows them quoted, after
# WINE_DEBUG_STRING) are never taken for faults, whatever they quote.
WINE_FAULT_PATTERN='dispatch_exception (EXCEPTION_|[^"]*code=c)|err:seh:|Unhandled (exception|page fault)'
WINE_DEBUG_STRING='dispatch_exception "'

# wine_faults LOG NAME: prints the fault lines of LOG and fails if there are
# any, naming the run.
wine_faults() {
  local log=$1 name=$2 lines
  lines=$(grep -aF -v "$WINE_DEBUG_STRING" "$log" | grep -aE "$WINE_FAULT_PATTERN" || true)
  [ -z "$lines" ] && return 0
  echo "FAULT under Wine in $name ($(printf '%s\n' "$lines" | wc -l) seh lines):" >&2
  printf '%s\n' "$lines" >&2
  return 1
}
