#!/usr/bin/env bash
# Installs the Debian packages the build needs. As root it installs what is missing;
# otherwise it prints the apt-get line to run and fails.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config
  libsqlite3-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  llvm
  libjpeg62-turbo-dev libgif-dev
  libfreetype-dev fonts-dejavu-core
  g++-mingw-w64-i686
  clang libclang-rt-14-dev
  libsdl2-dev libx11-dev xvfb xdotool x11-apps
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: missing Debian packages. Run as root:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi
