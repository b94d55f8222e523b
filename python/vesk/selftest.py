"""python3 -m vesk selftest: the ufuncs over vesk selftest's input set.

The package's selftest/ directory holds, written at build time from the vesk
tool (python/make_selftest_data.py), each function's inputs as the tool's
`vesk selftest --print-inputs FUNCTION` prints them (FUNCTION.npy, uint64 bit
patterns, one row an input) and the digests the tool records for this major
version (digests.txt, tools/vesk/digests/MAJOR.txt).  Each array level the
machine has runs in a child process of its own (`--level LEVEL`, with
VESK_ARRAY_LEVEL set: the library reads it once, at its first call), which
computes each function's digest as the tool does: FNV-1a (vesk._vesk._digest)
over every input's bits and then its results' bits, input by input.

Exit status: 0 every digest as recorded, 1 some digest differs or a level
could not be run, 2 usage error or no data.
"""

import os
import platform
import subprocess
import sys

import numpy as np

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "selftest")

# The tool's function names and the ufuncs' (the tool's pi has no ufunc).
UFUNC_NAMES = {"exp": "exp", "log": "log", "pow": "power", "sqrt": "sqrt", "sin": "sin", "cos": "cos",
               "sincos": "sincos", "atan": "atan", "abs": "abs", "floor": "floor", "mod": "mod"}


def recorded():
    """The recorded digests of the functions with a ufunc, in the file's order."""
    path = os.path.join(DATA, "digests.txt")
    digests = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            name, value = line.split()
            if name in UFUNC_NAMES:
                digests[name] = int(value, 16)
    return digests


def machine_levels():
    x86 = platform.machine() in ("x86_64", "AMD64")
    levels = ["scalar", "sse2" if x86 else "asimd"]
    if x86:
        with open("/proc/cpuinfo", encoding="ascii", errors="replace") as f:
            if any(line.startswith("flags") and " avx2" in line for line in f):
                levels.append("avx2")
    return levels


def digest_of(name):
    """The digest of one function's inputs and its ufunc's results."""
    import vesk
    from vesk import _vesk

    inputs = np.load(os.path.join(DATA, name + ".npy"), allow_pickle=False)
    f = getattr(vesk, UFUNC_NAMES[name])
    args = [np.ascontiguousarray(inputs[:, i]).view(np.float64) for i in range(inputs.shape[1])]
    results = f(*args)
    if not isinstance(results, tuple):
        results = (results,)
    words = np.column_stack([inputs] + [r.view(np.uint64) for r in results])
    return _vesk._digest(np.ascontiguousarray(words, dtype=np.uint64))


def child(level):
    """One level's report, one line a function, then the level run and the environment."""
    import vesk
    from vesk import _vesk

    for name in recorded():
        print(f"{name} {len(np.load(os.path.join(DATA, name + '.npy'), mmap_mode='r'))} {digest_of(name):016X}")
    # after the first call, so that the level is the one the calls ran
    print("level", vesk.level())
    print("environment", _vesk._environment())
    return 0


def main(argv):
    if argv[:1] == ["--level"] and len(argv) == 2:
        return child(argv[1])
    if argv:
        print("usage: python3 -m vesk selftest", file=sys.stderr)
        return 2
    if not os.path.isfile(os.path.join(DATA, "digests.txt")):
        print(f"vesk selftest: no input set in {DATA} (written from the vesk tool at build time: "
              "python/make_selftest_data.py)", file=sys.stderr)
        return 2
    import vesk

    digests = recorded()
    print(f"vesk selftest: the module {os.path.dirname(os.path.abspath(vesk.__file__))}, "
          f"{len(digests)} functions against {os.path.join(DATA, 'digests.txt')}")
    bad = 0
    for level in machine_levels():
        env = dict(os.environ, VESK_ARRAY_LEVEL=level)
        r = subprocess.run([sys.executable, "-m", "vesk", "selftest", "--level", level], env=env,
                           capture_output=True, text=True)
        lines = dict(line.split(" ", 1) for line in r.stdout.splitlines() if " " in line)
        if r.returncode != 0 or lines.get("level") != level:
            print(f"{level}: the level could not be run (exit status {r.returncode}, level in use "
                  f"{lines.get('level', 'none')})\n{r.stderr}", end="" if r.stderr.endswith("\n") else "\n")
            bad += 1
            continue
        print(f"{level}: floating-point environment {lines['environment']}")
        for name, want in digests.items():
            count, _, got = lines.get(name, "0 ? ").partition(" ")
            ok = got == f"{want:016X}"
            bad += not ok
            print(f"{name:<9} {count:>7}  {level:<6}  {'ok' if ok else 'DIFFERS':<7}  0x{got} 0x{want:016X}")
    total = len(digests) * len(machine_levels())
    print(f"selftest: all {total} digests as recorded" if not bad else
          f"selftest: {bad} of {total} digests differ or their level did not run")
    return 1 if bad else 0
