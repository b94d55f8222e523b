"""The ufuncs against the C scalar exports of libvesk.so.1, bit for bit, at
the level VESK_ARRAY_LEVEL names (ctest runs this file at each level)."""

import ctypes
import ctypes.util
import os
import pickle
import platform
import subprocess
import sys
import threading

import numpy as np
import pytest

import vesk
from reference import BINARY, UNARY, as_double, assert_bits, bits, inputs, scalar, want

ALL = UNARY + BINARY + ["sincos"]


def call(name, *args, **kw):
    return getattr(vesk, name)(*args, **kw)


def test_each_function_is_a_float64_ufunc():
    for name in ALL:
        f = getattr(vesk, name)
        assert isinstance(f, np.ufunc) and f.__name__ == name
        assert (f.nin, f.nout) == ((2, 1) if name in BINARY else (1, 2) if name == "sincos" else (1, 1))
        assert f.types == ["dd->d" if name in BINARY else "d->dd" if name == "sincos" else "d->d"]
        assert f.identity is None


def test_level_is_the_requested_one_where_the_processor_has_it():
    requested = os.environ.get("VESK_ARRAY_LEVEL", "").strip().lower()
    level = vesk.level()
    x86 = platform.machine() == "x86_64"
    two = "sse2" if x86 else "asimd"
    assert level in (("scalar", "sse2", "avx2") if x86 else ("scalar", "asimd"))
    flags = open("/proc/cpuinfo").read() if os.path.exists("/proc/cpuinfo") else ""
    best = "avx2" if x86 and " avx2" in flags else two
    assert level == (requested if requested in ("scalar", two) else best)


@pytest.mark.parametrize("name", ALL)
def test_every_element_is_the_scalar_export(name):
    args = [inputs(3001, 1)] + ([inputs(3001, 2)] if name in BINARY else [])
    got = call(name, *args)
    if name == "sincos":
        for g, w in zip(got, want(name, *args)):
            assert_bits(g, w, name)
    else:
        assert_bits(got, want(name, *args), name)


def test_signalling_nan_and_payloads_pass_through_unchanged():
    x = np.array([as_double(0x7FF4000000000123), as_double(0xFFF0000000000001)])
    assert np.array_equal(bits(vesk.abs(x)), [0x7FF4000000000123, 0x7FF0000000000001])
    assert np.array_equal(bits(vesk.floor(x)), [0x7FF4000000000123, 0xFFF0000000000001])
    assert np.array_equal(bits(vesk.sqrt([-1.0, -0.0])), [0xFFF8000000000000, 0x0000000000000000])


# Real and integer dtypes are cast to float64 (numpy's safe casting), and
# every result is float64: np.exp keeps float16 and float32, vesk does not.
CAST = [np.array([0, 1, -7, 2**53 + 1, -(2**62)], dtype=np.int64), np.array([0, 255, 3], dtype=np.uint8),
        np.array([2**64 - 1, 2**53 + 1], dtype=np.uint64), np.array([-3, 100], dtype=np.int32),
        np.array([True, False]), np.array([0.1, -2.5, 65504.0, np.inf], dtype=np.float16),
        np.array([0.1, 1e38, -1e-45, np.nan], dtype=np.float32), [1, 2.5, True], 3, True]


@pytest.mark.parametrize("a", CAST, ids=lambda a: type(a).__name__ + "-" + str(np.asarray(a).dtype))
def test_real_and_integer_dtypes_give_float64_of_the_cast_value(a):
    x = np.asarray(a).astype(np.float64)
    for name in ("exp", "sin", "floor"):
        assert_bits(call(name, a), want(name, x), f"{name} {np.asarray(a).dtype}")
    assert_bits(vesk.power(a, a), want("power", x, x), "power")
    assert_bits(vesk.sincos(a)[1], want("sincos", x)[1], "sincos")


REFUSED = [np.array([1 + 2j]), np.array([1.0], dtype=np.complex64), np.array([1, None], dtype=object),
           np.array([1.0], dtype=object), np.array(["1.0"]), np.array([b"1"]),
           np.array(["2020-01-01"], dtype="datetime64[D]"), np.array([1], dtype="timedelta64[s]"),
           None, 2**70, 1j, "1.0"]


@pytest.mark.parametrize("a", REFUSED, ids=repr)
def test_complex_object_string_and_time_arguments_raise_type_error(a):
    for name in ALL:
        with pytest.raises(TypeError):
            call(name, *([a, 1.0] if name in BINARY else [a]))
    with pytest.raises(TypeError):
        vesk.power(2.0, a)


