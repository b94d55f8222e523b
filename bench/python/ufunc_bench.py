"""Per-call cost of the vesk ufuncs (a measurement, not a test).

    PYTHONPATH=build/release/python python3 bench/python/ufunc_bench.py

Prints, in ns per call or per element (the best of several repetitions):
a one-element call of vesk.exp next to np.exp (the ufunc machinery's fixed
cost), n = 10^6 through the ufunc next to the C function vesk_array_Exp
called directly (ctypes, on the library the module loaded), and a strided
a[::2] next to the contiguous array (the loop's stack buffers), for exp,
sin and power.
"""

import ctypes
import timeit

import numpy as np

import vesk


def best(stmt, number, repeat=7):
    return min(timeit.repeat(stmt, number=number, repeat=repeat)) / number


def loaded_library():
    for line in open("/proc/self/maps"):
        if "libvesk-array.so" in line:
            return line.split()[-1]
    raise SystemExit("libvesk-array is not mapped")


lib = ctypes.CDLL(loaded_library())
P = ctypes.POINTER(ctypes.c_double)
print(f"level {vesk.level()}, numpy {np.__version__}")

one, out1 = np.array([0.75]), np.empty(1)
print("n = 1 (ns per call)")
for label, stmt in (("vesk.exp(a)", lambda: vesk.exp(one)), ("np.exp(a)", lambda: np.exp(one)),
                    ("vesk.exp(a, out=o)", lambda: vesk.exp(one, out=out1)),
                    ("np.exp(a, out=o)", lambda: np.exp(one, out=out1)),
                    ("vesk.exp(0.75)", lambda: vesk.exp(0.75)), ("np.exp(0.75)", lambda: np.exp(0.75))):
    print(f"  {label:24s} {best(stmt, 200_000) * 1e9:8.1f}")

n = 1_000_000
rng = np.random.default_rng(1)
x = rng.uniform(-700, 700, n)
y = rng.uniform(0.1, 10, n)
wide, wide_y = rng.uniform(-700, 700, 2 * n), rng.uniform(0.1, 10, 2 * n)
out, wide_out = np.empty(n), np.empty(2 * n)
print(f"n = 10^6 (ns per element)")
for name, c_name in (("exp", "vesk_array_Exp"), ("sin", "vesk_array_Sin"), ("power", "vesk_array_Power")):
    f, c = getattr(vesk, name), getattr(lib, c_name)
    binary = name == "power"
    if binary:
        ufunc = lambda: f(x, y, out=out)
        direct = lambda: c(x.ctypes.data_as(P), y.ctypes.data_as(P), out.ctypes.data_as(P), ctypes.c_size_t(n))
        strided = lambda: f(wide[::2], wide_y[::2], out=wide_out[::2])
    else:
        ufunc = lambda: f(x, out=out)
        direct = lambda: c(x.ctypes.data_as(P), out.ctypes.data_as(P), ctypes.c_size_t(n))
        strided = lambda: f(wide[::2], out=wide_out[::2])
    t_u, t_c, t_s = (best(s, 5) / n * 1e9 for s in (ufunc, direct, strided))
    print(f"  {name:6s} ufunc {t_u:6.2f}   C vesk_array_* {t_c:6.2f}   ufunc a[::2] {t_s:6.2f}")
