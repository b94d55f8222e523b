#!/usr/bin/env bash
# The binary face of libvesk.so, checked.
#
# Usage: abi_guard.sh LIBRARY [OBJECT...]
#   LIBRARY  the built libvesk.so
#   OBJECT   the library's own object files (a ;-separated list is split)
#
# Checks: the defined dynamic symbols are the thirteen exports of
# verify/exports/export_list.h, every one of them and nothing else; the
# undefined ones are libm's sqrt, the two host API functions and what the
# toolchain itself references (__stack_chk_fail, __cxa_finalize,
# _ITM_deregisterTMCloneTable, _ITM_registerTMCloneTable, __gmon_start__, and
# on aarch64 __stack_chk_guard); no libstdc++ (nor libgcc_s) is NEEDED; RELRO
# and BIND_NOW, no text relocations, a non-executable stack; the library's own objects hold
# no writable data and no constructors; the linked library's load-time code
# is the toolchain's frame_dummy alone and no instruction sets the
# floating-point control state (fast-math's start-up routine); the code has no
# fused multiply-add.
# Exit 0: all hold; 1: some check failed; 77: skipped (sanitizer build).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/guard_checks.sh"

guard_start abi_guard.sh "$@"
allowed_undefined+=(sqrt kuCreateString_800 vokCallCorvane_800)
read_exports VESK_SCALAR_EXPORTS 13

check_exports thirteen "${exports[@]}"
check_undefined
check_needed 'libstdc\+\+|libgcc_s' "a C++ runtime"
check_hardening
if ((${#objects[@]})); then check_objects "" ""
else echo "note: no object files given; writable-data check not made"; fi

# Load-time code in the linked library: none of its own.  .init_array may hold
# only the toolchain's frame_dummy (from crtbegin); .preinit_array must not
# exist and .ctors may hold only its end markers.  A library linked with
# -Ofast, -ffast-math or -funsafe-math-optimizations gains a second entry,
# set_fast_math, which sets flush-to-zero and denormals-are-zero for the whole
# process; an own constructor adds one too.
sections=$(readelf -SW "$lib" | sed 's/^ *\[ *[0-9]*\] *//')
section() { awk -v n="$1" '$1 == n {print $3, $5; exit}' <<<"$sections"; }  # address, size
symbol_at() {  # the local or global function symbol at a hex address, from .symtab
  local a
  a=$(printf '%016x' $((16#$1)))
  nm "$lib" 2>/dev/null | awk -v a="$a" '$2 ~ /^[tTwW]$/ && $1 == a {print $3; exit}'
}
relocs=$(readelf -rW "$lib")
startup_bad=()
read -r ia_addr ia_size < <(section .init_array)
if [[ -n ${ia_addr:-} ]]; then
  for ((off = 0; off < 16#$ia_size; off += 8)); do
    slot=$(printf '%016x' $((16#$ia_addr + off)))
    # the entry's target: the addend of its relative relocation (PIC), or the
    # stored word (position-dependent)
    target=$(awk -v s="$slot" '$1 == s && $3 ~ /_RELATIVE$/ {print $NF; exit}' <<<"$relocs")
    name=$(awk -v s="$slot" '$1 == s && $3 !~ /_RELATIVE$/ {print $5; exit}' <<<"$relocs")  # by symbol
    if [[ -n $name ]]; then
      [[ $name == frame_dummy ]] || startup_bad+=(".init_array:$name")
      continue
    fi
    if [[ -z $target ]]; then
      target=$(objdump -s -j .init_array --start-address=$((16#$slot)) --stop-address=$((16#$slot + 8)) "$lib" |
               awk '/^ [0-9a-f]+ / {print $2 $3; exit}' | sed 's/../& /g' | awk '{for (i = NF; i > 0; i--) printf "%s", $i}')
    fi
    name=$(symbol_at "$target")
    if [[ $name == frame_dummy ]]; then continue; fi
    # stripped (no .symtab): a single entry is taken as the toolchain's
    if [[ -z $name ]] && ! grep -q '^\.symtab ' <<<"$sections" && ((16#$ia_size == 8)); then continue; fi
    startup_bad+=(".init_array:0x$target(${name:-no symbol})")
  done
fi
read -r pa_addr pa_size < <(section .preinit_array)
[[ -n ${pa_addr:-} ]] && startup_bad+=(".preinit_array")
read -r ct_addr ct_size < <(section .ctors)
if [[ -n ${ct_addr:-} ]]; then
  words=$(objdump -s -j .ctors "$lib" | awk '/^ [0-9a-f]+ / {for (i = 2; i <= 5; i++) print $i}' |
          grep -vE '^(00000000|ffffffff)$' || true)
  [[ -n $words ]] && startup_bad+=(".ctors")
fi
if ((${#startup_bad[@]})); then fail "load-time code beyond the toolchain's frame_dummy: ${startup_bad[*]}"
else ok "load-time code: the toolchain's frame_dummy only"; fi

# No code that sets the floating-point control state (MXCSR, the x87 control
# word, FPCR): the fast-math start-up routine's instructions, wherever linked.
fpenv=$(objdump -d --no-show-raw-insn "$lib" |
        grep -E '\s(v?ldmxcsr|fldcw|fldenv|frstor|fxrstor(64)?|xrstors?(64)?)\s|\smsr\s+fpcr' | head -5)
fastsym=$(nm "$lib" 2>/dev/null | awk '$3 == "set_fast_math" || $3 == "set_precision"' | head -1)
if [[ -n $fpenv || -n $fastsym ]]; then
  fail "fast-math start-up code (code that sets the floating-point control state):"
  [[ -n $fastsym ]] && echo "$fastsym"
  [[ -n $fpenv ]] && echo "$fpenv"
else ok "no code that sets the floating-point control state"; fi

check_no_fma
guard_finish
