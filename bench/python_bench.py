"""The kwendel Python package against the modules Python users reach for.

Prints one row a figure: ours, the peer's, the peer's time over ours, and the
target. Run by scripts/bench.sh with KWENDEL_LIBRARY and PYTHONPATH set to the
release build; Debian's python3-crcmod gives the peer CRC (its C extension).
"""

from __future__ import annotations

import configparser
import os
import sys
import tempfile
import time
import timeit
from typing import Callable

import crcmod  # type: ignore[import]
import crcmod.predefined  # type: ignore[import]

import kwendel

KEYS = 10_000
MIB = 1 << 20


def per_call(fn: Callable[[], object], min_seconds: float = 0.2) -> float:
    """The best seconds per call over five runs, each of at least min_seconds."""
    timer = timeit.Timer(fn)
    number = 1
    while True:
        if timer.timeit(number) >= min_seconds / 5:
            break
        number *= 4
    runs = timer.repeat(repeat=5, number=max(1, int(number * 5 / 4)))
    return min(runs) / max(1, int(number * 5 / 4))


def shown(seconds: float) -> str:
    if seconds >= 1e-3:
        return f"{seconds * 1e3:9.3f} ms"
    if seconds >= 1e-6:
        return f"{seconds * 1e6:9.3f} us"
    return f"{seconds * 1e9:9.1f} ns"


def row(name: str, who: str, seconds: float, ratio: str = "", target: str = "") -> None:
    print(f"{name:30} {who:26} {shown(seconds):>13} {ratio:>11}  {target}")


def compare(name: str, ours: float, peer_name: str, peer: float, want: "float | None") -> None:
    ratio = peer / ours
    if want is None:
        verdict = "(reported)"
    else:
        verdict = f"target >= {want:g}x: " + ("met" if ratio >= want else "MISSED")
    row(name, "kwendel", ours)
    row(name, peer_name, peer, f"{ratio:.3f}x" if ratio < 10 else f"{ratio:.0f}x", verdict)


def main() -> None:
    print(f"{'python':30} {'who':26} {'time':>13} {'peer/ours':>11}  target")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "big.ini")
        with open(path, "w") as f:
            f.write("[Settings]\n")
            for i in range(KEYS):
                f.write(f"Key{i:05d}=value number {i}\n")
        wanted = f"Key{KEYS // 2:05d}"
        profile = kwendel.Profile(path)
        assert profile.get("Settings", wanted) == f"value number {KEYS // 2}"

        def configparser_reread() -> str:
            config = configparser.ConfigParser()
            config.read(path)
            return config["Settings"][wanted]

        # A file changed in the last two seconds: the library cannot trust its
        # stamp yet, so every read checks the file's bytes.
        written = time.monotonic()
        fresh = per_call(lambda: profile.get("Settings", wanted), 0.1)
        assert time.monotonic() - written < 2.0, "the fresh figure took too long to measure"
        assert configparser_reread() == profile.get("Settings", wanted)
        reread = per_call(configparser_reread)
        # Settled: a read checks the file's stamp, and the file is read again
        # only when it changed.
        time.sleep(max(0.0, 2.2 - (time.monotonic() - written)))
        settled = per_call(lambda: profile.get("Settings", wanted))
        compare("ini get/10,000 keys", settled, "configparser re-read", reread, 1000)
        compare("ini get/10,000 keys, changed", fresh, "configparser re-read", reread, None)

        loaded = configparser.ConfigParser()
        loaded.read(path)
        section = loaded["Settings"]
        compare("ini get/10,000 keys, held", settled, "loaded configparser", per_call(lambda: section[wanted]), None)
        plain = dict(section.items())
        lookup = per_call(lambda: plain[wanted.lower()])
        row("ini get/10,000 keys, held", "dict", lookup, f"{lookup / settled:.3f}x", "(reported)")

    data = os.urandom(MIB)
    peer_crc = crcmod.predefined.mkCrcFun("x-25")
    assert peer_crc(data) == kwendel.crc16_x25(data)
    extension = "C extension" if sys.modules["crcmod.crcmod"]._usingExtension else "pure Python (no extension!)"
    compare("crc16_x25/1 MiB", per_call(lambda: kwendel.crc16_x25(data)), f"crcmod, {extension}", per_call(lambda: peer_crc(data)), 10)

    assert kwendel.to_hex(data) == data.hex().upper()
    compare("hex text/1 MiB", per_call(lambda: kwendel.to_hex(data)), "bytes.hex()", per_call(lambda: data.hex()), 1)

    nine = b"123456789"
    small = per_call(lambda: kwendel.crc16_x25(nine), 0.5)
    verdict = "target <= 1.5 us: " + ("met" if small <= 1.5e-6 else "MISSED")
    row("call/crc16_x25 of 9 bytes", "kwendel", small, "", verdict)
    row("call/crc16_x25 of 9 bytes", "crcmod, " + extension, per_call(lambda: peer_crc(nine), 0.5), "", "(reported)")


if __name__ == "__main__":
    main()