def test_strided_and_broadcast_operands_are_element_for_element():
    base = inputs(4 * 1000 + 3, 3)
    m = base[: 60 * 50].reshape(60, 50)
    views = [base[::2], base[::-1], base[5::-3], base[::7], np.asfortranarray(m), m.T, m[::3, 1::2], m[::-2, ::-5],
             np.broadcast_to(base[7], (1000,)), np.broadcast_to(base[:50], (60, 50))]
    for v in views:
        for name in ("exp", "sin", "atan"):
            assert_bits(call(name, v), want(name, v), f"{name} {v.shape} {v.strides}")
        assert_bits(vesk.power(v, 1.5), want("power", v, 1.5), f"power {v.strides}")
        assert_bits(vesk.mod(v[::-1], v), want("mod", v[::-1], v), f"mod {v.strides}")
        s, c = vesk.sincos(v)
        ws, wc = want("sincos", v)
        assert_bits(s, ws, "sine")
        assert_bits(c, wc, "cosine")


def test_out_strided_cast_in_place_and_overlapping():
    x = inputs(1001, 4)
    expected = want("sin", x)
    # Strided results, several blocks of the loop's buffers.
    out = np.full(3003, 7.0)
    assert vesk.sin(x, out=out[::3]) is not None
    assert_bits(out[::3], expected, "strided out")
    assert np.all(out[1::3] == 7.0) and np.all(out[2::3] == 7.0)
    rev = np.empty(1001)
    vesk.sin(x, out=rev[::-1])
    assert_bits(rev[::-1], expected, "reversed out")
    # In place, and overlapping (numpy works on a copy).
    a = x.copy()
    assert vesk.sin(a, out=a) is a
    assert_bits(a, expected, "in place")
    b = np.concatenate([x, [0.0]])
    vesk.sin(b[:-1], out=b[1:])
    assert_bits(b[1:], expected, "overlapping")
    # Other dtypes of out follow numpy's casting, same_kind by default: a
    # float32 out takes the float64 result rounded, an integer one is refused.
    f32 = np.empty(1001, dtype=np.float32)
    vesk.sin(x, out=f32)
    assert np.array_equal(f32.view(np.uint32), expected.astype(np.float32).view(np.uint32))
    c128 = vesk.sin(x, out=np.empty(1001, dtype=np.complex128))
    assert_bits(c128.real, expected, "complex out")
    for bad in (np.empty(1001, dtype=np.int64), np.empty(1001, dtype=np.bool_)):
        with pytest.raises(TypeError):
            vesk.sin(x, out=bad)
        with pytest.raises(TypeError):
            np.sin(x, out=bad)
    with pytest.raises(ValueError):
        vesk.sin(x, out=np.empty(1000))


def test_where_leaves_the_other_elements():
    x = inputs(700, 5)
    mask = np.random.default_rng(5).random(700) < 0.5
    out = np.full(700, -5.0)
    vesk.exp(x, out=out, where=mask)
    assert_bits(out[mask], want("exp", x[mask]), "where")
    assert np.all(out[~mask] == -5.0)
    s, c = np.zeros(700), np.ones(700)
    vesk.sincos(x, out=(s, c), where=~mask)
    ws, wc = want("sincos", x[~mask])
    assert_bits(s[~mask], ws, "sine where")
    assert_bits(c[~mask], wc, "cosine where")
    assert np.all(s[mask] == 0.0) and np.all(c[mask] == 1.0)


def test_binary_broadcasting():
    x = np.array([[1.5], [2.0], [-3.0]])
    y = np.array([0.5, 2.0, -1.0, 3.0])
    assert_bits(vesk.power(x, y), want("power", x, y), "power")
    assert_bits(vesk.mod(x, 0.7), want("mod", x, 0.7), "mod")
    assert_bits(vesk.mod(11.5, y), want("mod", 11.5, y), "mod scalar first")
    with pytest.raises(ValueError):
        vesk.power(np.ones(3), np.ones(4))


