#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's own prefix, passing
# its output through as it is written.
#
# wineserver, and the helper processes Wine starts on demand (services,
# device and desktop processes), keep the stdio of whoever started them open
# until the server shuts down; if a test started them, ctest would wait on
# its pipes for seconds after the test. So the server is started here once,
# detached from our stdio, under a lock that the server itself must not
# inherit (flock -o), and the program writes into files of its own that no
# pipe of ours is behind. Each file is followed while the program runs
# (tail --pid), so that every line reaches our stdout or stderr moments after
# it is written, and the followers end with the program, whoever else still
# holds the files.
set -euo pipefail

# Descriptors the caller left open past stdio (a lock a CI job holds while it
# runs the suite, a pipe of a build tool) are not the program's: whatever Wine
# starts from here (the server, its services) would hold them open, and so
# hold that lock or that pipe, for as long as it lives.
for fd in /proc/$$/fd/*; do
  fd=${fd##*/}
  if [ "$fd" -gt 2 ] && [ "$fd" -ne 255 ]; then eval "exec $fd>&-" 2>/dev/null || true; fi
done

here=$(cd "$(dirname "$0")" && pwd)
prefix=${VELDAN_WINEPREFIX:-}
if [ -z "$prefix" ]; then
  # The prefix lives in the build tree next to the program being run.
  prog_dir=$(cd "$(dirname "$1")" 2>/dev/null && pwd || pwd)
  prefix=$(cd "$prog_dir/.." && pwd)/wineprefix
fi
export WINEPREFIX=$prefix
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

mkdir -p "$(dirname "$WINEPREFIX")"
# A Wine server serves one display, the one of the first program that drew
# (its desktop's): the windows of a later program given another display, or
# given one after a program run without any, would stand on no screen, or on
# one of the wrong size. So the display a server was started for is noted
# beside the prefix (the display's name, and its socket's inode, which a new
# X server on the same name changes); a program given a display waits (at
# most VELDAN_WINE_WAIT seconds, 30 by default) for a server started for
# another one to end, as it does a few seconds after its last program ends
# (VELDAN_WINE_LINGER seconds, 10 by default, for a server started here).
# A server no program of ours started (no note) is waited for alike.
display_id=''
if [ -n "${DISPLAY:-}" ]; then
  display_id=$DISPLAY
  socket=/tmp/.X11-unix/X$(printf %s "${DISPLAY#*:}" | cut -d. -f1)
  [ -S "$socket" ] && display_id+=" $(stat -c %i "$socket")"
fi
export display_id
export VELDAN_WINE_WAIT=${VELDAN_WINE_WAIT:-30}
export VELDAN_WINE_LINGER=${VELDAN_WINE_LINGER:-10}
flock -o "$WINEPREFIX.lock" bash -c '
  # True while a Wine server of this prefix runs: its working folder is the
  # server folder named after the prefix'"'"'s device and inode.
  server_runs() {
    [ -d "$WINEPREFIX" ] || return 1
    # One find over every process (not a readlink each: on a busy machine
    # that took over a second, with the lock held).
    local folder
    folder=$(printf "/server-%x-%x" $(stat -c "%d %i" "$WINEPREFIX"))
    [ -n "$(find /proc/[0-9]*/cwd -maxdepth 0 -lname "*$folder" -print -quit 2>/dev/null)" ]
  }
  note=$WINEPREFIX.display
  if [ -n "$display_id" ] && server_runs && [ "$(cat "$note" 2>/dev/null)" != "$display_id" ]; then
    was=$(cut -d" " -f1 "$note" 2>/dev/null || echo "?")
    case "$was" in
      "?") was="a display unknown" ;;
      "") was="no display" ;;
      "$DISPLAY") was="an earlier X server of DISPLAY=$was" ;;
      *) was="DISPLAY=$was" ;;
    esac
    echo "wine-run: waiting for the Wine server of $WINEPREFIX, started for $was, to end (a program of it may still be running); this program is given DISPLAY=$DISPLAY" >&2
    if ! timeout "$VELDAN_WINE_WAIT" wineserver -w </dev/null >/dev/null 2>&1; then
      echo "wine-run: the Wine server of $WINEPREFIX, started for $was, still serves other programs after $VELDAN_WINE_WAIT s; their windows and this one cannot share it. End them, or give this program a prefix of its own (VELDAN_WINEPREFIX=DIR)" >&2
      exit 1
    fi
  fi
  server_runs || printf "%s\n" "$display_id" >"$note"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 || true
  fi
  wineserver -p"$VELDAN_WINE_LINGER" </dev/null >/dev/null 2>&1 || true
'
# The program's stdio are files; it learns from VELDAN_TERMINAL whether ours
# are terminals (for colour and progress): "1" stdout, "2" stderr.
if [ -z "${VELDAN_TERMINAL+set}" ]; then
  VELDAN_TERMINAL=''
  [ -t 1 ] && VELDAN_TERMINAL+=1
  [ -t 2 ] && VELDAN_TERMINAL+=2
  export VELDAN_TERMINAL
fi
out=$(mktemp) err=$(mktemp)
program=''
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  rm -f "$out" "$err"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
wine "$@" <&0 >"$out" 2>"$err" &
program=$!
tail -q -n +1 -s 0.05 --pid="$program" -f "$out" &
follow_out=$!
tail -q -n +1 -s 0.05 --pid="$program" -f "$err" >&2 &
follow_err=$!
status=0
wait "$program" || status=$?
program=''
wait "$follow_out" "$follow_err" || true
exit "$status"
