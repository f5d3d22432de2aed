#!/usr/bin/env bash
# The Wine runner passes nothing but stdio to what it starts: a descriptor
# its caller holds (here a lock, as a CI job holds one while it runs the
# suite) must not live on in the Wine server or its services, which outlast
# the program. Wine itself is stood in for by scripts that note the
# descriptors they were given, so the test needs no prefix.
set -euo pipefail
runner=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/build/bin"
for tool in wine wineserver wineboot; do
  cat >"$scratch/bin/$tool" <<STUB
#!/usr/bin/env bash
for fd in /proc/\$\$/fd/*; do
  fd=\${fd##*/}
  [ "\$fd" -gt 2 ] && [ "\$fd" -ne 255 ] && echo "$tool: \$fd -> \$(readlink /proc/\$\$/fd/\$fd)" >>"$scratch/held"
done
exit 0
STUB
  chmod +x "$scratch/bin/$tool"
done
touch "$scratch/build/bin/program.exe" "$scratch/held"
exec 7>"$scratch/caller.lock"
flock 7
env -u DISPLAY PATH="$scratch/bin:$PATH" VELDAN_WINE_WAIT=1 "$runner" "$scratch/build/bin/program.exe"
exec 7>&-
if grep -q caller.lock "$scratch/held"; then
  echo "FAIL: the caller's lock reached what the runner started:" >&2
  cat "$scratch/held" >&2
  exit 1
fi
echo "descriptors: nothing but stdio reached wine, wineserver and wineboot"
