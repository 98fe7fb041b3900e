# Sourced by run.sh and test.sh: a line per stage for the person waiting, each stage's whole
# output in a log that a failure names, and the build's own percentage as it goes.

# stage NAME LOG COMMAND...
stage() {
  local name=$1 log=$2
  shift 2
  echo "==> $name"
  if ! "$@" >"$log" 2>&1; then
    _qarn_failed "$name" "$log"
    return 1
  fi
}

# build_stage LOG COMMAND...: the build's percentage on one line at a terminal, in steps of ten
# in a log.
build_stage() {
  local log=$1
  shift
  echo "==> building (the compiler's output goes to $log)"
  local tty=0
  [ -t 1 ] && tty=1
  if ! "$@" 2>&1 | tee "$log" | awk -v tty="$tty" '
      match($0, /^\[ *[0-9]+%\]/) {
        p = substr($0, RSTART + 1, RLENGTH - 3) + 0
        if (tty) { printf "\r    %3d%%", p; fflush() }
        else if (p >= shown + 10) { shown = p - p % 10; printf "    %d%%\n", shown; fflush() }
      }
      END { if (tty) printf "\n" }'; then
    _qarn_failed "the build" "$log"
    return 1
  fi
}

_qarn_failed() {
  local name=$1 log=$2
  {
    echo "$(basename "$0"): $name failed. What went wrong, from $log:"
    grep -E -m 20 '(error|Error)[: ]|^E: ' "$log" || true
    echo "--- the last lines:"
    tail -n 15 "$log"
    echo "--- the whole output: $log"
  } >&2
}
