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
flock -o "$WINEPREFIX.lock" bash -c '
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 || true
  fi
  wineserver -p10 </dev/null >/dev/null 2>&1 || true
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
