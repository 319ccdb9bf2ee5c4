"""Checksums, hex text, BCD, the grouped decimal text, the digit code and trimming."""

from __future__ import annotations

from typing import Any, Callable

import codecs
import ctypes
import re
import threading

from . import _native
from ._native import lib
from ._text import BytesLike, as_bytes, decode, encode

__all__ = [
    "crc16_x25",
    "checksum",
    "checksum_complement",
    "to_hex",
    "from_hex",
    "to_bcd",
    "from_bcd",
    "to_grouped_decimal",
    "from_grouped_decimal",
    "digit_encode",
    "digit_decode",
    "trim",
    "trim_zeros",
]

_INT16_MAX = 32767
_INT32_MAX = 2**31 - 1
_address = ctypes.addressof
_crc = lib.KW_CRC16_Get8


def _data_address(data: bytes) -> int:
    addr = ctypes.cast(ctypes.c_char_p(data), ctypes.c_void_p).value
    assert addr is not None
    return addr


def crc16_x25(data: BytesLike) -> int:
    """CRC-16/X-25 of ``data`` (poly 0x1021 reflected, init and final xor 0xFFFF); 0 for no bytes.

    >>> hex(crc16_x25(b"123456789"))
    '0x906e'
    """
    if type(data) is not bytes:
        data = as_bytes(data)
    n = len(data)
    if n > _INT32_MAX:
        raise ValueError("crc16_x25 takes at most 2**31 - 1 bytes")
    return _crc(data, n)  # type: ignore[no-any-return]


def _byte_sum(data: bytes) -> int:
    total = 0
    base = _data_address(data) if data else 0
    for start in range(0, len(data), _INT16_MAX):
        total += lib.GenChekSum(base + start, min(_INT16_MAX, len(data) - start))
    return total & 0xFF


def checksum(data: BytesLike) -> int:
    """The sum of the bytes modulo 256."""
    return _byte_sum(as_bytes(data))


def checksum_complement(data: BytesLike) -> int:
    """The complement (0xFF minus) of :func:`checksum`; 0xFF for no bytes."""
    raw = as_bytes(data)
    if len(raw) <= _INT16_MAX:
        return int(lib.GenChekSumInvert(raw, len(raw)))
    return 0xFF - _byte_sum(raw)


# The hex text is written into a buffer kept between calls (fresh memory costs
# more than the encoding) and decoded from it into the str in one copy.
_hex_lock = threading.Lock()
_hex_buffer = ctypes.create_string_buffer(1)
_HEX_KEPT = 8 << 20  # the largest buffer kept


def to_hex(data: BytesLike) -> str:
    """Hex text of ``data``: two upper-case digits a byte.

    >>> to_hex(b"\\x01\\xab")
    '01AB'
    """
    global _hex_buffer
    raw = as_bytes(data)
    n = len(raw)
    if n == 0:
        return ""
    size = 2 * n + 1
    if size > _HEX_KEPT:
        return _hex_into(raw, ctypes.create_string_buffer(size))
    with _hex_lock:
        if len(_hex_buffer) < size:
            _hex_buffer = ctypes.create_string_buffer(size)
        return _hex_into(raw, _hex_buffer)


def _hex_into(raw: bytes, out: "ctypes.Array[ctypes.c_char]") -> str:
    n = len(raw)
    if n <= _native.MAX_BLOCK:
        lib.Hex2Char(raw, out, n)
    else:
        src, dst = _data_address(raw), _address(out)
        for start in range(0, n, _native.MAX_BLOCK):
            lib.Hex2Char(src + start, dst + 2 * start, min(_native.MAX_BLOCK, n - start))
    return codecs.ascii_decode(memoryview(out)[: 2 * n])[0]


_HEX = re.compile(r"(?:[0-9A-Fa-f]{2})*\Z")


