#!/usr/bin/env bash
# Installs the Debian packages that tools/check.sh needs (compilers, test and
# benchmark libraries, the Java and MPFR references, the packaging checks,
# Python with numpy, dask, distributed and xarray for the Python module),
# those that are missing only.  Needs root, or sudo; apt-get update runs only
# when an install fails on a stale package list.
#
#   tools/install-deps.sh           install what is missing
#   tools/install-deps.sh --list    print the package list
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev llvm-14 googletest libgtest-dev
          libbenchmark-dev openjdk-17-jdk-headless libmpfr-dev libgmp-dev libsleef-dev
          valgrind pkg-config dpkg-dev binutils file lintian
          python3 python3-dev python3-numpy python3-pytest python3-dask python3-distributed python3-xarray
          python3-setuptools python3-wheel python3-pip python3-venv
          g++-aarch64-linux-gnu libc6-dev-arm64-cross binutils-aarch64-linux-gnu qemu-user)

if [[ ${1:-} == --list ]]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f '${db:Status-Abbrev}\n' "$p" 2>/dev/null | grep -q '^ii' || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo=()
if ((EUID != 0)); then
  command -v sudo >/dev/null || { echo "install-deps: as root, run: apt-get install ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" ||
  { "${sudo[@]}" apt-get update && "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; }
