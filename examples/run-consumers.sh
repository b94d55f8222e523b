#!/usr/bin/env bash
# The consumers of an installed vesk, each with nothing but the install: the C
# example through `pkg-config --cflags --libs vesk` (linked with --as-needed),
# the C++ example through find_package(vesk) and vesk::vesk, Python through
# ctypes.CDLL("libvesk.so.1"), the installed tool (and its selftest), and a
# host application in miniature that must bind the bridge to its own
# libvok.so and libku.so, never to the stand-in.  Exits non-zero on the first failure.
#
#   examples/run-consumers.sh [BUILD_DIR]
#       installs BUILD_DIR (a configured and built vesk tree; without it a
#       fresh release build is made) to a temporary prefix, moves the prefix
#       (the install must be relocatable), checks its layout and runs the
#       consumers against it, and the C++ example through add_subdirectory
#   examples/run-consumers.sh --root ROOT PREFIX
#       runs the consumers against files made for PREFIX but unpacked under
#       ROOT (cmake/check-deb.sh: the Debian packages, PREFIX /usr)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-consumers.XXXXXX")
trap 'rm -rf "$work"' EXIT

step() { printf '\n=== %s ===\n' "$*"; }
fail() { printf 'run-consumers: %s\n' "$*" >&2; exit 1; }