def from_hex(text: str) -> bytes:
    """The bytes of hex text (either case, two digits a byte); ValueError for anything else."""
    if not isinstance(text, str):
        raise TypeError(f"text must be str, not {type(text).__name__}")
    if not _HEX.match(text):
        raise ValueError("not hex text of whole bytes: " + repr(text[:60]))
    raw = text.encode("ascii")
    n = len(raw) // 2
    out = ctypes.create_string_buffer(n + 1)
    chunk = _INT16_MAX - 1  # characters of one call, an even count
    src, dst = _data_address(raw) if raw else 0, _address(out)
    for start in range(0, len(raw), chunk):
        lib.Str2Hex(src + start, dst + start // 2, min(chunk, len(raw) - start))
    return ctypes.string_at(out, n)


def _bytewise(fn: Callable[..., Any], raw: bytes) -> bytes:
    out = ctypes.create_string_buffer(len(raw) + 1)
    src, dst = _data_address(raw) if raw else 0, _address(out)
    for start in range(0, len(raw), _INT16_MAX):
        fn(src + start, dst + start, min(_INT16_MAX, len(raw) - start))
    return ctypes.string_at(out, len(raw))


def to_bcd(data: BytesLike) -> bytes:
    """Packed BCD of each byte (0 to 99): ``b"\\x17"`` (23) gives ``b"\\x23"``."""
    raw = as_bytes(data)
    if raw and max(raw) > 99:
        raise ValueError(f"BCD holds 0 to 99 a byte, not {max(raw)}")
    return _bytewise(lib.hex2BCD, raw)


def from_bcd(data: BytesLike) -> bytes:
    """The numbers of packed BCD bytes: ``b"\\x23"`` gives ``b"\\x17"`` (23)."""
    raw = as_bytes(data)
    for b in raw:
        if b >> 4 > 9 or b & 15 > 9:
            raise ValueError(f"not a BCD byte: 0x{b:02X}")
    return _bytewise(lib.BCD2hex, raw)


def to_grouped_decimal(data: BytesLike) -> str:
    """Eight bytes as the grouped decimal text ``"dddddd-dddddd-dddddd-dddddd"`` (three digits a byte)."""
    raw = as_bytes(data)
    if len(raw) != 8:
        raise ValueError(f"the grouped decimal text holds 8 bytes, not {len(raw)}")
    out = ctypes.create_string_buffer(28)
    lib.Hex2StrEx(raw, out)
    return out.value.decode("ascii")


def from_grouped_decimal(text: str) -> bytes:
    """The eight bytes of a grouped decimal text: 24 digits, three a byte (each 0 to 255).

    Characters other than digits are separators and are skipped, as the library
    skips them.
    """
    raw = encode(text, "text")
    digits = bytes(c for c in raw if 0x30 <= c <= 0x39)
    if len(digits) != 24 or len(raw) >= 100:
        raise ValueError(f"a grouped decimal text has 24 digits (under 100 characters): {text!r}")
    groups = [int(digits[i : i + 3]) for i in range(0, 24, 3)]
    if max(groups) > 255:
        raise ValueError(f"a group of three digits is above 255: {text!r}")
    out = ctypes.create_string_buffer(8)
    lib.StrEx2Hex(raw, out)
    return ctypes.string_at(out, 8)


def digit_encode(text: str) -> str:
    """The tagged digit code ``"18nn-nnnn-..."`` of ``text``; :func:`digit_decode` reverses it.

    Characters of codes 48 to 143 only, and at most about 38 of them (the code
    must fit 99 characters); ValueError otherwise. It hides text from a casual
    look and protects nothing.
    """
    raw = encode(text, "text")
    for c in raw:
        if not 48 <= c <= 143:
            raise ValueError(f"the digit code takes characters of codes 48 to 143, not {c}")
    out = ctypes.create_string_buffer(_native.WORK_TEXT)
    lib.KW_AsciiConvert(1, out, ctypes.create_string_buffer(raw, len(raw) + 1))
    if not out.value:
        raise ValueError(f"the digit code of {text!r} does not fit {_native.WORK_TEXT - 1} characters")
    return out.value.decode("ascii")


_TAGGED = re.compile(r"18[0-9-]*\Z")
_UNTAGGED = re.compile(r"[0-9]*\Z")


def digit_decode(code: str) -> str:
    """The text of a tagged digit code (``"18..."``), or of the untagged digit form (digits only)."""
    raw = encode(code, "code")
    if _TAGGED.match(code):
        if sum(1 for c in raw[2:] if c != 0x2D) > 99:
            raise ValueError("a tagged digit code holds at most 99 digits after its tag")
    elif _UNTAGGED.match(code):
        if len(raw) > 99:
            raise ValueError("an untagged digit text holds at most 99 digits")
    else:
        raise ValueError(f"not a digit code: {code!r}")
    out = ctypes.create_string_buffer(_native.WORK_TEXT)
    lib.KW_AsciiConvert(2, out, ctypes.create_string_buffer(raw, len(raw) + 1))
    return decode(out.value)


def trim(text: str) -> str:
    """``text`` without its trailing characters that are not ASCII letters or digits (never the first)."""
    buf = ctypes.create_string_buffer(encode(text, "text"))
    lib.KW_MyTrim(buf)
    return decode(buf.value)


def trim_zeros(text: str) -> str:
    """``text`` cut at its first blank, leading zeros dropped from it and each dot-separated group.

    >>> trim_zeros("192.168.001.010")
    '192.168.1.10'
    """
    raw = encode(text, "text")
    if len(raw.split(b" ", 1)[0]) > 99:
        raise ValueError("trim_zeros takes at most 99 characters before the first blank")
    buf = ctypes.create_string_buffer(raw, max(len(raw) + 1, _native.WORK_TEXT))
    lib.KW_TrimZero(buf)
    return decode(buf.value)
