"""The vesk ufuncs beside numpy's own and the C array functions, in one run
(a measurement, not a test).

    PYTHONPATH=build/release/python python3 bench/python/ufunc_bench.py [--repetitions=N]

Every figure is the fastest of N repetitions (7 unless told), each of which
times every entry of a table once, the entries in turn, so that a slow
moment of the machine spreads over all of them.  Prints, as Markdown tables:

- n = 1: ns per call of vesk.f and of numpy's np.f on a one-element array,
  with and without out=, and on a Python float;
- n = 10^6, ns per element, the same arrays for every column: the ufunc with
  out=, the C function vesk_array_F called directly (ctypes, on the library
  the module loaded, the same out), and numpy's ufunc, with the ratios
  ufunc / C and vesk / numpy.  "distinct": 10^6 distinct inputs per array;
  "repeated": 64 distinct inputs, repeated to 10^6 elements, which a branch
  predictor learns;
- strided, ns per element: f(a[::2], out=o[::2]) with a and o of 2n
  elements, next to the contiguous f(x, out=out) on the same elements, for
  vesk and for numpy; at n = 10^6 (from memory: a[::2] reads and writes
  whole cache lines of which it uses half) and at n = 4096, the calls taking
  their operands in turn from 131,072 distinct inputs (from the cache).
"""

import ctypes
import itertools
import platform
import sys
import timeit

import numpy as np

import vesk

N = 1_000_000
SMALL = 4096
POOL = 131_072  # distinct inputs at least, per row
REPEATED = 64

# (vesk name, numpy ufunc, C name, input ranges); log's inputs log-uniform.
FUNCTIONS = [
    ("exp", np.exp, "vesk_array_Exp", [(-700.0, 700.0)]),
    ("log", np.log, "vesk_array_Log", [(-300.0, 300.0)]),
    ("sin", np.sin, "vesk_array_Sin", [(-np.pi, np.pi)]),
    ("cos", np.cos, "vesk_array_Cos", [(-np.pi, np.pi)]),
    ("atan", np.arctan, "vesk_array_Atan", [(-10.0, 10.0)]),
    ("power", np.power, "vesk_array_Power", [(0.1, 10.0), (-50.0, 50.0)]),
]
RANGES = {"exp": "[-700, 700]", "log": "log-uniform [1e-300, 1e300]", "sin": "[-pi, pi]", "cos": "[-pi, pi]",
          "atan": "[-10, 10]", "power": "x [0.1, 10], y [-50, 50]"}


def draw(name, ranges, n, seed):
    rng = np.random.default_rng(seed)
    arrays = [rng.uniform(lo, hi, n) for lo, hi in ranges]
    if name == "log":
        arrays = [10.0**a for a in arrays]
    return arrays


def fastest(entries, repetitions):
    """{label: seconds per call}: the fastest of the repetitions, each timing
    every entry (label, function, calls) once in turn."""
    best = {}
    for _ in range(repetitions):
        for label, f, calls in entries:
            t = timeit.timeit(f, number=calls) / calls
            best[label] = min(best.get(label, t), t)
    return best


def loaded_library():
    for line in open("/proc/self/maps"):
        if "libvesk-array.so" in line:
            return line.split()[-1]
    raise SystemExit("libvesk-array is not mapped")


def c_call(lib, c_name, args, out, n):
    """vesk_array_F on the arrays' data, through ctypes, as a function of no
    arguments."""
    f = getattr(lib, c_name)
    f.restype = None
    pointers = [ctypes.c_void_p(a.ctypes.data) for a in args] + [ctypes.c_void_p(out.ctypes.data), ctypes.c_size_t(n)]
    return lambda: f(*pointers)


def processor():
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            return line.split(":", 1)[1].strip()
    return platform.machine()


