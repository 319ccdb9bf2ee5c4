"""Hex dump lines, C array-initialiser text and the byte scramblers with a caller key."""

from __future__ import annotations

from typing import Any, Callable

import ctypes
from typing import Optional

from . import _native
from ._native import lib
from ._text import BytesLike, as_bytes, as_int, decode, encode

__all__ = ["hex_dump", "c_array", "MAX_C_ARRAY", "xor_bytes", "scramble", "unscramble"]

MAX_C_ARRAY = _native.MAX_CSTR_BYTES
"""The most bytes one :func:`c_array` text takes."""


def _optional(text: Optional[str], what: str) -> Optional[bytes]:
    return None if text is None else encode(text, what)


def hex_dump(
    data: BytesLike,
    *,
    prefix: str = "",
    sep: str = " ",
    group: int = 0,
    suffix: str = "",
) -> str:
    """One dump line: ``prefix``, ``"0x"``, each byte as two upper-case digits with ``sep``
    between them and three blanks before every group of ``group`` bytes (0: no groups),
    then ``suffix``.

    >>> hex_dump(b"\\x01\\x02\\x03\\x04", sep=" ", group=2)
    '0x01 02    03 04'
    """
    raw = as_bytes(data)
    p, s, q = _optional(prefix, "prefix"), _optional(sep, "sep"), _optional(suffix, "suffix")
    g = as_int(group, "group", 0, 0xFFFFFFFF)
    n = len(raw)
    if n > 0xFFFFFFFF:
        raise ValueError("hex_dump takes at most 2**32 - 1 bytes")
    size = len(p or b"") + 2 + 2 * n + len(q or b"") + 1
    if n > 1:
        size += len(s or b"") * (n - 1) + (3 * ((n - 1) // g) if g else 0)
    out = ctypes.create_string_buffer(size)
    lib.KW_sprintfHex(out, p, raw, n, q, s, g)
    return decode(out.value)


def c_array(data: BytesLike) -> str:
    """C array-initialiser text of ``data``: ``"{\\\\\\r\\n0x01, 0x02, };"``, 16 bytes a line.

    At most :data:`MAX_C_ARRAY` bytes; ValueError for more, where the library would cut.
    """
    raw = as_bytes(data)
    n = len(raw)
    if n > MAX_C_ARRAY:
        raise ValueError(f"c_array takes at most {MAX_C_ARRAY} bytes, not {n}")
    out = ctypes.create_string_buffer(1 + 6 * n + 3 * ((n + 15) // 16) + 3)
    with _native.shared_result_lock:  # the call also fills the shared result buffer
        lib.KW_sprintfToCstr(out, raw, n)
    return out.value.decode("ascii")


def _inplace(fn: Callable[..., Any], data: BytesLike, key: int) -> bytes:
    raw = as_bytes(data)
    k = as_int(key, "key", 0, 255)
    if len(raw) > 0xFFFFFFFF:
        raise ValueError("at most 2**32 - 1 bytes")
    buf = ctypes.create_string_buffer(raw, len(raw) + 1)
    fn(buf, len(raw), k)
    return ctypes.string_at(buf, len(raw))


def xor_bytes(data: BytesLike, key: int) -> bytes:
    """Each byte xor ``key`` (0 to 255); its own inverse. It hides bytes and protects nothing."""
    return _inplace(lib.KW_SimpleXOR, data, key)


def scramble(data: BytesLike, key: int) -> bytes:
    """The library's byte scrambler with a caller key (0 to 255); :func:`unscramble` reverses it.

    It hides bytes from a casual look and protects nothing.
    """
    return _inplace(lib.KW_SimpleEncrypt, data, key)


def unscramble(data: BytesLike, key: int) -> bytes:
    """Reverses :func:`scramble` with the same key."""
    return _inplace(lib.KW_SimpleDecrypt, data, key)
