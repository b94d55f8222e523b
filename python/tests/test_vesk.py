"""The Python module against the C scalar exports of libvesk.so.1, bit for bit.

The scalar library is VESK_LIBRARY (a path); VESK_STANDIN_DIR, when set, holds
the stand-in host libraries it needs outside a host process.
"""

import ctypes
import os

import numpy as np
import pytest

import vesk

if os.environ.get("VESK_STANDIN_DIR"):
    for name in ("libku.so", "libvok.so"):  # libvok.so needs libku.so
        ctypes.CDLL(os.path.join(os.environ["VESK_STANDIN_DIR"], name), mode=ctypes.RTLD_GLOBAL)
_scalar = ctypes.CDLL(os.environ["VESK_LIBRARY"])

UNARY = ["exp", "log", "sqrt", "sin", "cos", "atan", "abs", "floor"]
C_NAMES = {"exp": "Exp", "log": "Log", "sqrt": "Sqrt", "sin": "Sin", "cos": "Cos", "atan": "Atan",
           "abs": "Abs", "floor": "Floor", "power": "Power", "mod": "Mod"}


def scalar(name):
    f = getattr(_scalar, "vesk_scalar_" + C_NAMES[name])
    f.restype = ctypes.c_double
    f.argtypes = [ctypes.c_double] * (2 if name in ("power", "mod") else 1)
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
    b[: len(SPECIAL)] = SPECIAL
    rng.shuffle(b)
    return b.view(np.float64)


@pytest.mark.parametrize("name", UNARY)
def test_unary_is_the_scalar_export_element_by_element(name):
    x = inputs(3001, 1)
    got = bits(getattr(vesk, name)(x))
    f = scalar(name)
    want = np.array([bits(f(v)) for v in x.tolist()], dtype=np.uint64)
    bad = np.nonzero(got != want)[0]
    assert bad.size == 0, f"{name}({x[bad[0]].view(np.uint64):#018x}): {got[bad[0]]:#018x} != {want[bad[0]]:#018x}"


@pytest.mark.parametrize("name", ["power", "mod"])
def test_binary_is_the_scalar_export_element_by_element(name):
    x, y = inputs(3001, 2), inputs(3001, 3)
    got = bits(getattr(vesk, name)(x, y))
    f = scalar(name)
    want = np.array([bits(f(a, b)) for a, b in zip(x.tolist(), y.tolist())], dtype=np.uint64)
    assert np.array_equal(got, want)


def test_sincos_is_the_scalar_export_element_by_element():
    x = inputs(3001, 4)
    s, c = vesk.sincos(x)
    pairs = [scalar_sincos(v) for v in x.tolist()]
    assert np.array_equal(bits(s), bits([p[0] for p in pairs]))
    assert np.array_equal(bits(c), bits([p[1] for p in pairs]))


def test_signalling_nan_and_payloads_pass_through_unchanged():
    x = np.array([as_double(0x7FF4000000000123), as_double(0xFFF0000000000001)])
    assert np.array_equal(bits(vesk.abs(x)), [0x7FF4000000000123, 0x7FF0000000000001])
    assert np.array_equal(bits(vesk.floor(x)), [0x7FF4000000000123, 0xFFF0000000000001])
    assert np.array_equal(bits(vesk.sqrt([-1.0, -0.0])), [0xFFF8000000000000, 0x0000000000000000])


def test_array_likes_become_contiguous_float64_of_the_same_shape():
    cases = [
        [0.0, 1.0, 2.0],
        (1, 2, 3),
        np.arange(12, dtype=np.float32).reshape(3, 4),
        np.arange(20.0)[::3],
        np.arange(24.0).reshape(4, 6).T,
        np.float64(0.5),
        np.array([], dtype=np.float64),
    ]
    for a in cases:
        want = np.asarray(a, dtype=np.float64)
        got = vesk.exp(a)
        assert isinstance(got, np.ndarray) and got.dtype == np.float64 and got.shape == want.shape
        assert np.array_equal(bits(got).ravel(), bits(vesk.exp(want.ravel())))


def test_out_in_place_and_overlapping():
    x = inputs(101, 5)
    want = bits(vesk.sin(x)).copy()
    a = x.copy()
    assert vesk.sin(a, out=a) is a
    assert np.array_equal(bits(a), want)
    # Overlap that is not exact: the module works on a copy of the argument.
    b = np.concatenate([x, [0.0]])
    vesk.sin(b[:-1], out=b[1:])
    assert np.array_equal(bits(b[1:]), want)
    with pytest.raises(TypeError):
        vesk.sin(x, out=np.empty(101, dtype=np.float32))
    with pytest.raises(TypeError):
        vesk.sin(x, out=np.empty(202)[::2])
    with pytest.raises(ValueError):
        vesk.sin(x, out=np.empty(100))


def test_power_and_mod_broadcast():
    x = np.array([[1.5], [2.0], [-3.0]])
    y = np.array([0.5, 2.0, -1.0, 3.0])
    got = vesk.power(x, y)
    assert got.shape == (3, 4)
    f = scalar("power")
    assert np.array_equal(bits(got), bits([[f(a, b) for b in y] for a in x[:, 0]]))
    g = scalar("mod")
    assert np.array_equal(bits(vesk.mod(x, 0.7)), bits([[g(a, 0.7)] for a in x[:, 0]]))


def test_sincos_out():
    x = inputs(50, 6)
    s, c = np.empty(50), np.empty(50)
    rs, rc = vesk.sincos(x, out=(s, c))
    assert rs is s and rc is c
    ws, wc = vesk.sincos(x)
    assert np.array_equal(bits(s), bits(ws)) and np.array_equal(bits(c), bits(wc))
    with pytest.raises(ValueError):
        vesk.sincos(x, out=(s, s))
