"""vesk: the bit-exact vesk functions as numpy ufuncs.

Each function is a numpy ufunc over libvesk-array.so.1: every element of the
result is bit for bit what the scalar C function (vesk_scalar_Exp for
vesk.exp, ...) gives for that element.

    >>> import numpy, vesk
    >>> vesk.exp(numpy.array([0.0, 1.0]))
    array([1.        , 2.71828183])

The ufuncs have one loop, on float64.  Integers, bool, float16 and float32
are cast to float64 by numpy's rules and every result is a float64 (the
binary64 function of the cast value); complex, object, string and datetime
arguments raise TypeError.  Everything numpy gives a ufunc works: out=
(any dtype numpy's casting allows), where=, broadcasting, any strides, 0-d
arguments (a numpy float64 scalar back), sincos's pair of results, the
binary ufuncs' reduce, accumulate, outer and at, __array_ufunc__ (dask
arrays, xarray, masked arrays).  The loops run without the GIL and leave the
divide-by-zero, overflow, underflow and invalid flags as they found them: no
floating-point warnings, whatever np.errstate says (the flags the lanes and
the scalar code raise differ; the bits do not).

level() names the form the array library runs ("scalar", "sse2" or "avx2"
on x86-64, "scalar" or "asimd" on aarch64):
the environment variable VESK_ARRAY_LEVEL at the library's first call, else
the best the processor has.  Every form gives the same bits.

The extension links libvesk-array.so.1 through its RUNPATH (the library it
was built against); LD_LIBRARY_PATH, when set, comes first.
"""

import copyreg

import numpy as np

from ._vesk import abs, atan, cos, exp, floor, level, log, mod, power, sin, sincos, sqrt  # noqa: A004

__all__ = ["exp", "log", "sqrt", "sin", "cos", "atan", "abs", "floor", "power", "mod", "sincos", "level"]

_UFUNCS = {f.__name__: f for f in (exp, log, sqrt, sin, cos, atan, abs, floor, power, mod, sincos)}


def _ufunc(name):
    """The ufunc of that name: what a pickled vesk ufunc loads as."""
    return _UFUNCS[name]


# numpy pickles a ufunc by its __name__ alone, which pickle then looks up in
# whichever loaded module holds an object of that name; vesk's ufuncs pickle
# as vesk._ufunc(name) instead, and every other ufunc as numpy has it.
_numpy_reduce = copyreg.dispatch_table.get(np.ufunc)


def _reduce(f):
    if _UFUNCS.get(f.__name__) is f:
        return _ufunc, (f.__name__,)
    if _numpy_reduce is None:
        return f.__name__
    return _numpy_reduce(f)


copyreg.pickle(np.ufunc, _reduce)
