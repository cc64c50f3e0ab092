#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run,
# by name, and only those that are missing. Safe to run again.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  # style checks (scripts/check-format.sh, scripts/check-tidy.sh) call version
  # 14, Debian 12's, by its versioned name; clang-format is the plain command
  clang-format-14 clang-format clang-tidy-14 clang-tools-14
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  # Linux window
  qt6-base-dev fonts-arphic-uming fonts-noto-cjk
  # database client: unixODBC with the FreeTDS ODBC driver, tsql for tests
  unixodbc unixodbc-dev tdsodbc freetds-bin
  # Windows cross build and Wine
  g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine wine64
  # headless display, clicks and screenshots
  xvfb xauth xdotool x11-apps imagemagick locales
  # release packages and their tests
  dpkg-dev lintian desktop-file-utils odbcinst zip unzip file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
