#!/usr/bin/env bash
# Installs the Debian packages Lumbrel needs to build, run and test (with sudo
# when not root; only what is missing), then configures and builds it.
#   setup.sh [--tests]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build"

packages=(
  # build
  g++ cmake ninja-build pkg-config qt6-base-dev libvlc-dev libdvdread-dev libdvdnav-dev libx11-dev libxi-dev
  libxss-dev libasound2-dev libxcb-damage0-dev
  # run: Qt's X11 platform, libVLC's DVD and X11 video plugins and their cache
  # (vlc-cache-gen, in libvlc-bin: without it every start loads every plugin), Japanese fonts
  qt6-qpa-plugins vlc-plugin-base vlc-plugin-video-output libvlc-bin fonts-ipafont-gothic
  # the demo disc
  ffmpeg dvdauthor genisoimage fonts-dejavu-core
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev libxfixes-dev xvfb xauth openbox xdotool x11-utils imagemagick procps desktop-file-utils appstream
             lintian man-db librsvg2-bin)
  # a private session bus for the desktop tests; the desktop's own clients:
  # a screen reader's accessibility bus and its Python bindings, the media
  # controls' command line, a Wayland compositor with XWayland
  packages+=(dbus-daemon dbus-bin at-spi2-core python3-pyatspi playerctl weston xwayland)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ((${#missing[@]})); then
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

testing=OFF
if [[ "${1:-}" == "--tests" ]]; then testing=ON; fi
cmake -S "$here" -B "$build" -G Ninja -DBUILD_TESTING="$testing" >/dev/null
cmake --build "$build"
