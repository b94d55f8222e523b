#!/usr/bin/env bash
# The installed array library from a consumer's side: installs this build
# tree into a fresh prefix, then builds and runs one C program through
# pkg-config vesk-array and the same through find_package(vesk) and
# vesk::array.
# Usage: installed_consumers.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
pc=$(dirname "$(find "$prefix" -name vesk-array.pc | head -1)")
libdir=$(pkg-config --variable=libdir "$pc/vesk-array.pc")

# shellcheck disable=SC2046
cc -o "$tmp/by_pkg_config" "$src/consumer.c" $(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs vesk-array)
LD_LIBRARY_PATH=$libdir "$tmp/by_pkg_config"
readelf -d "$tmp/by_pkg_config" | grep -q 'NEEDED.*\[libvesk-array.so.1\]'

cmake -S "$src" -B "$tmp/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/cmake" >/dev/null
"$tmp/cmake/consumer"
echo "pkg-config and CMake consumers of the installed array library: ok"
