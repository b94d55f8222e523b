# shellcheck shell=bash
# The checks that the ABI guards of libvesk.so (tests/abi/abi_guard.sh) and
# libvesk-array.so (tests/array/abi_guard_array.sh) share.  Sourced, not run:
#
#   source guard_checks.sh
#   guard_start NAME "$@"       the library, its objects, its architecture;
#                               exit 77 for a sanitizer build
#   read_exports MACRO COUNT    the names of a list of export_list.h
#   check_exports WORD NAME...  the defined dynamic symbols are these, all of them
#   check_...                   the other checks (see each function)
#   guard_finish                the summary line and the exit status
#
# Every nm, readelf and objdump goes through the binutils of the library's
# architecture: the host's for x86-64, the cross ones (aarch64-linux-gnu-nm,
# ...) for aarch64.

guard_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export_list=$(cd "$guard_dir/../.." && pwd)/verify/exports/export_list.h
array_functions=$(cd "$guard_dir/../.." && pwd)/src/array/functions.h

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
member() { local x=$1 m; shift; for m in "$@"; do [[ $x == "$m" ]] && return 0; done; return 1; }

# read_exports MACRO COUNT: sets exports to the symbols of the X(...) lines
# of MACRO in export_list.h, which must be COUNT; a line that expands
# VESK_ARRAY_FUNCTIONS stands for vesk_array_<Name> of each F(A, Name, ...)
# line of src/array/functions.h.
read_exports() {
  [[ -r $export_list ]] || { echo "FAIL: cannot read $export_list"; exit 1; }
  [[ -r $array_functions ]] || { echo "FAIL: cannot read $array_functions"; exit 1; }
  mapfile -t exports < <(awk -v m="#define $1(X)" -v functions="$array_functions" '
    function array_functions(  line, n) {
      while ((getline line < functions) > 0)
        if (line ~ /^ *F\(A, /) {n = line; sub(/^ *F\(A, */, "", n); sub(/,.*/, "", n); print "vesk_array_" n}
      close(functions)
    }
    index($0, m) == 1 {on = 1; next}
    on && /^ *X\(/ {n = $0; sub(/^ *X\(/, "", n); sub(/,.*/, "", n); print n}
    on && /^ *VESK_ARRAY_FUNCTIONS\(/ {array_functions()}
    on && !/\\$/ {on = 0}' "$export_list")
  ((${#exports[@]} == $2)) || { echo "FAIL: $export_list: $1 names ${#exports[@]} exports, not $2"; exit 1; }
}

# guard_start NAME LIBRARY [OBJECT...]: sets lib, objects (a ;-separated
# argument is split), arch, cross, undefined (the undefined dynamic symbols,
# versions dropped) and allowed_undefined (the toolchain's own references).
guard_start() {
  local name=$1 a parts
  shift
  lib=${1:?usage: $name LIBRARY [OBJECT...]}
  shift
  objects=()
  for a in "$@"; do
    IFS=';' read -r -a parts <<<"$a"
    objects+=("${parts[@]}")
  done
  allowed_undefined=(__stack_chk_fail __cxa_finalize _ITM_deregisterTMCloneTable
                     _ITM_registerTMCloneTable __gmon_start__)

  [[ -r $lib ]] || { echo "FAIL: cannot read $lib"; exit 1; }
  local machine tool
  machine=$(LC_ALL=C command readelf -hW "$lib" 2>/dev/null | sed -n 's/^ *Machine: *//p')
  case $machine in
    *X86-64*) arch=x86_64 cross= ;;
    *AArch64*) arch=aarch64 cross=aarch64-linux-gnu- ;;
    *) echo "FAIL: $lib: unknown machine '${machine:-not an ELF file}'"; exit 1 ;;
  esac
  for tool in nm readelf objdump; do
    command -v "$cross$tool" >/dev/null || { echo "FAIL: no $cross$tool to read $arch code"; exit 1; }
  done
  # aarch64's stack protector reads the guard from a global of the C library.
  [[ $arch == aarch64 ]] && allowed_undefined+=(__stack_chk_guard)

  undefined=$(nm -D --undefined-only "$lib" | awk '{print $NF}' | sed 's/@.*//' | sort -u)
  if grep -qE '^__(asan|ubsan|tsan|msan|sanitizer)_' <<<"$undefined"; then
    echo "skipped: $lib is a sanitizer build (it imports the sanitizer runtime); the ABI guard checks optimised builds"
    exit 77
  fi
}
nm() { command "${cross}nm" "$@"; }
readelf() { command "${cross}readelf" "$@"; }
objdump() { command "${cross}objdump" "$@"; }

# check_exports WORD NAME...: the defined dynamic symbols are the NAMEs, every
# one and nothing else (WORD names their number in the messages).
check_exports() {
  local word=$1 name e
  shift
  local present=() extra=() missing=()
  while read -r name; do
    [[ -z $name ]] && continue
    if member "$name" "$@"; then present+=("$name"); else extra+=("$name"); fi
  done < <(nm -D --defined-only "$lib" | awk '{print $NF}' | sed 's/@.*//' | sort -u)
  ((${#extra[@]})) && fail "exported symbols outside the $word: ${extra[*]}"
  for e in "$@"; do member "$e" "${present[@]}" || missing+=("$e"); done
  if ((${#missing[@]})); then fail "exports missing: ${missing[*]}"
  else ok "all $# exports present"; fi
}

# check_undefined: every undefined symbol is in allowed_undefined.
check_undefined() {
  local u bad=()
  for u in $undefined; do member "$u" "${allowed_undefined[@]}" || bad+=("$u"); done
  if ((${#bad[@]})); then fail "undefined symbols outside the allowed set: ${bad[*]}"
  else ok "undefined symbols: $(echo $undefined)"; fi
}

# check_needed PATTERN WHAT: no NEEDED entry matches the extended regex.
check_needed() {
  local needed
  needed=$(readelf -dW "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  if grep -qE "$1" <<<"$needed"; then fail "NEEDED holds $2: $needed"
  else ok "NEEDED: ${needed:-none}"; fi
}

# check_hardening: RELRO, BIND_NOW, no TEXTREL, a non-executable stack.
check_hardening() {
  local dyn phdr stack
  dyn=$(readelf -dW "$lib")
  phdr=$(readelf -lW "$lib")
  grep -q 'GNU_RELRO' <<<"$phdr" && ok "RELRO" || fail "no GNU_RELRO segment"
  if grep -qE '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dyn"; then ok "BIND_NOW"; else fail "not linked with BIND_NOW"; fi
  if grep -qE '\(TEXTREL\)|\(FLAGS\).*TEXTREL' <<<"$dyn"; then fail "text relocations present"; else ok "no text relocations"; fi
  stack=$(awk '$1 == "GNU_STACK" {print $(NF-1)}' <<<"$phdr")
  if [[ -z $stack ]]; then fail "no GNU_STACK header (the stack would be executable)"
  elif [[ $stack == *E* ]]; then fail "executable stack ($stack)"
  else ok "non-executable stack ($stack)"; fi
}

# check_objects FAILED PASSED: the library's own objects hold no writable
# data but what writable_allowed OBJECT SECTION SIZE accepts (a guard may
# define it; tables with relocations, .data.rel.ro, become read-only after
# relocation and are always allowed), and no start-up or shut-down code.
# FAILED and PASSED complete the two messages ("writable data in the
# library's objects<FAILED>: ...", "no writable data<PASSED> in N objects").
writable_allowed() { return 1; }
check_objects() {
  local failed=$1 passed=$2 o sec size flags writable=()
  for o in "${objects[@]}"; do
    [[ -r $o ]] || { fail "cannot read object $o"; continue; }
    while read -r sec size flags; do
      [[ $sec == .data.rel.ro* ]] && continue
      writable_allowed "$(basename "$o")" "$sec" "$((16#$size))" && continue
      ((16#$size > 0)) && writable+=("$(basename "$o"):$sec")
    done < <(readelf -SW "$o" | sed 's/^ *\[ *[0-9]*\] *//' |
             awk '$1 ~ /^\./ && $7 ~ /W/ {print $1, $5, $7}')
    if readelf -SW "$o" | grep -qE '\.(init_array|ctors|fini_array|dtors)'; then
      fail "$(basename "$o") has start-up or shut-down code"
    fi
  done
  if ((${#writable[@]})); then fail "writable data in the library's objects$failed: ${writable[*]}"
  else ok "no writable data$passed in ${#objects[@]} objects"; fi
}

# check_no_fma: no fused multiply-add: on x86-64 FMA3 vfmadd.../vfnmsub... and
# FMA4 vfmaddsd ...; on aarch64 fmadd, fmsub, fnmadd, fnmsub, the vector fmla
# and fmls, and SVE's fmad, fmsb, fnmla, fnmls, fnmad, fnmsb.  A disassembly
# that yields no instruction proves nothing, so it fails.
check_no_fma() {
  local fused disassembly instructions fma
  if [[ $arch == aarch64 ]]; then fused='\s(fn?m(add|sub)|fml[as]|fn?m(ad|sb)|fnml[as])\s'
  else fused='\svf(n)?m(add|sub|addsub|subadd)[0-9a-z]*\s'; fi
  disassembly=$(objdump -d --no-show-raw-insn "$lib" 2>&1)
  instructions=$(grep -cE '^\s+[0-9a-f]+:\s+[a-z]' <<<"$disassembly")
  fma=$(grep -E "$fused" <<<"$disassembly" | head -5)
  if ((instructions == 0)); then fail "no instruction read from $lib by ${cross}objdump: $(grep -v '^\s*$' <<<"$disassembly" | tail -n 1)"
  elif [[ -n $fma ]]; then fail "fused multiply-add instructions in the code:"; echo "$fma"
  else ok "no fused multiply-add instruction in $instructions $arch instructions"; fi
}

guard_finish() {
  if ((failures)); then echo "ABI guard: $failures check(s) failed"; exit 1; fi
  echo "ABI guard: all checks passed"
}
