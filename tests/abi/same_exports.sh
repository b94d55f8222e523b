#!/usr/bin/env bash
# The lists of exports outside verify/exports/export_list.h (and the array
# functions' list, src/array/functions.h, that it expands), held to it: the
# version scripts the libraries are linked with, the Debian symbols files and
# the functions the public header vesk_array.h declares name exactly the
# symbols of its lists.
#
# Usage: same_exports.sh [SCALAR_MAP ARRAY_MAP SYMBOLS [ARRAY_SYMBOLS [ARRAY_HEADER]]]
#   default: src/vesk.map, src/array/vesk-array.map, cmake/libvesk1.symbols,
#   cmake/libvesk-array1.symbols, include/vesk_array.h
# Exit 0: the same names; 1: some list differs.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/guard_checks.sh"
root=$(cd "$guard_dir/../.." && pwd)
scalar_map=${1:-$root/src/vesk.map}
array_map=${2:-$root/src/array/vesk-array.map}
symbols=${3:-$root/cmake/libvesk1.symbols}
array_symbols=${4:-$root/cmake/libvesk-array1.symbols}
array_header=${5:-$root/include/vesk_array.h}

# same FILE NAMES NAME...: FILE gives the names NAMES (one a line) and they
# are the NAMEs, in any order.
same() {
  local file=$1 given=$2 diff_lines
  shift 2
  diff_lines=$(diff <(sort <<<"$given") <(printf '%s\n' "$@" | sort) | sed -n 's/^</  only in the file:/p; s/^>/  only in the list:/p')
  if [[ -n $diff_lines ]]; then fail "$file differs from $export_list:"; echo "$diff_lines"
  else ok "$file: the $# exports of the list"; fi
}
# The names of a Debian symbols file.
symbol_names() { awk '/^ [A-Za-z_]/ {sub(/@.*/, ""); gsub(/ /, ""); print}' "$1"; }
# The names of a version script's global: block.
map_names() { awk '/global:/ {on = 1; next} /local:/ {on = 0} on {gsub(/[ \t;]/, ""); if ($0 != "") print}' "$1"; }
# The functions a public header declares with VESK_ARRAY_API.
header_names() { sed -n 's/^VESK_ARRAY_API .*[ *]\(vesk_array_[A-Za-z0-9_]*\)(.*/\1/p' "$1"; }

read_exports VESK_SCALAR_EXPORTS 13
same "$scalar_map" "$(map_names "$scalar_map")" "${exports[@]}"
same "$symbols" "$(symbol_names "$symbols")" "${exports[@]}"
read_exports VESK_ARRAY_EXPORTS 12
same "$array_map" "$(map_names "$array_map")" "${exports[@]}"
same "$array_symbols" "$(symbol_names "$array_symbols")" "${exports[@]}"
same "$array_header" "$(header_names "$array_header")" "${exports[@]}"
if ((failures)); then echo "export lists: $failures differ"; exit 1; fi
echo "export lists: all the same"
