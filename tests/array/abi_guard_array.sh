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
# for both); each lane level's object holds only its instruction set (on
# x86-64 the two-lane object nothing beyond SSE2: no SSE3, SSSE3, SSE4 or
# POPCNT instruction and no VEX or EVEX encoding; the four-lane object no
# EVEX encoding, that is nothing of AVX-512; on aarch64 the two-lane object no
# SVE instruction); the code has no fused multiply-add and, on x86-64, no x87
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

  # The instructions of each lane level's object beyond its instruction set.
  # x86-64: the encoding's first byte after any segment or address-size
  # prefix, c4 or c5 for VEX, 62 for EVEX, and the mnemonics of SSE3 to SSE4.2
  # and POPCNT (objdump with its raw bytes: address, bytes, instruction).
  beyond() {  # beyond OBJECT LEVEL
    if [[ $arch == aarch64 ]]; then
      objdump -d --no-show-raw-insn "$1" | grep -E '^\s+[0-9a-f]+:' | grep -E '\s[zp][0-9]+(\.[bhsdq]|/[zm])' | head -5
      return
    fi
    objdump -d "$1" | awk -F'\t' -v level="$2" '
      NF >= 3 && $1 ~ /^ *[0-9a-f]+:$/ {
        n = split($2, b, " "); i = 1
        while (i < n && b[i] ~ /^(26|2e|36|3e|64|65|67)$/) i++
        split($3, w, " "); m = w[1]
        evex = b[i] == "62"; vex = b[i] == "c4" || b[i] == "c5"
        sse3_up = m ~ /^(addsubp[sd]|hsubp[sd]|haddp[sd]|movddup|movs[hl]dup|lddqu|fisttp.*|pshufb|palignr|pabs[bwd]|phaddw|phaddd|phaddsw|phsubw|phsubd|phsubsw|psign[bwd]|pmaddubsw|pmulhrsw|blendv?p[sd]|pblendvb|pblendw|round[ps][sd]|dpp[sd]|insertps|extractps|pinsr[bdq]|pextr[bdq]|pmovsx.*|pmovzx.*|pcmpeqq|pcmpgtq|pmuldq|pmulld|pmaxs[bd]|pmaxu[wd]|pmins[bd]|pminu[wd]|packusdw|ptest|phminposuw|mpsadbw|movntdqa|pcmp[ei]str[im]|crc32.*|popcnt)$/
        if ((level == "two" && (evex || vex || sse3_up)) || (level == "four" && evex)) print
      }' | head -5
  }
  for o in "${objects[@]}"; do
    case $(basename "$o") in
      lanes2.cpp.o) level=two what="the two-lane level's" ;;
      lanes4.cpp.o) level=four what="the four-lane level's" ;;
      *) continue ;;
    esac
    found=$(beyond "$o" $level)
    if [[ -n $found ]]; then fail "instructions beyond $what instruction set in $(basename "$o"):"; echo "$found"
    else ok "$(basename "$o"): nothing beyond $what instruction set"; fi
  done
else
  echo "note: no object files given; writable-data, weak-symbol and instruction-set checks not made"
fi

check_no_fma
if [[ $arch == x86_64 ]]; then
  x87=$(objdump -d --no-show-raw-insn "$lib" | grep -E '^\s+[0-9a-f]+:\s+f[a-z0-9]*\s' | head -5)
  if [[ -n $x87 ]]; then fail "x87 instructions in the code:"; echo "$x87"
  else ok "no x87 instruction"; fi
fi
guard_finish
