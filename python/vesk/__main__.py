"""python3 -m vesk selftest: see vesk.selftest."""

import sys

if sys.argv[1:2] == ["selftest"]:
    from .selftest import main

    sys.exit(main(sys.argv[2:]))
print("usage: python3 -m vesk selftest", file=sys.stderr)
sys.exit(2)
