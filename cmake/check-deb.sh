#!/usr/bin/env bash
# Builds the Debian packages from a vesk build tree with CPack and checks them:
# names, dependencies (libc6 and friends only; never the host libraries), the
# files each carries, and that the tool runs from the unpacked packages with
# no host installed.  Exits non-zero on the first failure.
#
#   cmake/check-deb.sh BUILD_DIR
#
# BUILD_DIR should be configured with -DCMAKE_INSTALL_PREFIX=/usr and built.
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: cmake/check-deb.sh BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { printf 'check-deb: %s\n' "$*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
shopt -s nullglob
debs=("$work"/out/*.deb)
((${#debs[@]} == 3)) || fail "expected 3 packages, got: ${debs[*]##*/}"

for deb in "${debs[@]}"; do
  name=$(dpkg-deb -f "$deb" Package)
  depends=$(dpkg-deb -f "$deb" Depends)
  files=$(dpkg-deb -c "$deb" | awk '{print $6}')
  printf '%-12s Depends: %s\n' "$name" "$depends"
  [[ $depends != *libvok* && $depends != *libku* ]] || fail "$name depends on a host library"
  # The stand-in host never lands on the default library path.
  if grep -E '/lib(/x86_64-linux-gnu)?/lib(vok|ku)\.so' <<<"$files"; then
    fail "$name puts the stand-in host on the library path"
  fi
  case $name in
    libvesk1)
      [[ $depends =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]] || fail "libvesk1 should depend on libc6 alone"
      grep -q '/libvesk\.so\.1$' <<<"$files" && grep -q '/libvesk\.so\.1\.0\.0$' <<<"$files" ||
        fail "libvesk1 lacks libvesk.so.1 or libvesk.so.1.0.0"
      ! grep -qE '\.h$|/libvesk\.so$|/bin/' <<<"$files" || fail "libvesk1 carries development files or tools"
      dpkg-deb -e "$deb" "$work/ctl"
      grep -q '^libvesk 1 libvesk1 (>= 1' "$work/ctl/shlibs" || fail "libvesk1 has no shlibs entry"
      ;;
    libvesk-dev)
      [[ $depends == *"libvesk1 (= "* ]] || fail "libvesk-dev does not depend on its libvesk1"
      for f in include/vesk.h /libvesk.so pkgconfig/vesk.pc cmake/vesk/veskConfig.cmake cmake/vesk/veskConfigVersion.cmake; do
        grep -q -- "$f\$" <<<"$files" || fail "libvesk-dev lacks $f"
      done
      ;;
    vesk-tools)
      [[ $depends == *"libvesk1 (= "* && $depends == *libc6* ]] || fail "vesk-tools dependencies incomplete"
      grep -q '/usr/bin/vesk$' <<<"$files" && grep -q 'man1/vesk\.1' <<<"$files" || fail "vesk-tools lacks the tool or its man page"
      ;;
    *) fail "unexpected package $name" ;;
  esac
  dpkg-deb -x "$deb" "$work/root"
done

# The tool from the unpacked packages: libvesk through its RUNPATH, and the
# stand-in host, if it carries one, from its private directory.
out=$(env -u LD_LIBRARY_PATH "$work/root/usr/bin/vesk" exp 1)
[[ $out == "2.7182818284590455 0x4005BF0A8B14576A" ]] || fail "unpacked vesk exp 1 printed: $out"
echo "unpacked tool: vesk exp 1 -> $out"
out=$(env -u LD_LIBRARY_PATH "$work/root/usr/bin/vesk" diag E:x 0)
[[ $out == *'"error") -> 0' ]] || fail "unpacked vesk diag E:x 0 printed: $out"
echo "unpacked tool: vesk diag E:x 0 -> $out"
echo "packages ok"
