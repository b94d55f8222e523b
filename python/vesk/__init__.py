"""vesk: the bit-exact vesk functions over numpy arrays.

Each function applies the matching function of libvesk-array.so.1 to every
element: the result is bit for bit what the scalar C function (vesk_scalar_Exp
for vesk.exp, ...) gives for that element.

    >>> import numpy, vesk
    >>> vesk.exp(numpy.array([0.0, 1.0]))
    array([1.        , 2.71828183])

Arguments may be any array-like: they are converted to contiguous float64
(a copy only when they are not already).  ``out``, when given, must be a
contiguous float64 array of the argument's shape; it may be the argument
itself.  The two-argument functions (power, mod) broadcast their arguments.

The library is found from the environment variable VESK_ARRAY_LIBRARY (a
path), else beside an installed module, else by the dynamic linker's search
for libvesk-array.so.1.
"""

import ctypes
import os

import numpy as np

__all__ = ["exp", "log", "sqrt", "sin", "cos", "atan", "abs", "floor", "power", "mod", "sincos"]

_NAME = "libvesk-array.so.1"


def _load():
    path = os.environ.get("VESK_ARRAY_LIBRARY")
    if not path:
        try:
            from . import _location
        except ImportError:
            _location = None
        if _location is not None:
            here = os.path.dirname(os.path.abspath(__file__))
            candidate = os.path.normpath(os.path.join(here, _location.LIBRARY_DIR, _NAME))
            if os.path.exists(candidate):
                path = candidate
    return ctypes.CDLL(path or _NAME)


_lib = _load()
_P = ctypes.POINTER(ctypes.c_double)


def _declare(name, arrays):
    fn = getattr(_lib, "vesk_array_" + name)
    fn.argtypes = [_P] * arrays + [ctypes.c_size_t]
    fn.restype = None
    return fn


def _ptr(a):
    return a.ctypes.data_as(_P)


def _input(a):
    return np.asarray(a, dtype=np.float64, order="C")


def _output(out, shape, name):
    if out is None:
        return np.empty(shape, dtype=np.float64)
    if not isinstance(out, np.ndarray) or out.dtype != np.float64 or not out.flags.c_contiguous:
        raise TypeError(f"{name}: out must be a C-contiguous float64 numpy array")
    if not out.flags.writeable:
        raise ValueError(f"{name}: out is read-only")
    if out.shape != tuple(shape):
        raise ValueError(f"{name}: out has shape {out.shape}, the result {tuple(shape)}")
    return out


def _overlap_is_exact(a, out):
    # The library allows a result that is an input, or one that does not
    # overlap it; partial overlap would give other results.
    if not np.shares_memory(a, out):
        return True
    return a.ctypes.data == out.ctypes.data and a.shape == out.shape


def _unary(name):
    fn = _declare(name, 2)

    def f(x, out=None):
        a = _input(x)
        r = _output(out, a.shape, name.lower())
        if not _overlap_is_exact(a, r):
            a = a.copy()
        fn(_ptr(a), _ptr(r), a.size)
        return r

    f.__name__ = name.lower()
    f.__doc__ = f"vesk_scalar_{name} of every element of x, as a float64 array (into out when given)."
    return f


def _binary(name, pyname):
    fn = _declare(name, 3)

    def f(x, y, out=None):
        a, b = np.broadcast_arrays(_input(x), _input(y))
        a = np.asarray(a, order="C")
        b = np.asarray(b, order="C")
        r = _output(out, a.shape, pyname)
        if not _overlap_is_exact(a, r):
            a = a.copy()
        if not _overlap_is_exact(b, r):
            b = b.copy()
        fn(_ptr(a), _ptr(b), _ptr(r), a.size)
        return r

    f.__name__ = pyname
    f.__doc__ = f"vesk_scalar_{name}(x, y) element by element, x and y broadcast (into out when given)."
    return f


exp = _unary("Exp")
log = _unary("Log")
sqrt = _unary("Sqrt")
sin = _unary("Sin")
cos = _unary("Cos")
atan = _unary("Atan")
abs = _unary("Abs")  # noqa: A001 (the library's name)
floor = _unary("Floor")
power = _binary("Power", "power")
mod = _binary("Mod", "mod")

_sincos = _declare("SinCos", 3)


def sincos(x, out=None):
    """(sine, cosine) of every element of x from one reduction, bit for bit
    vesk_scalar_SinCos; out, when given, is a pair of arrays for them."""
    a = _input(x)
    if out is None:
        s, c = np.empty(a.shape), np.empty(a.shape)
    else:
        s, c = (_output(o, a.shape, "sincos") for o in out)
        if np.shares_memory(s, c):
            raise ValueError("sincos: the sine and cosine arrays overlap")
    if not (_overlap_is_exact(a, s) and _overlap_is_exact(a, c)):
        a = a.copy()
    _sincos(_ptr(a), _ptr(s), _ptr(c), a.size)
    return s, c
