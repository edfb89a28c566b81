#!/usr/bin/env bash
# Brings every build, test and run dependency onto a Debian 12 machine. Safe to run again:
# it installs nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config lld
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libxml2-dev libxml2-utils libsqlite3-dev sqlite3 zlib1g-dev libical-dev libssl-dev
  libminizip-dev zip unzip libgeonames-dev
  libcurl4-openssl-dev apache2 openssl curl radicale
  python3 python3-dateutil python3-icalendar python3-caldav python3-fonttools tzdata gzip strace e2fsprogs
  python3-geographiclib python3-pyproj python3-vobject
  libavahi-client-dev avahi-daemon avahi-utils dbus
  libsecret-1-dev libsecret-tools gnome-keyring
  libcairo2-dev libpango1.0-dev libharfbuzz-dev libsdl2-dev libpng-dev libjpeg-dev
  fonts-urw-base35 fonts-liberation2 fonts-dejavu-core fontconfig
  xvfb xauth imagemagick poppler-utils python3-pil libharfbuzz-bin pango1.0-tools pngcheck xdotool python3-hypothesis jpeginfo
  librsvg2-bin adwaita-icon-theme
  python3-html5lib sox libsndfile1-dev
  xclip x11-xserver-utils x11-utils python3-icu python3-gi python3-gi-cairo python3-cairo gir1.2-pango-1.0
  libx11-dev tzdata
  sndfile-programs python3-soundfile python3-numpy
  inotify-tools rclone
  tesseract-ocr tesseract-ocr-eng
  libreoffice-writer-nogui pandoc unrtf latex2rtf enscript
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
