#!/usr/bin/env bash
# Makes ready the arm64 libraries that the aarch64 test leg links, without ever
# changing the machine's own C library.
#
# Usage: tools/aarch64/deps.sh [DIR]   (default build/aarch64-deps)
#
# - GoogleTest: libgtest-dev:arm64 through multiarch (the arm64 architecture is
#   added to dpkg once), and only when apt would install that package and
#   nothing else; otherwise it is unpacked into DIR like the rest.
# - MPFR and GMP: their arm64 packages need libc6:arm64, which multiarch keeps
#   at the version of the host's libc6 and so may upgrade the host's; they are
#   downloaded with apt-get download and unpacked into DIR instead.
# The cross compilers, the arm64 C library (libc6-dev-arm64-cross) and
# qemu-user are ordinary host packages, installed by .ci/run.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build/aarch64-deps}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
export DEBIAN_FRONTEND=noninteractive

updated=
update() { [[ -n $updated ]] || { apt-get update -qq; updated=1; }; }
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  dpkg --add-architecture arm64
  update
fi

unpacked=(libmpfr-dev libmpfr6 libgmp-dev libgmp10)
if ! dpkg -s libgtest-dev:arm64 >/dev/null 2>&1; then
  plan=$(apt-get install -s --no-install-recommends libgtest-dev:arm64 2>/dev/null || { update; apt-get install -s --no-install-recommends libgtest-dev:arm64; })
  if [[ $(grep -c '^Inst ' <<<"$plan") == 1 ]] && grep -q '^Inst libgtest-dev:arm64 ' <<<"$plan"; then
    apt-get install -y -qq --no-install-recommends libgtest-dev:arm64 >/dev/null
  else
    unpacked+=(libgtest-dev)
  fi
fi

stamp="$dir/.unpacked"
if [[ ! -f $stamp || $(cat "$stamp") != "${unpacked[*]}" ]]; then
  debs="$dir/debs"
  rm -rf "$debs" && mkdir -p "$debs"
  (cd "$debs" && { apt-get download -qq "${unpacked[@]/%/:arm64}" 2>/dev/null ||
                   { update; apt-get download -qq "${unpacked[@]/%/:arm64}"; }; })
  for deb in "$debs"/*.deb; do dpkg-deb -x "$deb" "$dir"; done
  echo "${unpacked[*]}" >"$stamp"
fi
echo "aarch64 libraries ready in $dir: ${unpacked[*]}"
