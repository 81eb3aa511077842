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
  dpkg-dev file help2man locales desktop-file-utils
  systemd
)

# The workbook is tested under these locales; they must exist on the machine.
locales=(en_US.UTF-8 ru_RU.UTF-8)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# `locale -a` writes "ru_RU.utf8" for "ru_RU.UTF-8".
missing_locales=()
for l in "${locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qix "${l%%.*}.utf8"; then
    missing_locales+=("$l")
  fi
done
if [ ${#missing_locales[@]} -gt 0 ]; then
  echo "Generating locales: ${missing_locales[*]}"
  for l in "${missing_locales[@]}"; do
    line="$l UTF-8"
    if grep -qx "# *$line" /etc/locale.gen; then
      "${sudo_cmd[@]}" sed -i "s/^# *$line\$/$line/" /etc/locale.gen
    elif ! grep -qx "$line" /etc/locale.gen; then
      echo "$line" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${sudo_cmd[@]}" locale-gen
fi
