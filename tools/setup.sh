#!/usr/bin/env bash
# Installs the Debian packages Lexmere needs (only those missing) and builds
# it in build/ (or LEXMERE_BUILD_DIR, with the CMake options of
# LEXMERE_CMAKE_ARGS): every target, or only the targets named as arguments
# (./start-lexmere builds the program and lxrun). Run as root, or as a user
# who may use sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libglib2.0-dev libgtk-3-dev libpcre2-dev zlib1g-dev libsqlite3-dev
  unixodbc-dev libsqliteodbc sqlite3
  xvfb xauth fonts-dejavu-core fonts-liberation
  python3 python3-dbfread gdal-bin
  unrtf libreoffice-writer-nogui
)
# Further packages that tests and tools of one area need, one list a file.
for list in tools/packages/*.txt; do
  [ -e "$list" ] || continue
  while read -r p _; do
    if [ -n "$p" ] && [ "${p:0:1}" != "#" ]; then packages+=("$p"); fi
  done < "$list"
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_type="${LEXMERE_BUILD_TYPE:-RelWithDebInfo}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths below the source tree count relative to it, so that every clone
  # of the same sources shares the compiled objects already cached.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
fi
build_dir="${LEXMERE_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${launcher[@]}" ${LEXMERE_CMAKE_ARGS:-} >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
