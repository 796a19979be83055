#!/usr/bin/env bash
# Installs the Debian packages the program needs to build, run and test; does nothing for
# packages already installed. Runs apt-get through sudo when not root.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6charts6-dev libqt6opengl6-dev
    libsqlite3-dev sqlite3 libsodium-dev libx11-dev libjpeg-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-noto-core xvfb xauth xdotool
    libxlsxwriter-dev qt6-image-formats-plugins poppler-utils unzip
    cups printer-driver-cups-pdf
    libzint-dev zbar-tools mdbtools-dev qt6-serialport-dev qt6-translations-l10n
    libreoffice-calc-nogui
    zlib1g-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