sysroot=
if [[ ${1:-} == --root ]]; then
  [[ $# -eq 3 ]] || fail "usage: examples/run-consumers.sh --root ROOT PREFIX"
  sysroot=$(cd "$2" && pwd)
  prefix=$sysroot$3
else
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
fi
libdir=$(dirname "$(find "$prefix" -name 'libvesk.so.1' -print -quit)")
[[ -n $libdir && -d $libdir ]] || fail "no libvesk.so.1 under $prefix"
# Nothing from the environment may help the consumers find vesk.
unset LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH

step "layout"
[[ -L $libdir/libvesk.so && -L $libdir/libvesk.so.1 && -f $libdir/libvesk.so.1.0.0 ]] ||
  fail "libvesk.so -> libvesk.so.1 -> libvesk.so.1.0.0 links missing"
[[ $(readlink "$libdir/libvesk.so.1") == libvesk.so.1.0.0 ]] || fail "libvesk.so.1 points elsewhere"
# Whole outputs into variables: with pipefail, "readelf | grep -q" can fail
# when grep stops reading early.
dynamic=$(readelf -d "$libdir/libvesk.so.1")
grep -q 'SONAME.*\[libvesk.so.1\]' <<<"$dynamic" || fail "SONAME is not libvesk.so.1"
grep -q 'RUNPATH.*\[\$ORIGIN/vesk/standin\]' <<<"$dynamic" || fail "libvesk.so.1's RUNPATH is not \$ORIGIN/vesk/standin"
! grep -q 'NEEDED.*libstdc++' <<<"$dynamic" || fail "libvesk.so needs libstdc++"
for host in libvok.so libku.so; do
  [[ ! -e $libdir/$host ]] || fail "$host installed on the library path"
  [[ -f $libdir/vesk/standin/$host ]] || fail "the stand-in's $host is missing"
  grep -q "SONAME.*\[$host\]" <<<"$(readelf -d "$libdir/vesk/standin/$host")" || fail "the stand-in's $host has no SONAME $host"
done
grep -qE 'RUNPATH.*\[\$ORIGIN/[^:]+:\$ORIGIN/[^:]+/vesk/standin\]' <<<"$(readelf -d "$prefix/bin/vesk")" ||
  fail "the tool's RUNPATH is not \$ORIGIN/../lib:\$ORIGIN/../lib/vesk/standin"
[[ -f $prefix/include/vesk.h && -f $libdir/pkgconfig/vesk.pc && -f $libdir/cmake/vesk/veskConfigVersion.cmake ]] ||
  fail "header, vesk.pc or the CMake package missing"
echo "layout ok: $(cd "$prefix" && find . -type f -o -type l | sort | tr '\n' ' ')"

step "C example: pkg-config --cflags --libs vesk, linked with --as-needed"
if [[ -n $sysroot ]]; then
  # The file names /usr: pkg-config puts ROOT in front of its -I and -L.
  export PKG_CONFIG_SYSROOT_DIR=$sysroot PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 PKG_CONFIG_ALLOW_SYSTEM_LIBS=1
fi
PKG_CONFIG_PATH=$libdir/pkgconfig make -s -C "$root/examples/c" OUT="$work" CC="${CC:-cc}" LDFLAGS=-Wl,--as-needed
run=()
[[ -z $sysroot ]] || run=(env "LD_LIBRARY_PATH=$libdir")
grep -q "libvesk.so.1 => $libdir/" <<<"$("${run[@]}" ldd "$work/example")" || fail "the C example does not load the installed libvesk"
VESK_STANDIN_HOST_TRACE=1 "${run[@]}" "$work/example" 2>"$work/trace"
cat "$work/trace"
grep -q 'kuCreateString_800(.*"vesk-example:note")' "$work/trace" || fail "the bridge call did not reach the stand-in host"

step "C++ example: find_package(vesk) and vesk::vesk"
cmake -S "$root/examples/cpp" -B "$work/cpp" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cpp" >/dev/null
grep -q "libvesk.so.1 => $libdir/" <<<"$(ldd "$work/cpp/example")" || fail "the C++ example does not load the installed libvesk"
"$work/cpp/example"

step "Python: ctypes.CDLL(\"libvesk.so.1\")"
LD_LIBRARY_PATH=$libdir python3 "$root/examples/python/example.py"
python3 "$root/examples/python/example.py" "$libdir/libvesk.so.1" >/dev/null || fail "ctypes.CDLL(path) failed"
echo "and by its path, with no library path set: ok"

step "a host application: the bridge binds the host's own libvok.so and libku.so"
mkdir -p "$work/host/lib"
cc -shared -fPIC -o "$work/host/lib/libku.so" -Wl,-soname,libku.so "$root/examples/host/host_ku.c"
cc -shared -fPIC -o "$work/host/lib/libvok.so" -Wl,-soname,libvok.so "$root/examples/host/host_vok.c" \
  -L"$work/host/lib" -lku
cc -DHOST_LINKED -o "$work/host/host" "$root/examples/host/host.c" \
  -Wl,--no-as-needed -L"$work/host/lib" -lvok -lku -Wl,-rpath,"$work/host/lib" -ldl
"$work/host/host" "$libdir/libvesk.so.1"
# The check's own test: a process without host libraries gets the stand-in,
# and the check must say so.
cc -o "$work/host/no-host" "$root/examples/host/host.c" -ldl
if out=$("$work/host/no-host" "$libdir/libvesk.so.1"); then
  fail "the host check passed in a process without host libraries: $out"
fi
grep -q 'FAIL: the stand-in host is loaded' <<<"$out" || fail "the host check failed for another reason: $out"
echo "without host libraries of its own the stand-in is loaded, and the check says so"

if [[ -z $sysroot ]]; then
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

  step "C++ example: vesk's source tree through add_subdirectory, vesk::vesk"
  cmake -S "$root/examples/cpp" -B "$work/subdir" -G Ninja -DVESK_SOURCE_DIR="$root" >/dev/null
  # Taken in by another project, vesk adds no tests of its own.
  grep -qx 'VESK_BUILD_TESTS:BOOL=OFF' "$work/subdir/CMakeCache.txt" && [[ ! -e $work/subdir/vesk/tests ]] ||
    fail "add_subdirectory(vesk) builds vesk's tests"
  cmake --build "$work/subdir" -j "${VESK_JOBS:-4}" >/dev/null
  "$work/subdir/example" | tail -1
  echo "no tests of vesk's in the consumer's build"
fi

step "installed tool, with no host libraries on the path"
out=$("$prefix/bin/vesk" exp 1)
[[ $out == "2.7182818284590455 0x4005BF0A8B14576A" ]] || fail "vesk exp 1 printed: $out"
echo "$out"
out=$("$prefix/bin/vesk" diag E:x 1)
[[ $out == *'"warning") -> 0' ]] || fail "vesk diag E:x 1 printed: $out"
echo "$out"
# the installed libraries' digests as recorded (the array library where installed)
out=$("$prefix/bin/vesk" selftest) || fail "vesk selftest failed: $out"
grep -E '^(libvesk|selftest:)' <<<"$out"

step "all consumers passed"
