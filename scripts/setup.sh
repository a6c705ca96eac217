#!/usr/bin/env bash
# Installs every Debian package Montavigo needs to build, run and test
# (clang and its runtime libraries for the fuzz targets, llvm for readable
# sanitizer stack traces). The face search reads the cascades of opencv-data;
# libdlib19.1 only for its example group photos with hand-marked face boxes,
# which the face tests and benchmark score the search against.
# Idempotent: prints nothing and touches nothing when all packages are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  libqt6svg6 qt6-qpa-plugins libgl-dev qt6-translations-l10n
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-objdetect-dev opencv-data libexiv2-dev
  libjpeg62-turbo-dev libtiff-dev zlib1g-dev libisal-dev
  fonts-symbola fonts-noto-core fonts-dejavu-core
  clang libclang-rt-dev llvm
  libdlib19.1
)
if [ "${MONTAVIGO_WITH_X:-0}" = 1 ]; then
  PACKAGES+=(xvfb xauth)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