def test_scalar_arguments_give_numpy_float64_scalars():
    for a in (1.25, np.float64(1.25), np.float32(1.25), np.array(1.25), 3):
        r = vesk.exp(a)
        assert type(r) is np.float64 and bits(r) == bits(want("exp", float(a)))
    s, c = vesk.sincos(0.5)
    assert type(s) is np.float64 and type(c) is np.float64
    assert (bits(s), bits(c)) == tuple(bits(w) for w in want("sincos", 0.5))
    assert type(vesk.power(2.0, 0.5)) is np.float64
    assert vesk.exp(np.array([])).shape == (0,)


def test_sincos_out_pair():
    x = inputs(600, 6)
    s, c = np.empty(600), np.empty(1200)[::2]
    rs, rc = vesk.sincos(x, out=(s, c))
    assert rs is s and rc is c
    ws, wc = want("sincos", x)
    assert_bits(s, ws, "sine")
    assert_bits(c, wc, "cosine")


def test_reduce_accumulate_outer_at_are_sequential_like_numpy():
    p, m = scalar("power"), scalar("mod")
    x = np.array([1.5, 2.0, 0.75, 3.0, 1.125, 0.5, 2.5])
    for f, g in ((vesk.power, p), (vesk.mod, m)):
        acc = _chain(g, x)
        assert_bits(f.accumulate(x), np.array(acc), f"{f.__name__}.accumulate")
        assert_bits(f.accumulate(x[::-2]), np.array(_chain(g, x[::-2])), "accumulate strided")
        assert bits(f.reduce(x)) == bits(acc[-1])
        grid = np.arange(1.0, 13.0).reshape(3, 4) / 3
        assert_bits(f.reduce(grid, axis=0), np.array([_chain(g, col)[-1] for col in grid.T]), "reduce axis 0")
        assert_bits(f.reduce(grid, axis=1), np.array([_chain(g, row)[-1] for row in grid]), "reduce axis 1")
        assert_bits(f.reduce(np.asfortranarray(grid), axis=1), np.array([_chain(g, row)[-1] for row in grid]), "F")
        assert_bits(f.outer(x, x[:3]), want(f.__name__, x[:, None], x[None, :3]), "outer")
        with pytest.raises(ValueError):
            f.reduce(np.array([]))
    a = np.array([2.0, 3.0, 4.0])
    vesk.power.at(a, [0, 0, 2], 2.0)
    assert_bits(a, np.array([p(p(2.0, 2.0), 2.0), 3.0, p(4.0, 2.0)]), "power.at")


def _chain(g, values):
    acc = [values[0]]
    for v in values[1:]:
        acc.append(g(acc[-1], v))
    return acc


def test_status_flags_do_not_reach_numpy_error_handling():
    # log(0), sqrt(-1), exp(1000) and 0 mod 0 raise the processor's flags;
    # the results are the scalar exports' at every level, without warnings.
    x = np.array([0.0, -1.0, 1000.0, -1000.0, np.inf, 5e-324])
    with np.errstate(all="raise"):
        for name in UNARY:
            assert_bits(call(name, x), want(name, x), name)
        assert_bits(vesk.mod(x, 0.0), want("mod", x, 0.0), "mod")
        assert_bits(vesk.power(x, -x), want("power", x, -x), "power")


# fesetround's directions (fenv.h) on the two architectures.
_ROUNDING = {"x86_64": {"nearest": 0x000, "downward": 0x400, "upward": 0x800, "toward zero": 0xC00},
             "aarch64": {"nearest": 0x000000, "upward": 0x400000, "downward": 0x800000, "toward zero": 0xC00000}}


def _rounding_seen():
    """1 + 2^-60 and 1 - 2^-60 as numpy rounds them: the direction this
    thread's arithmetic rounds in (on x86-64 MXCSR's, which fegetround does
    not read)."""
    one = np.array([1.0])
    return int(bits(np.add(one, 2.0**-60))[0]), int(bits(np.subtract(one, 2.0**-60))[0])


