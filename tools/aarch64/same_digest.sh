#!/usr/bin/env bash
# One digest across architectures: the digest of every export's results over
# the build matrix's fixed vector set (the target vesk_digest), computed for
# the libvesk.so of each given build tree, x86-64 natively and aarch64 under
# qemu-aarch64, must be the same for all of them.  Each architecture's
# vesk_digest is the first of the given trees of that architecture that has
# built it.
# Usage: tools/aarch64/same_digest.sh BUILD_DIR...   (e.g. build/release build/aarch64)
set -euo pipefail
cd "$(dirname "$0")/../.."

machine() { LC_ALL=C readelf -hW "$1" | sed -n 's/^ *Machine: *//p'; }
arch() {
  case $(machine "$1") in
    *X86-64*) echo x86_64 ;;
    *AArch64*) echo aarch64 ;;
    *) echo "$1: not an x86-64 or aarch64 file" >&2; exit 2 ;;
  esac
}
declare -A tool
for dir in "$@"; do
  t=$dir/tools/matrix/vesk_digest
  [[ -x $t ]] || continue
  a=$(arch "$t")
  [[ -n ${tool[$a]:-} ]] || tool[$a]=$t
done

first=
status=0
for dir in "$@"; do
  lib=$(ls "$dir"/src/libvesk.so.*.*.* | head -1)
  a=$(arch "$lib")
  [[ -n ${tool[$a]:-} ]] || { echo "no $a vesk_digest among $* (build the target vesk_digest)"; exit 2; }
  run=()
  [[ $a == aarch64 ]] && run=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
  line=$("${run[@]}" "${tool[$a]}" "$lib" | grep -F "$lib")
  echo "$line"
  digest=${line%% *}
  if [[ -z $first ]]; then first=$digest
  elif [[ $digest != "$first" ]]; then echo "DIFFERENT: $lib gives $digest, $1 gives $first"; status=1; fi
done
((status == 0)) && echo "same digest $first for all $# builds"
exit $status
