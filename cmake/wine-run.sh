#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's own prefix.
#
# wineserver, and the helper processes Wine starts on demand (services,
# device and desktop processes), keep the stdio of whoever started them open
# until the server shuts down; if a test started them, ctest would wait on
# its pipes for seconds after the test. So the server is started here once,
# detached from our stdio, under a lock that the server itself must not
# inherit (flock -o), and the program writes into files of its own that are
# copied to our stdout and stderr when it exits.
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
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
wine "$@" <&0 >"$out" 2>"$err" || status=$?
cat "$out"
cat "$err" >&2
exit "$status"
