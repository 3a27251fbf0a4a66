#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build tree's own:
#   wine-run.sh PREFIX [--display-file FILE] PROGRAM [ARGS...]
#                                          run PROGRAM (CMake's emulator)
#   wine-run.sh PREFIX [--display-file FILE] --start
#                                          make the prefix and its server
#   wine-run.sh PREFIX --stop              end the prefix's server
# The prefix is made on first use, 64-bit and without the Mono and Gecko
# installers' questions; programs started meanwhile wait for it.
# Direct2D draws through OpenGL under Wine, so programs need an X display:
# the one whose name FILE holds (the shared Xvfb's), when it exists.
set -euo pipefail

prefix=$1
shift
if [[ ${1:-} == --display-file ]]; then
  if [[ -s $2 ]]; then
    DISPLAY=$(cat "$2")
    export DISPLAY
  fi
  shift 2
fi
export WINEPREFIX="$prefix"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

if [[ ${1:-} == --stop ]]; then
  [[ -d $prefix ]] && wineserver -k 2>/dev/null || true
  exit 0
fi

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [[ ${1:-} == --start && -d $prefix ]]; then
  # A server left from before (listing the tests starts one) may have made
  # Wine's desktop without the display: this run's server starts afresh.
  wineserver -k 2>/dev/null 9>&- || true
  wineserver -w 2>/dev/null 9>&- || true
fi
if [[ ! -f $prefix/.ready ]]; then
  rm -rf "$prefix"
  wineboot --init </dev/null >/dev/null 2>&1 9>&-
  touch "$prefix/.ready"
fi
if [[ ! -f $prefix/.unmanaged ]]; then
  # No window manager runs on the tests' display: windows left to one wait
  # two seconds for it each time they are shown or hidden.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    </dev/null >/dev/null 2>&1 9>&-
  touch "$prefix/.unmanaged"
fi
# One server for all programs, kept a minute past the last one, so each
# program is spared Wine's start-up. It answers at once when one runs.
# (Servers never get the lock's descriptor: they would hold the lock.)
wineserver -p60 </dev/null >/dev/null 2>&1 9>&- || true
exec 9>&-

if [[ ${1:-} == --start ]]; then
  exit 0
fi

# Services a program starts on demand (COM's rpcss, plugplay, ...) live as
# long as the server and keep its output files open: the program writes to
# files of its own, passed on when it ends, never to the caller's pipes.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
wine "$@" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
cat "$scratch/out"
cat "$scratch/err" >&2
exit "$status"
