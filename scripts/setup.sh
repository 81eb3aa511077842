#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing.
# Safe to run again: does nothing when everything is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config clang-format clang-tidy
  qt6-base-dev libgl-dev
  libcurl4-openssl-dev libssl-dev libxlsxwriter-dev libcpp-httplib-dev
  googletest libgtest-dev libbenchmark-dev
  tinyproxy xvfb xauth python3 python3-openpyxl openssl ca-certificates
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
