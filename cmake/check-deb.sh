#!/usr/bin/env bash
# Builds the Debian packages from a vesk build tree with CPack and checks them:
# names, dependencies (libc6 and friends only; never the host libraries), the
# files each carries, the symbols file against the library's exports, lintian
# (no error, no warning), and the consumers (pkg-config, find_package, ctypes,
# a host application, the tool) against the unpacked packages with no host
# installed.  Exits non-zero on the first failure.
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
[[ $names == "libvesk-dev libvesk1 libvesk1-dbgsym vesk-standin-host vesk-standin-host-dbgsym vesk-tools vesk-tools-dbgsym " ]] ||
  fail "unexpected packages: $names"

same='\(= [0-9.]+\)'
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
      [[ $depends =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]] || fail "libvesk1 should depend on libc6 alone"
      [[ $(dpkg-deb -f "$deb" Recommends) =~ ^vesk-standin-host\ $same$ ]] || fail "libvesk1 does not recommend its stand-in"
      [[ $multiarch == same ]] || fail "libvesk1 is not Multi-Arch: same"
      grep -q '/libvesk\.so\.1$' <<<"$files" && grep -q '/libvesk\.so\.1\.0\.0$' <<<"$files" ||
        fail "libvesk1 lacks libvesk.so.1 or libvesk.so.1.0.0"
      ! grep -qE '\.h$|/libvesk\.so$|/bin/|/standin/' <<<"$files" || fail "libvesk1 carries development files, tools or the stand-in"
      dpkg-deb -e "$deb" "$work/ctl"
      grep -q '^libvesk 1 libvesk1 (>= 1' "$work/ctl/shlibs" || fail "libvesk1 has no shlibs entry"
      grep -qx 'activate-noawait ldconfig' "$work/ctl/triggers" || fail "libvesk1 has no ldconfig trigger"
      [[ ! -e $work/ctl/postinst && ! -e $work/ctl/postrm ]] || fail "libvesk1 has maintainer scripts"
      # The symbols file lists exactly the library's exports.
      dpkg-deb -x "$deb" "$work/lib"
      exported=$(nm -D --defined-only "$(find "$work/lib" -name 'libvesk.so.1.0.0')" | awk '{print $3}' | sort)
      listed=$(awk '/^ /{sub(/@.*/, "", $1); print $1}' "$work/ctl/symbols" | sort)
      [[ $exported == "$listed" ]] || fail "the symbols file and the exports differ: $(diff <(echo "$listed") <(echo "$exported") || true)"
      ;;
    vesk-standin-host)
      [[ $multiarch == same ]] || fail "vesk-standin-host is not Multi-Arch: same"
      for f in libvok.so libku.so; do
        grep -q "/vesk/standin/$f\$" <<<"$files" || fail "vesk-standin-host lacks $f"
      done
      ;;
    libvesk-dev)
      [[ $depends =~ libvesk1\ $same && $depends =~ vesk-standin-host\ $same ]] ||
        fail "libvesk-dev does not depend on its libvesk1 and vesk-standin-host"
      for f in include/vesk.h /libvesk.so pkgconfig/vesk.pc cmake/vesk/veskConfig.cmake cmake/vesk/veskConfigVersion.cmake; do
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

# Errors and warnings fail; informational tags are shown.
lintian_out=$(lintian --tag-display-limit 0 --fail-on error,warning "${debs[@]}" 2>&1) || {
  echo "$lintian_out"; fail "lintian reports errors or warnings"; }
echo "lintian: no error, no warning (${#debs[@]} packages)"

# The consumers against the unpacked packages, with no host installed.
"$here/../examples/run-consumers.sh" --root "$work/root" /usr
echo "packages ok"
