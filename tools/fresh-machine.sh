#!/usr/bin/env bash
# The README's two commands on a fresh machine: a minimal Debian chroot
# (debootstrap --variant=minbase, the release this machine runs, from the
# mirror its apt uses) with nothing added but g++, cmake and ninja-build.  Runs
# the first command there; with --full also the second, tools/check.sh, which
# installs the rest itself.  Needs root, debootstrap and the mirror.
#
#   tools/fresh-machine.sh [--full] DIR     DIR: a new directory for the chroot
#
# The sources are this checkout's tracked files as they are in the work tree.
set -euo pipefail
full=0
if [[ ${1:-} == --full ]]; then full=1; shift; fi
[[ $# -eq 1 ]] || { echo "usage: tools/fresh-machine.sh [--full] DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
[[ ! -e $dir/bin ]] || { echo "fresh-machine: $dir already holds a system" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "fresh-machine: needs debootstrap (apt-get install debootstrap)" >&2; exit 1; }

# shellcheck source=/dev/null
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '/^URIs:/ {print $2; exit}')
[[ -n $mirror ]] || mirror=$(awk '/^deb / {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
[[ -n $mirror ]] || { echo "fresh-machine: no Debian mirror in this machine's apt sources" >&2; exit 1; }

echo "=== debootstrap $suite (minbase + g++ cmake ninja-build) into $dir"
debootstrap --variant=minbase --include=g++,cmake,ninja-build "$suite" "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 ||
  { tail -20 "$dir.debootstrap.log"; exit 1; }
mkdir -p "$dir/src"
(cd "$root" && git ls-files -z | tar --null -cf - -T -) | tar -xf - -C "$dir/src"
mount -t proc proc "$dir/proc"
trap 'umount "$dir/proc"' EXIT
in_chroot() {
  chroot "$dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-2}" /bin/bash -c "cd /src && $1"
}

echo "=== the first command"
in_chroot 'cmake --workflow --preset release && build/release/tools/vesk/vesk sincos 1e22'
if ((full)); then
  echo "=== the second command"
  in_chroot 'tools/check.sh'
fi
echo "=== fresh machine: passed"
