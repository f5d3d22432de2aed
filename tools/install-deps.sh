#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the panel host need.
# Idempotent: returns at once when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build make pkg-config g++ git
  g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  googletest libstb-dev libcli11-dev libtomlplusplus-dev libz-mingw-w64-dev nlohmann-json3-dev
  libcairo2-dev libimagequant-dev fonts-dejavu-core fonts-liberation
  wine wine32:i386
  python3 python3-jsonschema libxml2-utils chromium
  xvfb xauth xdotool x11-utils imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_i386=1
else
  need_i386=0
fi
[ "${#missing[@]}" -eq 0 ] && [ "$need_i386" -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
if [ "$need_i386" -eq 1 ]; then
  $sudo dpkg --add-architecture i386
fi
echo "installing: ${missing[*]}" >&2
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
