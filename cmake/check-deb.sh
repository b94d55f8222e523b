#!/usr/bin/env bash
# Builds the Debian packages from a vesk build tree with CPack and checks them:
# names, dependencies (libc6 and friends only; never the host libraries), the
# files each carries, the symbols files against the libraries' exports,
# lintian (no error, no warning), and the consumers (pkg-config, find_package,
# ctypes, a host application, the tool; the array library through pkg-config
# and find_package(vesk COMPONENTS array)) against the unpacked packages with
# no host installed.  Exits non-zero on the first failure.
#
#   cmake/check-deb.sh BUILD_DIR
#
# BUILD_DIR should be configured with -DCMAKE_INSTALL_PREFIX=/usr and
# -DCMAKE_BUILD_TYPE=RelWithDebInfo, and built.
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: cmake/check-deb.sh BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { printf 'check-deb: %s\n' "$*" >&2; exit 1; }
for tool in cpack dpkg-deb lintian nm file; do
  command -v "$tool" >/dev/null || fail "needs $tool (tools/install-deps.sh installs it)"
done

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
! grep -iE 'warning' "$work/cpack.log" || fail "cpack warned"
shopt -s nullglob
debs=("$work"/out/*.deb "$work"/out/*.ddeb)
names=$(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Package; done | sort | tr '\n' ' ')
[[ $names == "libvesk-array1 libvesk-array1-dbgsym libvesk-dev libvesk1 libvesk1-dbgsym python3-vesk python3-vesk-dbgsym vesk-standin-host vesk-standin-host-dbgsym vesk-tools vesk-tools-dbgsym " ]] ||
  fail "unexpected packages: $names"

same='\(= [0-9.]+\)'
# library_package DEB LIB: DEB is the runtime package of LIB.so.1 (LIB1,
# Multi-Arch: same): the library and its SONAME link and nothing for
# development, a shlibs entry, the ldconfig trigger and no maintainer script,
# a symbols file of exactly the exports.  Its control area is left in
# $work/ctl-LIB.
library_package() {
  local deb=$1 lib=$2 name=${2}1 ctl=$work/ctl-$2
  [[ $multiarch == same ]] || fail "$name is not Multi-Arch: same"
  grep -q "/$lib\\.so\\.1\$" <<<"$files" && grep -q "/$lib\\.so\\.1\\.0\\.0\$" <<<"$files" ||
    fail "$name lacks $lib.so.1 or $lib.so.1.0.0"
  ! grep -qE '\.h$|\.so$|/bin/|/standin/|/python3/' <<<"$files" || fail "$name carries development files, tools, the stand-in or Python"
  dpkg-deb -e "$deb" "$ctl"
  grep -q "^$lib 1 $name (>= 1" "$ctl/shlibs" || fail "$name has no shlibs entry"
  grep -qx 'activate-noawait ldconfig' "$ctl/triggers" || fail "$name has no ldconfig trigger"
  [[ ! -e $ctl/postinst && ! -e $ctl/postrm ]] || fail "$name has maintainer scripts"
  same_symbols "$deb" "$lib.so.1.0.0" "$ctl"
}
# same_symbols DEB LIBRARY CONTROL: the symbols file of the control area
# CONTROL lists exactly the exports of LIBRARY (a file name) in DEB.
same_symbols() {
  local tree exported listed
  tree=$(mktemp -d "$work/x.XXXXXX")
  dpkg-deb -x "$1" "$tree"
  exported=$(nm -D --defined-only "$(find "$tree" -name "$2")" | awk '{print $3}' | sort)
  listed=$(awk '/^ /{sub(/@.*/, "", $1); print $1}' "$3/symbols" | sort)
  [[ -n $exported && $exported == "$listed" ]] ||
    fail "the symbols file of $(basename "$1") and the exports differ: $(diff <(echo "$listed") <(echo "$exported") || true)"
}
for deb in "${debs[@]}"; do
  name=$(dpkg-deb -f "$deb" Package)
  depends=$(dpkg-deb -f "$deb" Depends)
  multiarch=$(dpkg-deb -f "$deb" Multi-Arch)
  files=$(dpkg-deb -c "$deb" | awk '{print $6}')
  printf '%-25s Multi-Arch: %-8s Depends: %s\n' "$name" "${multiarch:--}" "$depends"
  [[ $depends != *libvok* && $depends != *libku* ]] || fail "$name depends on a host library"
  # No library of the host's names on the default library path.
  if grep -E '^\./(usr/)?lib(/[^/]+-linux-[^/]+)?/lib(vok|ku)\.so' <<<"$files"; then
    fail "$name puts the stand-in host on the library path"
  fi
  if [[ $name != *-dbgsym ]]; then
    grep -q "^\./usr/share/doc/$name/copyright\$" <<<"$files" && grep -q "^\./usr/share/doc/$name/changelog\.gz\$" <<<"$files" ||
      fail "$name lacks its copyright file or changelog"
    ! grep -E '/usr/lib/debug/' <<<"$files" || fail "$name carries debugging symbols"
  fi
  case $name in
    libvesk1)
      # The stand-in host is a dependency: the library does not load without it.
      [[ $depends =~ ^libc6\ \(\>=\ [0-9.]+\),\ vesk-standin-host\ $same$ || $depends =~ ^vesk-standin-host\ $same,\ libc6\ \(\>=\ [0-9.]+\)$ ]] ||
        fail "libvesk1 should depend on libc6 and vesk-standin-host alone"
      library_package "$deb" libvesk
      ;;
    libvesk-array1)
      [[ $depends =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]] || fail "libvesk-array1 should depend on libc6 alone"
      library_package "$deb" libvesk-array
      grep -q '^ vesk_array_Level@Base ' "$work/ctl-libvesk-array/symbols" || fail "libvesk-array1's symbols file lacks vesk_array_Level"
      ;;
    python3-vesk)
      [[ $depends =~ libvesk-array1\ $same && $depends =~ python3-numpy\ \( && $depends =~ python3\ \(\>= ]] ||
        fail "python3-vesk does not depend on libvesk-array1, python3-numpy and python3"
      grep -q '^\./usr/lib/python3/dist-packages/vesk/__init__\.py$' <<<"$files" &&
        grep -qE '^\./usr/lib/python3/dist-packages/vesk/_vesk\.cpython-[0-9]+-[^/]+\.so$' <<<"$files" ||
        fail "python3-vesk lacks vesk/__init__.py or the extension in /usr/lib/python3/dist-packages"
      for f in __main__.py selftest.py selftest/digests.txt selftest/exp.npy; do
        grep -qxF "./usr/lib/python3/dist-packages/vesk/$f" <<<"$files" || fail "python3-vesk lacks vesk/$f"
      done
      ;;
    vesk-standin-host)
      [[ $multiarch == same ]] || fail "vesk-standin-host is not Multi-Arch: same"
      for f in libvok.so libku.so; do
        grep -q "/vesk/standin/$f\$" <<<"$files" || fail "vesk-standin-host lacks $f"
      done
      ;;
    libvesk-dev)
      [[ $depends =~ libvesk1\ $same && $depends =~ vesk-standin-host\ $same && $depends =~ libvesk-array1\ $same ]] ||
        fail "libvesk-dev does not depend on its libvesk1, vesk-standin-host and libvesk-array1"
      for f in include/vesk.h /libvesk.so pkgconfig/vesk.pc cmake/vesk/veskConfig.cmake cmake/vesk/veskConfigVersion.cmake \
               include/vesk_array.h /libvesk-array.so pkgconfig/vesk-array.pc cmake/vesk/veskArrayTargets.cmake \
               man3/vesk.3.gz man3/vesk_array.3.gz; do
        grep -q -- "$f\$" <<<"$files" || fail "libvesk-dev lacks $f"
      done
      ;;
    vesk-tools)
      [[ $depends =~ libvesk1\ $same && $depends =~ vesk-standin-host\ $same && $depends == *libc6* ]] ||
        fail "vesk-tools dependencies incomplete"
      [[ $multiarch == foreign ]] || fail "vesk-tools is not Multi-Arch: foreign"
      grep -q '/usr/bin/vesk$' <<<"$files" && grep -q 'man1/vesk\.1' <<<"$files" || fail "vesk-tools lacks the tool or its man page"
      ;;
    *-dbgsym)
      [[ $depends == "${name%-dbgsym} (= "* ]] || fail "$name does not depend on its package"
      grep -qE '^\./usr/lib/debug/\.build-id/../.+\.debug$' <<<"$files" || fail "$name has no debugging symbols"
      ;;
  esac
  # Stripped: no binary outside the -dbgsym packages keeps its symbol table.
  dpkg-deb -x "$deb" "$work/root"
