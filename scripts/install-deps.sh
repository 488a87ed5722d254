#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need,
# only when one of them is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsqlite3-dev sqlite3
  libcurl4-openssl-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libtag1-dev
  qt6-base-dev libxcb1-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-libav
  googletest libgtest-dev
  icecast2 ezstream lame ffmpeg mpg123 xvfb xauth python3 procps
  curl openbox imagemagick
  trayer xdotool x11-utils
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
  fonts-liberation2 fonts-wine
  libcanberra0
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
