"""The scalar exports of libvesk.so.1 through ctypes, the tests' reference.

The scalar library is VESK_LIBRARY (a path); VESK_STANDIN_DIR, when set, holds
the stand-in host libraries it needs outside a host process.
"""

import ctypes
import os

import numpy as np

if os.environ.get("VESK_STANDIN_DIR"):
    for _name in ("libku.so", "libvok.so"):  # libvok.so needs libku.so
        ctypes.CDLL(os.path.join(os.environ["VESK_STANDIN_DIR"], _name), mode=ctypes.RTLD_GLOBAL)
_scalar = ctypes.CDLL(os.environ["VESK_LIBRARY"])

UNARY = ["exp", "log", "sqrt", "sin", "cos", "atan", "abs", "floor"]
BINARY = ["power", "mod"]
_C_NAMES = {"exp": "Exp", "log": "Log", "sqrt": "Sqrt", "sin": "Sin", "cos": "Cos", "atan": "Atan",
            "abs": "Abs", "floor": "Floor", "power": "Power", "mod": "Mod"}


def scalar(name):
    """The scalar export of a vesk function name, as a Python function of floats."""
    f = getattr(_scalar, "vesk_scalar_" + _C_NAMES[name])
    f.restype = ctypes.c_double
    f.argtypes = [ctypes.c_double] * (2 if name in BINARY else 1)
    return f


def scalar_sincos(x):
    f = _scalar.vesk_scalar_SinCos
    f.restype = None
    f.argtypes = [ctypes.c_double, ctypes.POINTER(ctypes.c_double), ctypes.POINTER(ctypes.c_double)]
    s, c = ctypes.c_double(), ctypes.c_double()
    f(x, ctypes.byref(s), ctypes.byref(c))
    return s.value, c.value


def bits(a):
    return np.asarray(a, dtype=np.float64).view(np.uint64)


def as_double(b):
    return float(np.array([b], dtype=np.uint64).view(np.float64)[0])


def want(name, *args):
    """The scalar export on every element (of the float64 arguments, broadcast)."""
    arrays = np.broadcast_arrays(*(np.asarray(a, dtype=np.float64) for a in args))
    f = scalar_sincos if name == "sincos" else scalar(name)
    flat = [f(*v) for v in zip(*(a.ravel().tolist() for a in arrays))]
    if name == "sincos":
        return tuple(np.array([p[i] for p in flat]).reshape(arrays[0].shape) for i in (0, 1))
    return np.array(flat, dtype=np.float64).reshape(arrays[0].shape)


def assert_bits(got, expected, label=""):
    """got and expected, float64 of the same shape, bit for bit (the first
    difference in hex otherwise)."""
    got, expected = np.asarray(got), np.asarray(expected)
    assert got.dtype == np.float64, f"{label}: dtype {got.dtype}"
    assert got.shape == expected.shape, f"{label}: shape {got.shape}, want {expected.shape}"
    g, w = bits(got).ravel(), bits(expected).ravel()
    bad = np.nonzero(g != w)[0]
    assert bad.size == 0, f"{label} element {bad[0]}: {int(g[bad[0]]):#018x} != {int(w[bad[0]]):#018x}"


# Every class of input: zeros, subnormals, infinities, quiet and signalling
# NaNs with payloads and either sign, huge arguments, and random patterns
# (ctypes passes each double through unchanged, signalling NaNs included).
SPECIAL = [0x0000000000000000, 0x8000000000000000, 0x0000000000000001, 0x800FFFFFFFFFFFFF,
           0x7FF0000000000000, 0xFFF0000000000000, 0x7FF4000000000123, 0xFFF8000000000001,
           0x7FEFFFFFFFFFFFFF, 0x3FF0000000000000, 0xBFF0000000000000, 0x4330000000000001,
           0x7E37E43C8800759C, 0x400921FB54442D18, 0x3FE0000000000000]


def inputs(n, seed):
    rng = np.random.default_rng(seed)
    raw = rng.integers(0, 2**64, size=n, dtype=np.uint64)
    near = (raw & np.uint64(0x800FFFFFFFFFFFFF)) | (np.uint64(0x3F0) + raw % np.uint64(0x20)) << np.uint64(52)
    b = np.where(np.arange(n) % 2 == 0, raw, near)
    b[: len(SPECIAL)] = SPECIAL[:n]
    rng.shuffle(b)
    return b.view(np.float64)