done
while IFS= read -r -d '' f; do
  [[ $(file -b "$f") == *ELF* && $(file -b "$f") != *", stripped"* ]] && fail "not stripped: ${f#"$work/root"}"
done < <(find "$work/root" -type f ! -path '*/usr/lib/debug/*' -print0)
echo "binaries stripped, debugging symbols in the -dbgsym packages"
# A manual page for every export of both libraries, in libvesk-dev: its own
# page or a link to its group's.
dev_files=$(dpkg-deb -c "$(for deb in "${debs[@]}"; do [[ $(dpkg-deb -f "$deb" Package) == libvesk-dev ]] && echo "$deb"; done)")
pages=0
for lib in libvesk.so.1.0.0 libvesk-array.so.1.0.0; do
  for f in $(nm -D --defined-only "$(find "$work/root" -name "$lib" -print -quit)" | awk '{print $3}'); do
    grep -q " \./usr/share/man/man3/$f\.3\.gz\( -> vesk\(_array\)\?\.3\.gz\)\?$" <<<"$dev_files" &&
      [[ -f $work/root/usr/share/man/man3/$f.3.gz ]] || fail "no manual page for $f in libvesk-dev"
    pages=$((pages + 1))
  done
done
echo "manual pages: every one of the $pages exports has one in libvesk-dev"

