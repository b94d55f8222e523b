#!/usr/bin/env bash
# The binary face of libvesk-array.so, checked.
#
# Usage: abi_guard_array.sh LIBRARY [OBJECT...]
#   LIBRARY  the built libvesk-array.so
#   OBJECT   the library's own object files (a ;-separated list is split)
#
# Checks: the defined dynamic symbols are the eleven vesk_array_* functions,
# every one and nothing else; the undefined ones are libc's and libm's few
# (sqrt, getenv, strcmp, memcpy) and the toolchain's own, so in particular no
# scalar export of libvesk.so is called; neither libvesk.so nor a C++ runtime
# is NEEDED; RELRO and BIND_NOW, no text relocations, a non-executable stack;
# no constructors; the only writable datum is the level pointer of
# dispatch.cpp (8 bytes); no weak symbol of the four-lane object is defined
# in another object (the linker would keep one copy, compiled for one level,
# for both); the code has no fused multiply-add.
# Exit 0: all hold; 1: some check failed; 77: skipped (sanitizer build).
set -uo pipefail

lib=${1:?usage: abi_guard_array.sh LIBRARY [OBJECT...]}
shift
objects=()
for a in "$@"; do
  IFS=';' read -r -a parts <<<"$a"
  objects+=("${parts[@]}")
done

exports=(vesk_array_Exp vesk_array_Log vesk_array_Sqrt vesk_array_Sin vesk_array_Cos vesk_array_Atan
         vesk_array_Abs vesk_array_Floor vesk_array_Power vesk_array_Mod vesk_array_SinCos)
allowed_undefined=(sqrt getenv strcmp memcpy
                   __stack_chk_fail __cxa_finalize _ITM_deregisterTMCloneTable
                   _ITM_registerTMCloneTable __gmon_start__)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
member() { local x=$1 m; shift; for m in "$@"; do [[ $x == "$m" ]] && return 0; done; return 1; }

[[ -r $lib ]] || { echo "FAIL: cannot read $lib"; exit 1; }

# The binutils that read the library's architecture: the host's for x86-64,
# the cross ones (aarch64-linux-gnu-objdump, ...) for aarch64.  Every nm,
# readelf and objdump below goes through them.
machine=$(LC_ALL=C readelf -hW "$lib" 2>/dev/null | sed -n 's/^ *Machine: *//p')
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
nm() { command "${cross}nm" "$@"; }
readelf() { command "${cross}readelf" "$@"; }
objdump() { command "${cross}objdump" "$@"; }

undefined=$(nm -D --undefined-only "$lib" | awk '{print $NF}' | sed 's/@.*//' | sort -u)
if grep -qE '^__(asan|ubsan|tsan|msan|sanitizer)_' <<<"$undefined"; then
  echo "skipped: $lib is a sanitizer build (it imports the sanitizer runtime); the ABI guard checks optimised builds"
  exit 77
fi

present=()
extra=()
while read -r name; do
  [[ -z $name ]] && continue
  if member "$name" "${exports[@]}"; then present+=("$name"); else extra+=("$name"); fi
done < <(nm -D --defined-only "$lib" | awk '{print $NF}' | sed 's/@.*//' | sort -u)
((${#extra[@]})) && fail "exported symbols outside the eleven: ${extra[*]}"
missing=()
for e in "${exports[@]}"; do member "$e" "${present[@]}" || missing+=("$e"); done
if ((${#missing[@]})); then fail "exports missing: ${missing[*]}"
else ok "all 11 exports present"; fi

bad_undefined=()
for u in $undefined; do member "$u" "${allowed_undefined[@]}" || bad_undefined+=("$u"); done
if ((${#bad_undefined[@]})); then fail "undefined symbols outside the allowed set: ${bad_undefined[*]}"
else ok "undefined symbols: $(echo $undefined)"; fi

needed=$(readelf -dW "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
if grep -qE 'libstdc\+\+|libgcc_s|libvesk\.so' <<<"$needed"; then fail "NEEDED holds a C++ runtime or libvesk: $needed"
else ok "NEEDED: ${needed:-none}"; fi

dyn=$(readelf -dW "$lib")
phdr=$(readelf -lW "$lib")
grep -q 'GNU_RELRO' <<<"$phdr" && ok "RELRO" || fail "no GNU_RELRO segment"
if grep -qE '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dyn"; then ok "BIND_NOW"; else fail "not linked with BIND_NOW"; fi
if grep -qE '\(TEXTREL\)|\(FLAGS\).*TEXTREL' <<<"$dyn"; then fail "text relocations present"; else ok "no text relocations"; fi
stack=$(awk '$1 == "GNU_STACK" {print $(NF-1)}' <<<"$phdr")
if [[ -z $stack ]]; then fail "no GNU_STACK header (the stack would be executable)"
elif [[ $stack == *E* ]]; then fail "executable stack ($stack)"
else ok "non-executable stack ($stack)"; fi

if ((${#objects[@]})); then
  writable=()
  for o in "${objects[@]}"; do
    [[ -r $o ]] || { fail "cannot read object $o"; continue; }
    while read -r sec size flags; do
      [[ $sec == .data.rel.ro* ]] && continue
      if [[ $(basename "$o") == dispatch.cpp.o && $sec == .bss* && $((16#$size)) -eq 8 ]]; then continue; fi
      ((16#$size > 0)) && writable+=("$(basename "$o"):$sec")
    done < <(readelf -SW "$o" | sed 's/^ *\[ *[0-9]*\] *//' |
             awk '$1 ~ /^\./ && $7 ~ /W/ {print $1, $5, $7}')
    if readelf -SW "$o" | grep -qE '\.(init_array|ctors|fini_array|dtors)'; then
      fail "$(basename "$o") has start-up or shut-down code"
    fi
  done
  if ((${#writable[@]})); then fail "writable data in the library's objects beyond the level pointer: ${writable[*]}"
  else ok "no writable data but the level pointer in ${#objects[@]} objects"; fi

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

# No fused multiply-add: on x86-64 FMA3 vfmadd.../vfnmsub... and FMA4
# vfmaddsd ...; on aarch64 fmadd, fmsub, fnmadd, fnmsub, the vector fmla and
# fmls, and SVE's fmad, fmsb, fnmla, fnmls, fnmad, fnmsb.  A disassembly that
# yields no instruction proves nothing, so it fails.
if [[ $arch == aarch64 ]]; then fused='\s(fn?m(add|sub)|fml[as]|fn?m(ad|sb)|fnml[as])\s'
else fused='\svf(n)?m(add|sub|addsub|subadd)[0-9a-z]*\s'; fi
disassembly=$(objdump -d --no-show-raw-insn "$lib" 2>&1)
instructions=$(grep -cE '^\s+[0-9a-f]+:\s+[a-z]' <<<"$disassembly")
fma=$(grep -E "$fused" <<<"$disassembly" | head -5)
if ((instructions == 0)); then fail "no instruction read from $lib by ${cross}objdump: $(grep -v '^\s*$' <<<"$disassembly" | tail -n 1)"
elif [[ -n $fma ]]; then fail "fused multiply-add instructions in the code:"; echo "$fma"
else ok "no fused multiply-add instruction in $instructions $arch instructions"; fi

if ((failures)); then echo "ABI guard: $failures check(s) failed"; exit 1; fi
echo "ABI guard: all checks passed"
