#!/usr/bin/env bash
# Installs, with apt-get and only when missing, every Debian package that the build, the tests (the
# fuzz targets' clang and libFuzzer among them) and the program need. Runs apt-get directly as
# root, through sudo otherwise, and says what to do where neither is possible.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-dev
  qt6-base-dev libgl-dev
  liblmdb-dev libzstd-dev libsodium-dev libsecret-1-dev
  libssl-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

cannot_install() {
  {
    echo "These Debian packages are missing: ${missing[*]}"
    echo "$1"
    echo "Ask someone who is root to run:"
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    echo "or run this script again as root, or as a user who may use sudo."
  } >&2
  exit 1
}

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null 2>&1; then
    cannot_install "They need root to install, and this user is not root and there is no sudo."
  fi
  # Without a terminal sudo cannot ask for a password: it must work without one.
  if [ ! -t 0 ] && ! sudo -n true 2> /dev/null; then
    cannot_install "They need root to install, and sudo needs a password that cannot be asked for here."
  fi
  SUDO=(sudo)
fi

echo "Installing: ${missing[*]}"
if ! "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
   ! "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  cannot_install "apt-get could not install them (see its messages above)."
fi
