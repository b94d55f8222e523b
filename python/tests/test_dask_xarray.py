"""The ufuncs through __array_ufunc__: dask arrays stay lazy (in this
process and on a cluster of worker processes), xarray keeps coordinates."""

import os
import subprocess
import sys

import numpy as np
import pytest

import vesk
from reference import assert_bits, inputs, want

da = pytest.importorskip("dask.array")
xr = pytest.importorskip("xarray")


def test_dask_arrays_stay_lazy_and_compute_the_same_bits():
    x = inputs(10_000, 9)
    d = da.from_array(x, chunks=1_500)
    for r, name, args in ((vesk.sin(d), "sin", (x,)), (vesk.mod(d, d[::-1]), "mod", (x, x[::-1])),
                          (vesk.power(d, 0.5), "power", (x, 0.5))):
        assert isinstance(r, da.Array)
        assert_bits(r.compute(scheduler="threads"), want(name, *args), name)
    # Dask takes two-result ufuncs of its own namespace only: sincos goes
    # through apply_gufunc.
    with pytest.raises(TypeError):
        vesk.sincos(d)
    s, c = da.apply_gufunc(vesk.sincos, "()->(),()", d)
    assert isinstance(s, da.Array) and isinstance(c, da.Array)
    ws, wc = want("sincos", x)
    assert_bits(c.compute(), wc, "cosine")
    assert_bits(s.compute(), ws, "sine")


def test_xarray_keeps_coordinates_and_attributes():
    x = inputs(60, 10).reshape(6, 10)
    a = xr.DataArray(x, dims=("t", "k"), coords={"t": np.arange(6) * 0.5, "k": list("abcdefghij")}, name="v")
    for r, name, args in ((vesk.atan(a), "atan", (x,)), (vesk.power(a, a.isel(t=0)), "power", (x, x[0]))):
        assert isinstance(r, xr.DataArray) and r.dims == ("t", "k")
        assert r.coords["t"].equals(a.coords["t"]) and r.coords["k"].equals(a.coords["k"])
        assert_bits(r.values, want(name, *args), name)
    ds = xr.Dataset({"v": a})
    assert_bits(vesk.exp(ds)["v"].values, want("exp", x), "dataset")


def test_distributed_cluster_of_worker_processes_gives_the_same_bits(tmp_path):
    distributed = pytest.importorskip("distributed")
    n = 10_000_000
    rng = np.random.default_rng(11)
    x = rng.uniform(-1e5, 1e5, n)
    y = rng.uniform(0.5, 40.0, n)
    single_sin, single_mod = vesk.sin(x), vesk.mod(x, y)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True, host="127.0.0.1",
                                  dashboard_address=None, silence_logs=40) as cluster, \
            distributed.Client(cluster, timeout="30s") as client:
        # The workers are other processes, at this process's level.
        pids = client.run(os.getpid)
        assert len(pids) == 2 and os.getpid() not in pids.values()
        assert set(client.run(vesk.level).values()) == {vesk.level()}
        dx, dy = da.from_array(x, chunks=n // 8), da.from_array(y, chunks=n // 8)
        s, m = vesk.sin(dx), vesk.mod(dx, dy)
        assert isinstance(s, da.Array) and isinstance(m, da.Array)
        futures = client.compute([s, m])
        distributed.wait(futures, timeout=60)
        got_sin, got_mod = client.gather(futures)
    assert_bits(got_sin, single_sin, "sin on the cluster")
    assert_bits(got_mod, single_mod, "mod on the cluster")
    # And the scalar export's bits on every element: the array library's
    # scalar level (each element through the scalar export) in a process of
    # its own, itself checked against the export through ctypes on a sample.
    np.save(tmp_path / "x.npy", x)
    np.save(tmp_path / "y.npy", y)
    child = subprocess.run([sys.executable, "-c", SCALAR_LEVEL_CHILD, str(tmp_path)],
                           env=dict(os.environ, VESK_ARRAY_LEVEL="scalar"), capture_output=True, text=True)
    assert child.returncode == 0 and child.stdout == "scalar\n", child.stdout + child.stderr
    scalar_sin, scalar_mod = np.load(tmp_path / "sin.npy"), np.load(tmp_path / "mod.npy")
    sample = np.random.default_rng(12).choice(n, 4000, replace=False)
    assert_bits(scalar_sin[sample], want("sin", x[sample]), "sin at the scalar level")
    assert_bits(scalar_mod[sample], want("mod", x[sample], y[sample]), "mod at the scalar level")
    assert_bits(got_sin, scalar_sin, "sin on the cluster against the scalar level")
    assert_bits(got_mod, scalar_mod, "mod on the cluster against the scalar level")


# The child of the test above: sin(x) and mod(x, y) of DIR's x.npy and y.npy
# at the level VESK_ARRAY_LEVEL names, into DIR; prints the level it ran.
SCALAR_LEVEL_CHILD = """
import sys, pathlib, numpy as np, vesk
d = pathlib.Path(sys.argv[1])
x, y = np.load(d / "x.npy"), np.load(d / "y.npy")
np.save(d / "sin.npy", vesk.sin(x))
np.save(d / "mod.npy", vesk.mod(x, y))
print(vesk.level())
"""
