#!/usr/bin/env bash
# Sets up a Debian 12 machine (installs what is missing), builds in Release, then starts the program
# ("./sorvel.sh [ARGS...]") or runs the default tests and a short fuzzing round ("./sorvel.sh test").
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config zlib1g-dev libbz2-dev libdeflate-dev libgtest-dev libgmock-dev libbenchmark-dev
          zip unzip 7zip libarchive-tools liblzma-dev nettle-dev libcli11-dev nlohmann-json3-dev qt6-base-dev qt6-qpa-plugins
          libqt6svg6 shared-mime-info xvfb xauth python3
          libsodium-dev libarchive-dev xorriso cpio zstd lz4 dpkg-dev appstream man-db lintian xdotool)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "sorvel.sh: installing ${missing[*]}" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD=${SORVEL_BUILD_DIR:-build}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$BUILD" -j "$(nproc)"

if [ "${1:-}" = "test" ]; then
  shift
  ctest --test-dir "$BUILD" -LE "large|fuzz" --output-on-failure -j "$(nproc)" "$@"
  # Then every fuzz target for 30 s in a clang build of its own (build/fuzz), where clang is installed;
  # SORVEL_FUZZ_SECONDS=0 leaves it out.
  exec ctest --test-dir "$BUILD" -L fuzz --output-on-failure "$@"
fi
exec "$BUILD/ui/sorvel" "$@"
