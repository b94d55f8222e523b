#!/usr/bin/env bash
# The Python module from an installation: installs this build tree into a
# fresh prefix, then imports vesk from there (nothing of the build tree on
# the paths) and runs the module's tests.
# Usage: python_installed.sh BUILD_DIR PYTHON TESTS_DIR
set -euo pipefail
build=$1 python=$2 tests=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
pydir=$prefix/lib/python3/dist-packages
libdir=$(dirname "$(find "$prefix" -name 'libvesk-array.so.1' | head -1)")
cd "$prefix"
unset VESK_ARRAY_LIBRARY VESK_ARRAY_LEVEL
PYTHONPATH=$pydir PYTHONDONTWRITEBYTECODE=1 "$python" -c \
  "import vesk, numpy; r = vesk.exp(numpy.array([1.0])); print(r); assert vesk.__file__.startswith('$prefix')"
PYTHONPATH=$pydir PYTHONDONTWRITEBYTECODE=1 VESK_LIBRARY=$libdir/libvesk.so.1 VESK_STANDIN_DIR=$libdir/vesk/standin \
  "$python" -m pytest -q -p no:cacheprovider "$tests"
