#!/usr/bin/env bash
# One digest across architectures: the digest of every export's results over
# the build matrix's fixed vector set (tools/matrix/digest.cpp), computed for
# the libvesk.so of each given build tree, x86-64 natively and aarch64 under
# qemu-aarch64, must be the same for all of them.
# Usage: tools/aarch64/same_digest.sh BUILD_DIR...   (e.g. build/release build/aarch64)
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/same-digest
mkdir -p "$out"
sources=(tools/matrix/digest.cpp verify/exports/vesk_exports.cpp verify/exports/vector_set.cpp
  verify/catalogue.cpp verify/catalogue_files.cpp)
flags=(-std=c++20 -O2 -ffp-contract=off -Iverify/exports -Iverify -DVESK_LIBRARY_PATH='""'
  "-DVESK_CATALOGUE_DIR=\"$PWD/verify/catalogue\"" -rdynamic)

first=
status=0
declare -A built
for dir in "$@"; do
  lib=$(ls "$dir"/src/libvesk.so.*.*.* | head -1)
  case $(LC_ALL=C readelf -hW "$lib" | sed -n 's/^ *Machine: *//p') in
    *X86-64*) tool=$out/vesk_digest-x86_64 cxx=g++ run=() ;;
    *AArch64*) tool=$out/vesk_digest-aarch64 cxx=aarch64-linux-gnu-g++ run=(qemu-aarch64 -L /usr/aarch64-linux-gnu) ;;
    *) echo "$lib: not an x86-64 or aarch64 library"; exit 2 ;;
  esac
  [[ -n ${built[$tool]:-} ]] || { "$cxx" "${flags[@]}" "${sources[@]}" -ldl -o "$tool"; built[$tool]=1; }
  line=$("${run[@]}" "$tool" "$lib" | grep -F "$lib")
  echo "$line"
  digest=${line%% *}
  if [[ -z $first ]]; then first=$digest
  elif [[ $digest != "$first" ]]; then echo "DIFFERENT: $lib gives $digest, $1 gives $first"; status=1; fi
done
((status == 0)) && echo "same digest $first for all $# builds"
exit $status