# Each library loads from its package and the packages it depends on,
# unpacked alone (no chroot: ldd and ctypes with LD_LIBRARY_PATH).
deb_of() { local deb; for deb in "${debs[@]}"; do [[ $(dpkg-deb -f "$deb" Package) == "$1" ]] && echo "$deb"; done; }
# loads NAME LIBRARY [without]: unpacks NAME and those of its dependencies
# that are these packages (none with "without"), then LIBRARY must load;
# prints the loader's complaint and fails when it does not.
loads() {
  local tree out dep lib
  tree=$(mktemp -d "$work/alone.XXXXXX")
  dpkg-deb -x "$(deb_of "$1")" "$tree"
  if [[ ${3:-} != without ]]; then
    for dep in $(dpkg-deb -f "$(deb_of "$1")" Depends | tr ',' '\n' | awk '{print $1}'); do
      [[ -z $(deb_of "$dep") ]] || dpkg-deb -x "$(deb_of "$dep")" "$tree"
    done
  fi
  lib=$(find "$tree" -name "$2" -print -quit)
  out=$(ldd "$lib" 2>&1) && ! grep -q 'not found' <<<"$out" &&
    out=$(python3 -c 'import ctypes, sys; ctypes.CDLL(sys.argv[1])' "$lib" 2>&1) || { echo "$out"; return 1; }
}
loads libvesk1 libvesk.so.1 || fail "libvesk1 with its dependencies does not load"
loads libvesk-array1 libvesk-array.so.1 || fail "libvesk-array1 with its dependencies does not load"
loads libvesk-array1 libvesk-array.so.1 without || fail "libvesk-array1 alone does not load"
# The guard's own test, and why libvesk1 depends on the stand-in: alone it
# does not load.
if out=$(loads libvesk1 libvesk.so.1 without); then
  fail "libvesk1 loads without vesk-standin-host: its Depends on it is not needed"
fi
grep -qE 'lib(vok|ku)\.so => not found' <<<"$out" || fail "libvesk1 alone fails to load for another reason: $out"
echo "libvesk1 and libvesk-array1 load from their packages and dependencies alone (libvesk1 without vesk-standin-host: $(grep -m1 -o 'lib[a-z]*\.so => not found' <<<"$out"))"

