#!/usr/bin/env bash
# The Python module from installations, nothing of the build tree on the
# paths: this build tree installed into a fresh prefix (the module's tests
# from there), then `pip install --no-build-isolation` of a clean copy of
# python/ into a fresh virtual environment (--system-site-packages, for
# numpy), built against the prefix's libvesk-array through pkg-config (the
# module's tests again), and once more against the build tree's library
# through VESK_ARRAY_INCLUDE_DIR and VESK_ARRAY_LIBRARY_DIR.  python3 -m vesk
# selftest from the CMake installation and from the first pip installation
# (its data written from the installed tool, setup.py).
# Usage: python_installed.sh BUILD_DIR PYTHON TESTS_DIR
set -euo pipefail
build=$(cd "$1" && pwd) python=$2 tests=$(cd "$3" && pwd)
source_dir=$(cd "$tests/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libvesk-array.so.1' | head -1)")
unset VESK_ARRAY_LEVEL PYTHONPATH
export PYTHONDONTWRITEBYTECODE=1 VESK_LIBRARY=$libdir/libvesk.so.1 VESK_STANDIN_DIR=$libdir/vesk/standin
cd "$work"

# check PYTHON MODULE_DIR LIBRARY_DIR: the module vesk is imported from
# MODULE_DIR and its process maps libvesk-array.so.1 from LIBRARY_DIR.
check() {
  "$1" -c "
import os, sys, numpy, vesk
r = vesk.exp(numpy.array([1.0])); print(vesk.__file__, vesk.level(), r)
maps = {l.split()[-1] for l in open('/proc/self/maps') if 'libvesk-array' in l}
assert os.path.realpath(vesk.__file__).startswith(os.path.realpath(sys.argv[1])), vesk.__file__
assert {os.path.dirname(m) for m in maps} == {os.path.realpath(sys.argv[2])}, maps" "$2" "$3"
}

echo "== cmake --install"
pydir=$prefix/lib/python3/dist-packages
PYTHONPATH=$pydir check "$python" "$pydir" "$libdir"
PYTHONPATH=$pydir "$python" -m pytest -q -p no:cacheprovider "$tests"
PYTHONPATH=$pydir "$python" -m vesk selftest | tail -1

echo "== pip install into a virtual environment, against the installed library"
"$python" -m venv --system-site-packages "$work/venv"
cp -r "$source_dir/python" "$work/src"
rm -rf "$work/src/build" "$work/src"/*.egg-info
pip=("$work/venv/bin/python" -m pip install --no-build-isolation --no-index --no-cache-dir
     --disable-pip-version-check -q)
PKG_CONFIG_PATH=$libdir/pkgconfig VESK_TOOL=$prefix/bin/vesk \
  VESK_DIGESTS_FILE=$source_dir/tools/vesk/digests/1.txt "${pip[@]}" "$work/src"
site=$("$work/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["platlib"])')
check "$work/venv/bin/python" "$site" "$libdir"
"$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$tests"
"$work/venv/bin/python" -m vesk selftest | tail -1

echo "== pip install into the virtual environment, against the build tree's library"
array_dir=$(dirname "$(find "$build/src" -name 'libvesk-array.so.1' | head -1)")
rm -rf "$work/src/build"
VESK_ARRAY_INCLUDE_DIR=$source_dir/include VESK_ARRAY_LIBRARY_DIR=$array_dir "${pip[@]}" --force-reinstall --no-deps "$work/src"
check "$work/venv/bin/python" "$site" "$array_dir"
