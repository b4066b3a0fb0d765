#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Only what is missing is installed; works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libcurl4-openssl-dev zlib1g-dev libjsoncpp-dev libssl-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  curl jq xauth xvfb xdotool x11-utils imagemagick fonts-wqy-microhei
  # Desktop tools that the wallpaper tests run for real: GSettings (with the
  # GNOME schemas), Xfce's settings store and its daemon on a private session
  # bus (xfconf only recommends the library its tool needs), RandR queries,
  # and feh on the test's own X display.
  libglib2.0-bin gsettings-desktop-schemas xfconf libxfconf-0-3 dbus-daemon x11-xserver-utils feh
  # The install's checks: the validators of the desktop entry and the
  # AppStream metadata, and for the Debian package CPack's ELF detection
  # (file) and lintian.
  desktop-file-utils appstream file lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: root or sudo is needed to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
