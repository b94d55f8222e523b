"""The extension vesk._vesk, linked against libvesk-array.so.1.

The library's header and directory come from VESK_ARRAY_INCLUDE_DIR and
VESK_ARRAY_LIBRARY_DIR when both are set (a build tree: the source tree's
include/ and the build's src/array/), else from pkg-config vesk-array (an
installation; PKG_CONFIG_PATH=PREFIX/lib/pkgconfig for another prefix).  The
extension's RUNPATH is that library directory, so the module loads the
library it was built against.

`python3 -m vesk selftest` needs the package's selftest/ data, written from
the vesk tool by make_selftest_data.py: with VESK_TOOL (the vesk executable)
and VESK_DIGESTS_FILE (the source tree's tools/vesk/digests/MAJOR.txt) both
set, the build writes it into the built package; without them the package
has no such data and the selftest says so (exit status 2).  A CMake build
writes it into its own package directory and installs it.
"""

import os
import subprocess
import sys

import numpy
from setuptools import Extension, setup
from setuptools.command.build_py import build_py


def library_dirs():
    include, lib = os.environ.get("VESK_ARRAY_INCLUDE_DIR"), os.environ.get("VESK_ARRAY_LIBRARY_DIR")
    if include and lib:
        return os.path.abspath(include), os.path.abspath(lib)
    try:
        found = [subprocess.run(["pkg-config", "--variable=" + v, "vesk-array"], check=True, capture_output=True,
                                text=True).stdout.strip() for v in ("includedir", "libdir")]
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit("vesk: libvesk-array not found: install it (pkg-config vesk-array) or set "
                         "VESK_ARRAY_INCLUDE_DIR and VESK_ARRAY_LIBRARY_DIR") from e
    return found[0], found[1]


# Last on the compiler's and the linker's command lines, after CFLAGS and
# LDFLAGS: a link with -Ofast, -ffast-math or -funsafe-math-optimizations
# would add the start-up code that turns on flush-to-zero and
# denormals-are-zero for the whole process (the driver takes the last of
# each; -Ofast yields to a later -O level).
EXACT = ["-fno-fast-math", "-fno-unsafe-math-optimizations", "-O2"]


class build_py_with_selftest_data(build_py):
    def run(self):
        super().run()
        tool, digests = os.environ.get("VESK_TOOL"), os.environ.get("VESK_DIGESTS_FILE")
        if tool and digests:
            here = os.path.dirname(os.path.abspath(__file__))
            subprocess.run([sys.executable, os.path.join(here, "make_selftest_data.py"), tool, digests,
                            os.path.join(self.build_lib, "vesk")], check=True)


include_dir, library_dir = library_dirs()
setup(cmdclass={"build_py": build_py_with_selftest_data}, ext_modules=[Extension(
    "vesk._vesk", ["vesk/_vesk.c"],
    include_dirs=[include_dir, numpy.get_include()],
    library_dirs=[library_dir], libraries=["vesk-array"], runtime_library_dirs=[library_dir],
    extra_compile_args=["-ffp-contract=off", "-Wall", "-Wextra"] + EXACT,
    extra_link_args=["-Wl,--enable-new-dtags"] + EXACT)])
