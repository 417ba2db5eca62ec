#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Root installs them directly; any other account through sudo, asked once for
# both apt-get steps. Nothing missing, nothing asked.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libxinerama-dev libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev libvorbis-dev libogg-dev
  libpng-dev zlib1g-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  xvfb xauth
  # The X server's core fonts: SDL's message boxes on X11 draw with them.
  xfonts-base
  # A window manager for the tests whose windows must fit with the frame a
  # desktop puts around them.
  openbox
  # A FUSE mount that forwards locks, for the tests of a copy that reaches
  # its user folder through one (they are skipped without it).
  bindfs
  # A FAT file system mounted through FUSE, which has no hard links, for the
  # tests of a damaged file moved aside there (skipped without them).
  dosfstools fusefat
  # 14 on Debian 12, the version the tree is formatted with (make check-format).
  clang-format
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing the missing Debian packages: ${missing[*]}"
install=(sh -c 'export DEBIAN_FRONTEND=noninteractive; apt-get update -qq &&
  apt-get install -y -qq --no-install-recommends "$@"' install-deps "${missing[@]}")
if [[ $(id -u) -eq 0 ]]; then
  "${install[@]}"
elif command -v sudo >/dev/null; then
  sudo -- "${install[@]}"
else
  echo "sudo is missing: install them as root (apt-get install ${missing[*]}), then run make again" >&2
  exit 1
fi
