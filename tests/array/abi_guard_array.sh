#!/usr/bin/env bash
# The binary face of libvesk-array.so, checked.
#
# Usage: abi_guard_array.sh LIBRARY [OBJECT...]
#   LIBRARY  the built libvesk-array.so
#   OBJECT   the library's own object files (a ;-separated list is split)
#
# Checks: the defined dynamic symbols are the twelve vesk_array_* functions
# of verify/exports/export_list.h, every one and nothing else; the undefined ones are libc's and libm's few
# (sqrt, getenv, strcmp, memcpy) and the toolchain's own, so in particular no
# scalar export of libvesk.so is called; neither libvesk.so nor a C++ runtime
# is NEEDED; RELRO and BIND_NOW, no text relocations, a non-executable stack;
# no constructors; the only writable datum is the level pointer of
# dispatch.cpp (8 bytes); no weak symbol of the four-lane object is defined
# in another object (the linker would keep one copy, compiled for one level,
# for both); the code has no fused multiply-add and, on x86-64, no x87
# instruction (the exports set MXCSR's state for their arithmetic, not the x87
# control word's).
# Exit 0: all hold; 1: some check failed; 77: skipped (sanitizer build).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../abi/guard_checks.sh"

guard_start abi_guard_array.sh "$@"
allowed_undefined+=(sqrt getenv strcmp memcpy)
read_exports VESK_ARRAY_EXPORTS 12

check_exports twelve "${exports[@]}"
check_undefined
check_needed 'libstdc\+\+|libgcc_s|libvesk\.so' "a C++ runtime or libvesk"
check_hardening
# The one writable datum: the level pointer of dispatch.cpp.
writable_allowed() { [[ $1 == dispatch.cpp.o && $2 == .bss* && $3 -eq 8 ]]; }
if ((${#objects[@]})); then
  check_objects " beyond the level pointer" " but the level pointer"

  # Weak definitions of the four-lane object that another object defines too.
  four=()
  for o in "${objects[@]}"; do [[ $(basename "$o") == lanes4.cpp.o ]] && four+=("$o"); done
  if ((${#four[@]})); then
    shared=$(comm -12 <(nm --defined-only "${four[0]}" | awk '$2 ~ /^[WVu]$/ {print $3}' | sort -u) \
                      <(for o in "${objects[@]}"; do [[ $o == "${four[0]}" ]] || nm --defined-only "$o"; done |
                        awk '{print $3}' | sort -u))
    if [[ -n $shared ]]; then fail "weak symbols of lanes4.cpp.o defined elsewhere too: $(echo $shared | c++filt | head -c 400)"
    else ok "no weak symbol shared between the four-lane object and the others"; fi
  fi
else
  echo "note: no object files given; writable-data and weak-symbol checks not made"
fi

check_no_fma
if [[ $arch == x86_64 ]]; then
  x87=$(objdump -d --no-show-raw-insn "$lib" | grep -E '^\s+[0-9a-f]+:\s+f[a-z0-9]*\s' | head -5)
  if [[ -n $x87 ]]; then fail "x87 instructions in the code:"; echo "$x87"
  else ok "no x87 instruction"; fi
fi
guard_finish
