#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing (python3-astral: an
# independent sun-times computation the tests compare with; clang and its runtime: the fuzz targets;
# openbox: a window manager for the tests that run the program on a desktop).
set -euo pipefail
pkgs=(build-essential cmake pkg-config libgtest-dev qt6-base-dev libcurl4-openssl-dev zlib1g-dev
      locales-all fonts-liberation iproute2 util-linux xvfb openbox python3-astral clang libclang-rt-14-dev libxext-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
