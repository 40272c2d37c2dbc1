#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
set -euo pipefail
packages=(cmake g++ pkg-config libgtest-dev libsodium-dev libglib2.0-dev shared-mime-info cups-client qt6-base-dev
  fonts-liberation xvfb openbox libxcb1-dev nlohmann-json3-dev dpkg-dev file
  libsystemd-dev systemd systemd-journal-remote util-linux hostname
  groff-base lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
