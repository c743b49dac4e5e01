#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the demo and the tests need:
# fonts-noto-cjk is the font the demo's glyph file is made from,
# vorbis-tools compresses the demo's CD tracks, lintian and appstream check
# the package; xdotool and x11-utils drive and read a window under Xvfb.
# Safe to run again: apt-get only adds what is missing.
set -e
PKGS="build-essential cmake pkg-config git
  qt6-base-dev libgl-dev
  libsdl2-dev libsdl2-mixer-dev libfluidsynth-dev libflac-dev libvorbis-dev libopus-dev libogg-dev
  libfreetype-dev libfontconfig-dev libpng-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk
  fluid-soundfont-gm vorbis-tools
  lintian appstream
  libgtest-dev libgmock-dev libbenchmark-dev
  imagemagick xauth xvfb x11-utils xdotool hyperfine groff-base
  clang-14 libclang-rt-14-dev"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing
