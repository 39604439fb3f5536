#!/usr/bin/env bash
# Installs every Debian 12 package the project needs. Idempotent: installs only what is missing,
# refreshing the package lists first when it must install. Runs apt-get as root, through sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  libsdl2-dev libsdl2-image-dev libvorbis-dev
  libbox2d-dev libpugixml-dev nlohmann-json3-dev libv4l-dev libzstd-dev zstd
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # The clang build and the fuzz targets: clang-14 brings the GCC 12 C++ library headers it compiles
  # against and links with the system linker; libclang-rt-14-dev holds libFuzzer and the sanitizers.
  clang-14 libclang-rt-14-dev valgrind
  dpkg-dev file lintian desktop-file-utils appstream help2man man-db
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