@pytest.mark.skipif(platform.machine() not in _ROUNDING, reason="fenv.h's rounding directions not known here")
def test_the_callers_rounding_direction_changes_no_bit_and_is_kept():
    # Every kind of run the loop has: one array call (contiguous), blocks
    # through the buffers (strided, reversed, broadcast, sine and cosine
    # strided), element after element (accumulate).
    libm = ctypes.CDLL(ctypes.util.find_library("m"))
    direction = _ROUNDING[platform.machine()]
    x, positive = inputs(1001, 9), np.linspace(0.6, 1.4, 40)  # the inputs, made in the default state
    runs = {"exp": lambda: vesk.exp(x), "exp strided": lambda: vesk.exp(x[::2]),
            "power reversed, out strided": lambda: vesk.power(x[::-1], 1.5, out=np.empty(2002)[::2]),
            "mod broadcast": lambda: vesk.mod(x[::3], np.broadcast_to(0.7, (334,))),
            "sincos strided": lambda: np.concatenate(vesk.sincos(x[::-3])),
            "power.accumulate": lambda: vesk.power.accumulate(positive)}
    expected = {name: run() for name, run in runs.items()}
    nearest = _rounding_seen()
    for name in ("upward", "downward", "toward zero"):
        assert libm.fesetround(direction[name]) == 0
        try:
            caller = _rounding_seen()
            got = {run_name: (run(), _rounding_seen()) for run_name, run in runs.items()}
        finally:
            libm.fesetround(direction["nearest"])
        assert caller != nearest, name
        for run_name, (result, after) in got.items():
            assert_bits(result, expected[run_name], f"{run_name}, rounding {name}")
            assert after == caller, f"{run_name}: the caller's rounding {name} not kept"


def test_pickle_by_name():
    for name in ALL:
        f = getattr(vesk, name)
        assert pickle.loads(pickle.dumps(f)) is f
        assert pickle.loads(pickle.dumps(f, protocol=0)) is f
    # numpy's own ufuncs as numpy pickles them.
    assert pickle.loads(pickle.dumps(np.exp)) is np.exp
    assert pickle.loads(pickle.dumps([np.sin, vesk.sin])) == [np.sin, vesk.sin]
    cloudpickle = pytest.importorskip("cloudpickle")
    assert cloudpickle.loads(cloudpickle.dumps(vesk.mod)) is vesk.mod
    # The name is vesk's, not that of a module loaded before it that holds
    # the ufunc under the same name (pickle's search by name would take it).
    code = ("import sys, types, pickle; early = sys.modules['early'] = types.ModuleType('early'); import vesk; "
            "early.sin = vesk.sin; data = pickle.dumps(vesk.sin); del sys.modules['early']; "
            "assert pickle.loads(data) is vesk.sin, data")
    subprocess.run([sys.executable, "-c", code], check=True)


def test_threads_run_without_the_gil_and_agree():
    # The loop runs without the GIL: while one thread's call fills a long
    # result, another thread sees it part written (a few tries, for a busy
    # machine that might not schedule this thread during one call).
    x = np.linspace(-1e6, 1e6, 4_000_000)
    seen_partial = False
    for _ in range(5):
        out = np.full(x.size, np.nan)
        done = threading.Event()

        def long_call():
            vesk.sin(x, out=out)
            done.set()

        t = threading.Thread(target=long_call)
        t.start()
        while not done.is_set():
            if not np.isnan(out[0]) and np.isnan(out[-1]):
                seen_partial = True
        t.join()
        if seen_partial:
            break
    assert seen_partial, "no other thread ran during the calls"
    # Several threads, each on its own views, all the same bits.
    y = inputs(200_003, 7)
    expected = {name: want(name, y[:2000]) for name in ("exp", "cos")}
    results = {}

    def work(k):
        results[k] = [vesk.exp(y[k % 3 :: 1]), vesk.cos(y[::1])]

    threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    single = {0: vesk.exp(y), 1: vesk.exp(y[1:]), 2: vesk.exp(y[2:])}
    for k, (e, c) in results.items():
        assert_bits(e, single[k % 3], f"thread {k}")
        assert_bits(c, vesk.cos(y), f"thread {k}")
    assert_bits(single[0][:2000], expected["exp"], "exp")
    assert_bits(vesk.cos(y)[:2000], expected["cos"], "cos")


def test_masked_arrays_keep_their_mask():
    x = inputs(300, 8)
    mask = np.arange(300) % 3 == 0
    ma = np.ma.masked_array(x, mask=mask)
    for r in (vesk.sin(ma), vesk.power(ma, 0.5)):
        assert isinstance(r, np.ma.MaskedArray)
        assert np.array_equal(np.ma.getmaskarray(r), mask)
    assert_bits(vesk.sin(ma).data[~mask], want("sin", x[~mask]), "masked sin")
    assert_bits(vesk.power(ma, 0.5).data[~mask], want("power", x[~mask], 0.5), "masked power")
    s, c = vesk.sincos(ma)
    assert isinstance(s, np.ma.MaskedArray) and np.array_equal(np.ma.getmaskarray(c), mask)
