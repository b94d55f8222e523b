"""vesk from Python through ctypes, with nothing but the installed library.

    python3 example.py            loads "libvesk.so.1" from the library path
    python3 example.py LIBRARY    loads that file

Checks results by bit pattern (vesk's results are fixed bit for bit) and
calls the host bridge, which outside the host application reaches the
stand-in host that libvesk.so.1 finds through its own RUNPATH.  Exits 0 when
every result matches.
"""
import ctypes
import struct
import sys


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def main():
    vesk = ctypes.CDLL(sys.argv[1] if len(sys.argv) > 1 else "libvesk.so.1")
    d = ctypes.c_double
    for name in ("Exp", "Log", "Sqrt", "Sin", "Cos", "Atan", "Abs", "Floor"):
        f = getattr(vesk, "vesk_scalar_" + name)
        f.restype, f.argtypes = d, [d]
    for name in ("Power", "Mod"):
        f = getattr(vesk, "vesk_scalar_" + name)
        f.restype, f.argtypes = d, [d, d]
    vesk.vesk_scalar_getPi.restype, vesk.vesk_scalar_getPi.argtypes = d, []
    vesk.vesk_scalar_SinCos.restype = None
    vesk.vesk_scalar_SinCos.argtypes = [d, ctypes.POINTER(d), ctypes.POINTER(d)]
    vesk.vokTalvoErrMsg.restype = ctypes.c_int32
    vesk.vokTalvoErrMsg.argtypes = [ctypes.c_char_p, ctypes.c_int32]

    s, c = d(), d()
    vesk.vesk_scalar_SinCos(1.0, ctypes.byref(s), ctypes.byref(c))
    cases = [
        ("getPi()", vesk.vesk_scalar_getPi(), 0x400921FB54442D18),
        ("Exp(1)", vesk.vesk_scalar_Exp(1.0), 0x4005BF0A8B14576A),
        ("Log(2)", vesk.vesk_scalar_Log(2.0), 0x3FE62E42FEFA39EF),
        ("Sqrt(-1)", vesk.vesk_scalar_Sqrt(-1.0), 0xFFF8000000000000),
        ("Sin(1e22)", vesk.vesk_scalar_Sin(1e22), 0xBFEB453AB76BF397),
        ("Cos(inf)", vesk.vesk_scalar_Cos(float("inf")), 0x7FF8000000000000),
        ("Atan(1)", vesk.vesk_scalar_Atan(1.0), 0x3FE921FB54442D18),
        ("Floor(-0.5)", vesk.vesk_scalar_Floor(-0.5), 0xBFF0000000000000),
        ("Power(10, -3)", vesk.vesk_scalar_Power(10.0, -3.0), 0x3F50624DD2F1A9FC),
        ("Mod(-1, 3)", vesk.vesk_scalar_Mod(-1.0, 3.0), 0x4000000000000000),
        ("SinCos(1) sine", s.value, 0x3FEAED548F090CEE),
        ("SinCos(1) cosine", c.value, 0x3FE14A280FB5068C),
    ]
    failures = 0
    for what, got, expected in cases:
        ok = bits(got) == expected
        print(f"{what:<22} 0x{bits(got):016X} {'ok' if ok else 'MISMATCH'}")
        if not ok:
            print(f"{'':<22} 0x{expected:016X} expected")
            failures += 1
    # Kind 2 makes the host's message object and raises nothing; the result is
    # that of the host's "message" call (0 from the stand-in).
    status = vesk.vokTalvoErrMsg(b"vesk-example:note", 2)
    print(f"{'vokTalvoErrMsg(.., 2)':<22} {status} {'ok' if status == 0 else 'MISMATCH'}")
    failures += status != 0
    if failures:
        print(f"{failures} result(s) differ")
        return 1
    print("all results match")
    return 0


if __name__ == "__main__":
    sys.exit(main())
