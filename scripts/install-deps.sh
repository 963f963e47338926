#!/bin/sh
# Installs every Debian package the build, the programs and the tests need.
# Safe to run again; does nothing when everything is present.
set -e
PACKAGES="
build-essential cmake ninja-build ccache pkg-config git
qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
qt6-charts-dev qt6-multimedia-dev libqt6opengl6-dev libgl-dev
qt6-translations-l10n
libsqlite3-dev libcups2-dev libfreexl-dev libzip-dev libjemalloc-dev cups-daemon libicu-dev
python3 python3-lunardate
clang libclang-rt-14-dev lld
fonts-noto-cjk
"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
