"""Writes the data of `python3 -m vesk selftest` into a package directory.

    python3 make_selftest_data.py VESK_TOOL DIGESTS_FILE PACKAGE_DIR

runs `VESK_TOOL selftest --print-inputs FUNCTION` for every function of
DIGESTS_FILE (the tool's recorded digests, tools/vesk/digests/MAJOR.txt)
that has an array export, and writes PACKAGE_DIR/selftest/FUNCTION.npy (the
inputs' bit patterns, uint64, one row an input: x, or x and y) and
PACKAGE_DIR/selftest/digests.txt (a copy of DIGESTS_FILE).  The build runs it
after building the tool; setup.py runs it when it finds the tool.
"""

import os
import shutil
import subprocess
import sys

import numpy as np

# The tool's functions without an array export (no ufunc to run).
SCALAR_ONLY = {"pi"}


def functions(digests_file):
    with open(digests_file, encoding="ascii") as f:
        return [line.split()[0] for line in f if line.strip() and not line.startswith("#")]


def main(tool, digests_file, package_dir):
    out = os.path.join(package_dir, "selftest")
    os.makedirs(out, exist_ok=True)
    for name in functions(digests_file):
        if name in SCALAR_ONLY:
            continue
        text = subprocess.run([tool, "selftest", "--print-inputs", name], check=True, capture_output=True,
                              text=True).stdout
        rows = [[int(w, 16) for w in line.split()] for line in text.splitlines()]
        if not rows:
            raise SystemExit(f"make_selftest_data: {tool} printed no inputs for {name}")
        np.save(os.path.join(out, name + ".npy"), np.array(rows, dtype="<u8"), allow_pickle=False)
    shutil.copyfile(digests_file, os.path.join(out, "digests.txt"))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
