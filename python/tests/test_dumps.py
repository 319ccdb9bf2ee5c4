"""Hex dump lines, C array text and the byte scramblers with a key."""

from __future__ import annotations

import os
import re

import pytest

import kwendel


def test_hex_dump_lines() -> None:
    data = bytes([1, 2, 3, 4, 5])
    assert kwendel.hex_dump(data) == "0x01 02 03 04 05"
    assert kwendel.hex_dump(data, sep="", group=2) == "0x0102   0304   05"
    assert kwendel.hex_dump(data, prefix="rx: ", sep=",", group=4, suffix=" end") == "rx: 0x01,02,03,04   ,05 end"
    assert kwendel.hex_dump(b"") == "0x"
    big = os.urandom(10_000)  # the buffer is sized from the same counts the library writes
    assert kwendel.hex_dump(big, sep=":", group=16).replace("   ", "") == "0x" + big.hex(":").upper()


def test_c_array_text() -> None:
    data = bytes(range(18))
    text = kwendel.c_array(data)
    assert text.startswith("{\\\r\n0x00, 0x01,") and text.endswith("0x10, 0x11, };")
    assert text.count("\\\r\n") == 2
    assert [int(v, 16) for v in re.findall(r"0x([0-9A-F]{2})", text)] == list(data)
    assert kwendel.c_array(b"") == "{};"
    largest = os.urandom(kwendel.MAX_C_ARRAY)
    assert len(re.findall(r"0x[0-9A-F]{2}", kwendel.c_array(largest))) == kwendel.MAX_C_ARRAY
    with pytest.raises(ValueError, match="at most"):
        kwendel.c_array(bytes(kwendel.MAX_C_ARRAY + 1))


def test_scramblers_with_a_key() -> None:
    data = os.urandom(1000)
    assert kwendel.xor_bytes(data, 0x5A) == bytes(b ^ 0x5A for b in data)
    assert kwendel.xor_bytes(kwendel.xor_bytes(data, 7), 7) == data
    for key in (0, 1, 0x80, 255):
        hidden = kwendel.scramble(data, key)
        assert kwendel.unscramble(hidden, key) == data
    with pytest.raises(ValueError):
        kwendel.scramble(data, 256)
