#!/usr/bin/env bash
# Starts or stops the one Xvfb the GUI tests share.
#   xvfb-fixture.sh start STATE_DIR   starts Xvfb on a free display and
#                                     writes the display name to STATE_DIR/display
#   xvfb-fixture.sh stop STATE_DIR    stops it again
set -euo pipefail
action=$1
state=$2

stop() {
  if [[ -f "$state/pid" ]]; then
    pid=$(cat "$state/pid")
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$state/pid"
  fi
  rm -f "$state/display"
}

case "$action" in
  start)
    mkdir -p "$state"
    stop
    # Xvfb picks a free display itself and writes its number to fd 3; it
    # runs detached, with no pipe left open that CTest would wait for.
    setsid Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1600x1200x24 \
      3>"$state/number" </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
      if [[ -s "$state/number" ]] && grep -q '[0-9]' "$state/number"; then
        echo ":$(tr -dc '0-9' <"$state/number")" >"$state/display"
        echo "Xvfb running on $(cat "$state/display")"
        exit 0
      fi
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$state/xvfb.log" >&2 || true
    exit 1
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
