#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's own prefix.
#
# wineserver keeps the stdio of whoever starts it open; if a test started it,
# ctest would wait on that pipe for seconds after every test. So the server is
# started here once, detached from our stdio, under a lock that the server
# itself must not inherit (flock -o), and then the program runs.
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
exec wine "$@"
