#!/usr/bin/env bash
# The binary face of libvesk.so, checked.
#
# Usage: abi_guard.sh LIBRARY [OBJECT...]
#   LIBRARY  the built libvesk.so
#   OBJECT   the library's own object files (a ;-separated list is split)
#
# Checks: the defined dynamic symbols are the thirteen exports, every one of
# them and nothing else; the undefined ones are libm's sqrt, the two host API
# functions and what the toolchain itself references (__stack_chk_fail,
# __cxa_finalize, _ITM_deregisterTMCloneTable, _ITM_registerTMCloneTable,
# __gmon_start__, and on aarch64 __stack_chk_guard); no libstdc++ (nor libgcc_s) is NEEDED; RELRO and BIND_NOW,
# no text relocations, a non-executable stack; the library's own objects hold
# no writable data and no constructors; the linked library's load-time code
# is the toolchain's frame_dummy alone and no instruction sets the
# floating-point control state (fast-math's start-up routine); the code has no
# fused multiply-add.
# Exit 0: all hold; 1: some check failed; 77: skipped (sanitizer build).
set -uo pipefail

lib=${1:?usage: abi_guard.sh LIBRARY [OBJECT...]}
shift
objects=()
for a in "$@"; do
  IFS=';' read -r -a parts <<<"$a"
  objects+=("${parts[@]}")
done

exports=(vesk_scalar_getPi vesk_scalar_Exp vesk_scalar_Log vesk_scalar_Power vesk_scalar_Sqrt
         vesk_scalar_Sin vesk_scalar_Cos vesk_scalar_SinCos vesk_scalar_Atan vesk_scalar_Abs
         vesk_scalar_Floor vesk_scalar_Mod vokTalvoErrMsg)
allowed_undefined=(sqrt kuCreateString_800 vokCallCorvane_800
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

# Defined dynamic symbols: the thirteen exports only.
present=()
extra=()
while read -r name; do
  [[ -z $name ]] && continue
  if member "$name" "${exports[@]}"; then present+=("$name"); else extra+=("$name"); fi
done < <(nm -D --defined-only "$lib" | awk '{print $NF}' | sed 's/@.*//' | sort -u)
((${#extra[@]})) && fail "exported symbols outside the thirteen: ${extra[*]}"
missing=()
for e in "${exports[@]}"; do member "$e" "${present[@]}" || missing+=("$e"); done
if ((${#missing[@]})); then fail "exports missing: ${missing[*]}"
else ok "all 13 exports present"; fi

# Undefined symbols: sqrt, the host API and the toolchain's own.
bad_undefined=()
for u in $undefined; do member "$u" "${allowed_undefined[@]}" || bad_undefined+=("$u"); done
if ((${#bad_undefined[@]})); then fail "undefined symbols outside the allowed set: ${bad_undefined[*]}"
else ok "undefined symbols: $(echo $undefined)"; fi

# NEEDED.
needed=$(readelf -dW "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
if grep -qE 'libstdc\+\+|libgcc_s' <<<"$needed"; then fail "NEEDED holds a C++ runtime: $needed"
else ok "NEEDED: ${needed:-none}"; fi

# RELRO, BIND_NOW, no TEXTREL, non-executable stack.
dyn=$(readelf -dW "$lib")
phdr=$(readelf -lW "$lib")
grep -q 'GNU_RELRO' <<<"$phdr" && ok "RELRO" || fail "no GNU_RELRO segment"
if grep -qE '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dyn"; then ok "BIND_NOW"; else fail "not linked with BIND_NOW"; fi
if grep -qE '\(TEXTREL\)|\(FLAGS\).*TEXTREL' <<<"$dyn"; then fail "text relocations present"; else ok "no text relocations"; fi
stack=$(awk '$1 == "GNU_STACK" {print $(NF-1)}' <<<"$phdr")
if [[ -z $stack ]]; then fail "no GNU_STACK header (the stack would be executable)"
elif [[ $stack == *E* ]]; then fail "executable stack ($stack)"
else ok "non-executable stack ($stack)"; fi

# Writable data and start-up code in the library's own objects.  Tables with
# relocations (.data.rel.ro) become read-only after relocation and are allowed.
if ((${#objects[@]})); then
  writable=()
  for o in "${objects[@]}"; do
    [[ -r $o ]] || { fail "cannot read object $o"; continue; }
    while read -r sec size flags; do
      [[ $sec == .data.rel.ro* ]] && continue
      ((16#$size > 0)) && writable+=("$(basename "$o"):$sec")
    done < <(readelf -SW "$o" | sed 's/^ *\[ *[0-9]*\] *//' |
             awk '$1 ~ /^\./ && $7 ~ /W/ {print $1, $5, $7}')
    if readelf -SW "$o" | grep -qE '\.(init_array|ctors|fini_array|dtors)'; then
      fail "$(basename "$o") has start-up or shut-down code"
    fi
  done
  if ((${#writable[@]})); then fail "writable data in the library's objects: ${writable[*]}"
  else ok "no writable data in ${#objects[@]} objects"; fi
else
  echo "note: no object files given; writable-data check not made"
fi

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
