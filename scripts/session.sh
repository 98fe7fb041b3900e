# Sourced by the test and bench commands: a private desktop for the player to run on.
# Starts a session bus, an X server with a window manager and a tray host, and a real PulseAudio
# server with a null sink, all in a private runtime folder; everything stops when the shell exits.

# Reads one line from a fifo that a starting program writes when it is ready; empty on a timeout
# or when the program ended first.
_qarn_ready_line() {
  local line=""
  read -r -t 60 line <"$1" || true
  echo "$line"
}

# Runs the command until it succeeds, for at most a minute; a busy machine is slow, not broken.
_qarn_wait_for() {
  local what=$1
  shift
  for _ in $(seq 600); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "session.sh: $what did not come up within a minute; the session's logs:" >&2
  tail -n 5 "$QARN_RUN"/*.log >&2
  return 1
}

_qarn_has_window_manager() {
  [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]
}

start_private_session() {
  QARN_RUN=$(mktemp -d /tmp/qarn-session.XXXXXX)
  chmod 700 "$QARN_RUN"
  export XDG_RUNTIME_DIR="$QARN_RUN"
  QARN_PIDS=()
  trap stop_private_session EXIT

  # A bus of our own before anything else: with no address set, libdbus would reach one
  # autolaunched through the display (dbus-x11), where a desktop's sound server may already own
  # PulseAudio's name. In a process group of its own, so the services it starts stop with it.
  mkfifo "$QARN_RUN/bus.ready" "$QARN_RUN/display.ready"
  local bus=(dbus-daemon --session --nofork --nopidfile --address="unix:path=$QARN_RUN/bus"
    --print-address=3)
  # With job control a background job is a group of its own already.
  [[ $- == *m* ]] || bus=(setsid "${bus[@]}")
  "${bus[@]}" 3>"$QARN_RUN/bus.ready" >"$QARN_RUN/dbus.log" 2>&1 &
  QARN_BUS_PID=$!
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(_qarn_ready_line "$QARN_RUN/bus.ready")
  if [ -z "$DBUS_SESSION_BUS_ADDRESS" ]; then
    echo "session.sh: the session bus did not start (see $QARN_RUN/dbus.log)" >&2
    return 1
  fi

  # Xvfb picks a free display itself and names it once it accepts clients, so two sessions
  # started at once never share one.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$QARN_RUN/display.ready" \
    >"$QARN_RUN/xvfb.log" 2>&1 &
  QARN_PIDS+=($!)
  local disp
  disp=$(_qarn_ready_line "$QARN_RUN/display.ready")
  if [ -z "$disp" ]; then
    echo "session.sh: the X server did not start (see $QARN_RUN/xvfb.log)" >&2
    return 1
  fi
  export DISPLAY=":$disp"
  openbox >"$QARN_RUN/openbox.log" 2>&1 &
  QARN_PIDS+=($!)
  _qarn_wait_for "the window manager" _qarn_has_window_manager
  trayer --edge top --align right --widthtype pixel --width 120 --height 24 \
    >"$QARN_RUN/trayer.log" 2>&1 &
  QARN_PIDS+=($!)
  _qarn_wait_for "the tray host" xdotool search --classname trayer

  # The socket is named so that a player given its own runtime folder still reaches it.
  pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --load="module-null-sink sink_name=test" --load=module-native-protocol-unix \
    >"$QARN_RUN/pulse.log" 2>&1 &
  QARN_PIDS+=($!)
  export PULSE_SERVER="unix:$QARN_RUN/pulse/native"
  _qarn_wait_for "the sound server" pactl info
  pactl set-default-sink test >/dev/null 2>&1 || true
}

# Whether a process has ended; a zombie not yet reaped has.
_qarn_ended() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
  [[ $state == Z* ]]
}

# Signals the processes (a group when given as -PID) and waits for them to end, killing what is
# left after ten seconds. Polled: bash's own wait can hang in a trap run for a signal.
_qarn_stop() {
  local p pid
  for p in "$@"; do kill -- "$p" 2>/dev/null || true; done
  for p in "$@"; do
    pid=${p#-}
    for _ in $(seq 100); do _qarn_ended "$pid" && break; sleep 0.1; done
    _qarn_ended "$pid" || kill -9 -- "$p" 2>/dev/null || true
  done
}

stop_private_session() {
  [ ${#QARN_PIDS[@]} -eq 0 ] || _qarn_stop "${QARN_PIDS[@]}"
  # The bus last, with what it started (the accessibility bus, for one).
  [ -z "${QARN_BUS_PID:-}" ] || _qarn_stop "-$QARN_BUS_PID"
  rm -rf "$QARN_RUN"
}