# Errors and warnings fail; informational tags are shown.
lintian_out=$(lintian --tag-display-limit 0 --fail-on error,warning "${debs[@]}" 2>&1) || {
  echo "$lintian_out"; fail "lintian reports errors or warnings"; }
echo "lintian: no error, no warning (${#debs[@]} packages)"

# The consumers against the unpacked packages, with no host installed.
"$here/../examples/run-consumers.sh" --root "$work/root" /usr

# The array library's consumer, through pkg-config and through
# find_package(vesk COMPONENTS array), against the unpacked packages.
consumer=$here/../tests/array/consumer
libdir=$(dirname "$(find "$work/root/usr/lib" -name 'libvesk-array.so.1' -print -quit)")
flags=$(PKG_CONFIG_SYSROOT_DIR=$work/root PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 \
        PKG_CONFIG_PATH=$libdir/pkgconfig PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --cflags --libs vesk-array) ||
  fail "pkg-config vesk-array failed"
# shellcheck disable=SC2086
cc -o "$work/array-pc" "$consumer/consumer.c" $flags -Wl,--as-needed || fail "the array consumer does not build through pkg-config"
grep -q 'NEEDED.*\[libvesk-array.so.1\]' <<<"$(readelf -d "$work/array-pc")" || fail "the array consumer does not need libvesk-array.so.1"
LD_LIBRARY_PATH=$libdir "$work/array-pc" || fail "the array consumer (pkg-config) failed"
cmake -S "$consumer" -B "$work/array-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$work/root/usr" >"$work/array-cmake.log" 2>&1 ||
  { cat "$work/array-cmake.log"; fail "find_package(vesk COMPONENTS array) failed on the packages"; }
cmake --build "$work/array-cmake" >/dev/null || fail "the array consumer does not build through CMake"
"$work/array-cmake/consumer" || fail "the array consumer (CMake) failed"
# Without the array component's files the same project must stop, naming it.
cp -r "$work/root" "$work/no-array"
rm "$(find "$work/no-array" -name veskArrayTargets.cmake)"
if cmake -S "$consumer" -B "$work/no-array-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$work/no-array/usr" >"$work/no-array.log" 2>&1; then
  fail "find_package(vesk COMPONENTS array) succeeded without the array component"
fi
grep -q 'component array of vesk is not installed' "$work/no-array.log" ||
  { cat "$work/no-array.log"; fail "find_package(vesk COMPONENTS array) failed without naming the component"; }
# The Python module from the packages: imported from the unpacked
# dist-packages, mapping the unpacked libvesk-array.so.1, then its tests
# and its selftest.
pydir=$work/root/usr/lib/python3/dist-packages
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$pydir /usr/bin/python3 -c "
import os, sys, numpy, vesk
r = vesk.exp(numpy.array([1.0]))
assert r.view(numpy.uint64)[0] == 0x4005BF0A8B14576A, hex(r.view(numpy.uint64)[0])
maps = {l.split()[-1] for l in open('/proc/self/maps') if 'libvesk-array' in l}
assert os.path.realpath(vesk.__file__).startswith(os.path.realpath(sys.argv[1])), vesk.__file__
assert {os.path.dirname(m) for m in maps} == {os.path.realpath(sys.argv[2])}, maps
print('python3-vesk:', vesk.__file__[len(sys.argv[3]):], vesk.level(), hex(r.view(numpy.uint64)[0]))" "$pydir" "$libdir" "$work/root" ||
  fail "the packaged Python module does not import or load the packaged library"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$pydir /usr/bin/python3 -m vesk selftest >"$work/pyselftest.log" ||
  { cat "$work/pyselftest.log"; fail "python3 -m vesk selftest of the packaged module failed"; }
tail -1 "$work/pyselftest.log"
echo "array library: pkg-config and find_package(vesk COMPONENTS array) consumers ok; without the component: refused, naming it"
echo "packages ok"
