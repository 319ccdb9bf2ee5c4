"""Checksums, hex text, BCD, grouped decimal text, the digit code and trimming."""

from __future__ import annotations

import random

import crcmod.predefined  # type: ignore[import]
import pytest

import kwendel

RNG = random.Random(2020)


def test_crc16_x25_agrees_with_crcmod_on_random_data() -> None:
    peer = crcmod.predefined.mkCrcFun("x-25")
    assert kwendel.crc16_x25(b"123456789") == 0x906E
    assert kwendel.crc16_x25(b"") == 0
    for size in [1, 2, 3, 15, 16, 17, 255, 4096, 100_003]:
        data = RNG.randbytes(size)
        assert kwendel.crc16_x25(data) == peer(data), size
    data = RNG.randbytes(1000)
    assert kwendel.crc16_x25(bytearray(data)) == kwendel.crc16_x25(memoryview(data)) == peer(data)
    with pytest.raises(TypeError):
        kwendel.crc16_x25("123456789")  # type: ignore[arg-type]


@pytest.mark.parametrize("size", [0, 1, 255, 256, 32767, 32768, 100_000])
def test_checksums(size: int) -> None:
    data = RNG.randbytes(size)
    assert kwendel.checksum(data) == sum(data) % 256
    assert kwendel.checksum_complement(data) == 0xFF - sum(data) % 256


@pytest.mark.parametrize("size", [0, 1, 16, 17, 32767, 32768, 100_001, 4_200_000])
def test_hex_text_agrees_with_bytes_hex(size: int) -> None:
    data = RNG.randbytes(size)
    text = kwendel.to_hex(data)
    assert text == data.hex().upper()
    assert kwendel.from_hex(text) == data
    assert kwendel.from_hex(text.lower()) == data


@pytest.mark.parametrize("text", ["1", "ABC", "0x12", "+1", " 1", "1G", "12 34", "é1"])
def test_from_hex_refuses_what_is_not_hex(text: str) -> None:
    with pytest.raises(ValueError):
        kwendel.from_hex(text)


def test_bcd() -> None:
    numbers = bytes(range(100))
    packed = kwendel.to_bcd(numbers)
    assert packed == bytes(int(f"{n:02d}", 16) for n in range(100))
    assert kwendel.from_bcd(packed) == numbers
    assert kwendel.to_bcd(b"\x17" * 40000) == b"\x23" * 40000
    with pytest.raises(ValueError, match="0 to 99"):
        kwendel.to_bcd(b"\x64")
    for bad in (b"\x0a", b"\xa0", b"\xff"):
        with pytest.raises(ValueError, match="not a BCD byte"):
            kwendel.from_bcd(bad)


def test_grouped_decimal_text() -> None:
    data = bytes([0, 1, 99, 100, 200, 255, 7, 42])
    text = kwendel.to_grouped_decimal(data)
    assert text == "000001-099100-200255-007042"
    assert kwendel.from_grouped_decimal(text) == data
    assert kwendel.from_grouped_decimal(text.replace("-", " ")) == data
    for bad in ["000001-099100-200255-00704", "000001-099100-200255-0070421", "256000-000000-000000-000000"]:
        with pytest.raises(ValueError):
            kwendel.from_grouped_decimal(bad)
    with pytest.raises(ValueError, match="8 bytes"):
        kwendel.to_grouped_decimal(b"1234567")


def test_digit_code_round_trip() -> None:
    for text in ["", "0", "Hello9", "PASSWORD", "z" * 30, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZab"]:
        code = kwendel.digit_encode(text)
        assert code.startswith("18") and set(code) <= set("0123456789-")
        assert kwendel.digit_decode(code) == text
    for bad in ["with blank", "a-b", "a.b", "é", "z" * 60]:
        with pytest.raises(ValueError):
            kwendel.digit_encode(bad)
    with pytest.raises(ValueError, match="not a digit code"):
        kwendel.digit_decode("18ab")
    assert kwendel.digit_decode("") == ""


def test_trims() -> None:
    assert kwendel.trim("Value 12;;  ") == "Value 12"
    assert kwendel.trim("..") == "."  # never the first character
    assert kwendel.trim_zeros("192.168.001.010 rest") == "192.168.1.10"
    assert kwendel.trim_zeros("007") == "7"
    with pytest.raises(ValueError, match="99"):
        kwendel.trim_zeros("1" * 100)
    assert kwendel.trim_zeros("1" * 99 + " x") == "1" * 99


def test_hex_text_from_several_threads_at_once() -> None:
    import threading

    blocks = [RNG.randbytes(200_000 + i) for i in range(4)]
    wrong: list[int] = []

    def work(i: int) -> None:
        for _ in range(20):
            if kwendel.to_hex(blocks[i]) != blocks[i].hex().upper():
                wrong.append(i)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert wrong == []
