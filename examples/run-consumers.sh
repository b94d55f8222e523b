#!/usr/bin/env bash
# Installs vesk to a temporary prefix, moves the prefix (the install must be
# relocatable), builds the C example through pkg-config and the C++ example
# through find_package against it, and runs both and the installed tool.
# Exits non-zero on the first failure.
#
#   examples/run-consumers.sh [BUILD_DIR]
#
# BUILD_DIR is a configured and built vesk build tree to install from; without
# it a fresh release build is made in the temporary directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-consumers.XXXXXX")
trap 'rm -rf "$work"' EXIT

step() { printf '\n=== %s ===\n' "$*"; }
fail() { printf 'run-consumers: %s\n' "$*" >&2; exit 1; }

if [[ $# -ge 1 ]]; then
  build=$(cd "$1" && pwd)
else
  step "build vesk"
  build=$work/build
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "${VESK_JOBS:-4}"
fi

step "install, then move the prefix"
cmake --install "$build" --prefix "$work/staged" >/dev/null
mv "$work/staged" "$work/prefix"
prefix=$work/prefix
libdir=$(dirname "$(find "$prefix" -name 'libvesk.so.1' -print -quit)")
[[ -n $libdir && -d $libdir ]] || fail "no libvesk.so.1 installed"

step "layout"
[[ -L $libdir/libvesk.so && -L $libdir/libvesk.so.1 && -f $libdir/libvesk.so.1.0.0 ]] ||
  fail "libvesk.so -> libvesk.so.1 -> libvesk.so.1.0.0 links missing"
[[ $(readlink "$libdir/libvesk.so.1") == libvesk.so.1.0.0 ]] || fail "libvesk.so.1 points elsewhere"
# Whole outputs into variables: with pipefail, "readelf | grep -q" can fail
# when grep stops reading early.
dynamic=$(readelf -d "$libdir/libvesk.so.1")
grep -q 'SONAME.*\[libvesk.so.1\]' <<<"$dynamic" || fail "SONAME is not libvesk.so.1"
! grep -qE 'RUNPATH|RPATH' <<<"$dynamic" || fail "libvesk.so has a RUNPATH"
! grep -q 'NEEDED.*libstdc++' <<<"$dynamic" || fail "libvesk.so needs libstdc++"
for host in libvok.so libku.so; do
  [[ ! -e $libdir/$host ]] || fail "$host installed on the library path"
  [[ -f $libdir/vesk/standin/$host ]] || fail "the tool's private $host is missing"
done
grep -qE 'RUNPATH.*\[\$ORIGIN/[^:]+:\$ORIGIN/[^:]+/vesk/standin\]' <<<"$(readelf -d "$prefix/bin/vesk")" ||
  fail "the tool's RUNPATH is not \$ORIGIN/../lib:\$ORIGIN/../lib/vesk/standin"
[[ -f $prefix/include/vesk.h && -f $libdir/pkgconfig/vesk.pc && -f $libdir/cmake/vesk/veskConfigVersion.cmake ]] ||
  fail "header, vesk.pc or the CMake package missing"
echo "layout ok: $(cd "$prefix" && find . -type f -o -type l | sort | tr '\n' ' ')"

step "C example through pkg-config"
PKG_CONFIG_PATH=$libdir/pkgconfig make -s -C "$root/examples/c" OUT="$work" CC="${CC:-cc}"
grep -q "libvesk.so.1 => $libdir/" <<<"$(ldd "$work/example")" || fail "the C example does not load the installed libvesk"
VESK_STANDIN_HOST_TRACE=1 "$work/example" 2>"$work/trace"
cat "$work/trace"
grep -q 'kuCreateString_800(.*"vesk-example:note")' "$work/trace" || fail "the bridge call did not reach the host"

step "C++ example through find_package"
cmake -S "$root/examples/cpp" -B "$work/cpp" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cpp" >/dev/null
grep -q "libvesk.so.1 => $libdir/" <<<"$(ldd "$work/cpp/example")" || fail "the C++ example does not load the installed libvesk"
"$work/cpp/example"

step "the package's version file"
mkdir -p "$work/version"
cat >"$work/version/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(vesk_version_check LANGUAGES NONE)
find_package(vesk ${WANT} CONFIG REQUIRED)
message(STATUS "found vesk ${vesk_VERSION}")
CMAKE
cmake -S "$work/version" -B "$work/version/ok" -DWANT=1.0 -DCMAKE_PREFIX_PATH="$prefix" | grep 'found vesk 1\.' ||
  fail "find_package(vesk 1.0) failed"
! cmake -S "$work/version" -B "$work/version/two" -DWANT=2 -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1 ||
  fail "find_package(vesk 2) accepted version 1"
echo "find_package(vesk 2) refused, as it should be"

step "installed tool, with no host libraries on the path"
out=$(env -u LD_LIBRARY_PATH "$prefix/bin/vesk" exp 1)
[[ $out == "2.7182818284590455 0x4005BF0A8B14576A" ]] || fail "vesk exp 1 printed: $out"
echo "$out"
out=$(env -u LD_LIBRARY_PATH "$prefix/bin/vesk" diag E:x 1)
[[ $out == *'"warning") -> 0' ]] || fail "vesk diag E:x 1 printed: $out"
echo "$out"

step "all consumers passed"
