# The Debian packages Lumbrel needs, in one list for every script, and their
# installation (with sudo when not root; only what is missing). Sourced:
#   source scripts/packages.sh; install_packages build tests bench
# build: to build, run and author the demo disc; tests: to run every test;
# bench: what only the benchmarks add.

lumbrel_packages() {
  local set
  for set in "$@"; do
    case "$set" in
      build)
        # build
        echo g++ cmake ninja-build pkg-config qt6-base-dev libvlc-dev libdvdread-dev libdvdnav-dev libx11-dev libxi-dev \
          libxss-dev libasound2-dev libxcb-damage0-dev libxcb-composite0-dev libxcb-render0-dev
        # run: Qt's X11 platform, libVLC's DVD and X11 video plugins and their cache
        # (vlc-cache-gen, in libvlc-bin: without it every start loads every plugin), Japanese fonts
        echo qt6-qpa-plugins vlc-plugin-base vlc-plugin-video-output libvlc-bin fonts-ipafont-gothic
        # the demo disc
        echo ffmpeg dvdauthor genisoimage fonts-dejavu-core
        ;;
      tests)
        echo libgtest-dev libxfixes-dev xvfb xauth openbox xdotool x11-utils imagemagick procps desktop-file-utils \
          appstream lintian man-db librsvg2-bin
        # a private session bus for the desktop tests; the desktop's own clients:
        # a screen reader's accessibility bus and its Python bindings, the screen
        # reader itself with its speech server, the media controls' command
        # line, a Wayland compositor with XWayland
        echo dbus-daemon dbus-bin at-spi2-core python3-pyatspi orca speech-dispatcher playerctl weston xwayland
        # a sound server of the tests' own, whose null sink they record (parec)
        echo pulseaudio pulseaudio-utils
        # UDisks2's stand-in on a private system bus
        echo python3-dbus python3-gi
        ;;
      bench)
        # cvlc, AT-SPI for Python, XTest to click, and a private display and bus
        echo vlc-bin gir1.2-atspi-2.0 python3-gi at-spi2-core libxtst-dev dbus-daemon xvfb openbox xdotool x11-utils bc
        ;;
      *)
        echo "packages.sh: no set of packages called $set" >&2
        return 1
        ;;
    esac
  done
}

install_packages() {
  local packages package
  packages=$(lumbrel_packages "$@") || return 1
  local missing=()
  for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if ((${#missing[@]})); then
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