def main():
    repetitions = 7
    for a in sys.argv[1:]:
        if a.startswith("--repetitions="):
            repetitions = int(a.split("=", 1)[1])
        else:
            raise SystemExit(__doc__)
    vesk.exp(np.zeros(1))  # the library's level is chosen at its first call
    lib = ctypes.CDLL(loaded_library())
    print(f"Python {platform.python_version()} ({sys.executable}), numpy {np.__version__}, "
          f"libvesk-array level {vesk.level()}, {processor()}; fastest of {repetitions} repetitions")

    print("\n### n = 1, ns per call\n")
    print("| function | vesk.f(a) | np.f(a) | ratio | vesk.f(a, out=o) | np.f(a, out=o) | ratio "
          "| vesk.f(x) | np.f(x) | ratio |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for name, npf, _, ranges in FUNCTIONS:
        f = getattr(vesk, name)
        one = [a[:1].copy() for a in draw(name, ranges, 1, 1)]
        floats = [float(a[0]) for a in one]
        o = np.empty(1)
        entries = []
        for lib_name, g in (("vesk", f), ("np", npf)):
            entries += [(lib_name + " a", lambda g=g: g(*one), 20_000),
                        (lib_name + " out", lambda g=g: g(*one, out=o), 20_000),
                        (lib_name + " float", lambda g=g: g(*floats), 20_000)]
        t = {k: v * 1e9 for k, v in fastest(entries, repetitions).items()}
        print(f"| {name} |" + "".join(f" {t['vesk ' + form]:.0f} | {t['np ' + form]:.0f} | "
                                      f"{t['vesk ' + form] / t['np ' + form]:.2f} |"
                                      for form in ("a", "out", "float")))

    out = np.empty(N)
    for table, pool in (("distinct", N), ("repeated", REPEATED)):
        print(f"\n### n = 10^6, {table} inputs "
              f"({'10^6 distinct' if pool == N else f'{pool} distinct, repeated'}), ns per element\n")
        print("| function | input | vesk ufunc | C vesk_array_* | np ufunc | ufunc / C | vesk / np |")
        print("|---|---|---|---|---|---|---|")
        for name, npf, c_name, ranges in FUNCTIONS:
            f = getattr(vesk, name)
            args = [np.resize(a, N) for a in draw(name, ranges, pool, 2)]
            t = fastest([("vesk", lambda: f(*args, out=out), 5), ("C", c_call(lib, c_name, args, out, N), 5),
                         ("np", lambda: npf(*args, out=out), 5)], repetitions)
            t = {k: v / N * 1e9 for k, v in t.items()}
            print(f"| {name} | {RANGES[name]} | {t['vesk']:.2f} | {t['C']:.2f} | {t['np']:.2f} | "
                  f"{t['vesk'] / t['C']:.3f} | {t['vesk'] / t['np']:.2f} |")

    print("\n### Strided a[::2], ns per element (distinct inputs)\n")
    print("| function | n | vesk contiguous | vesk a[::2] | ratio | np contiguous | np a[::2] | ratio |")
    print("|---|---|---|---|---|---|---|---|")
    for name, npf, _, ranges in FUNCTIONS:
        f = getattr(vesk, name)
        for n in (N, SMALL):
            # The calls take their operands in turn from POOL distinct inputs.
            slices = max(1, POOL // n)
            pool = draw(name, ranges, 2 * n * slices, 3)
            strided = itertools.cycle([[p[2 * n * k:2 * n * (k + 1):2] for p in pool] for k in range(slices)])
            dense = itertools.cycle([[p[2 * n * k:2 * n * (k + 1):2].copy() for p in pool] for k in range(slices)])
            o, wide_o = np.empty(n), np.empty(2 * n)[::2]
            calls = 5 if n == N else 2000
            t = fastest([("vesk", lambda: f(*next(dense), out=o), calls),
                         ("vesk strided", lambda: f(*next(strided), out=wide_o), calls),
                         ("np", lambda: npf(*next(dense), out=o), calls),
                         ("np strided", lambda: npf(*next(strided), out=wide_o), calls)], repetitions)
            t = {k: v / n * 1e9 for k, v in t.items()}
            print(f"| {name} | {'10^6' if n == N else n} | {t['vesk']:.2f} | {t['vesk strided']:.2f} | "
                  f"{t['vesk strided'] / t['vesk']:.2f} | {t['np']:.2f} | {t['np strided']:.2f} | "
                  f"{t['np strided'] / t['np']:.2f} |")

if __name__ == "__main__":
    main()
