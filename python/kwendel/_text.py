"""Argument checks and text conversion shared by the modules of the package."""

from __future__ import annotations

from typing import Union

BytesLike = Union[bytes, bytearray, memoryview]

# Texts cross the C boundary as 8-bit strings: UTF-8, with any byte that is not
# UTF-8 kept as it was (surrogateescape), so every file's bytes read back.
ENCODING = "utf-8"
ERRORS = "surrogateescape"


def encode(text: str, what: str) -> bytes:
    """The 8-bit form of ``text``; TypeError for a non-str, ValueError for a NUL."""
    if not isinstance(text, str):
        raise TypeError(f"{what} must be str, not {type(text).__name__}")
    raw = text.encode(ENCODING, ERRORS)
    if b"\0" in raw:
        raise ValueError(f"{what} holds a NUL character")
    return raw


def decode(raw: bytes) -> str:
    """The str of 8-bit text from the library."""
    return raw.decode(ENCODING, ERRORS)


def as_bytes(data: BytesLike, what: str = "data") -> bytes:
    """``data`` as bytes (no copy for bytes); TypeError for anything else."""
    if isinstance(data, bytes):
        return data
    if isinstance(data, (bytearray, memoryview)):
        return bytes(data)
    raise TypeError(f"{what} must be bytes, bytearray or memoryview, not {type(data).__name__}")


def as_int(value: int, what: str, low: int, high: int) -> int:
    """``value`` checked to be an int (not bool) in [low, high]."""
    if not isinstance(value, int) or isinstance(value, bool):
        raise TypeError(f"{what} must be int, not {type(value).__name__}")
    if not low <= value <= high:
        raise ValueError(f"{what} must be {low} to {high}: {value}")
    return value


_BLANKS = b" \t\n\v\f\r\x1a"


def trimmed(raw: bytes) -> bytes:
    """``raw`` without the blanks every profile lookup drops at its ends."""
    return raw.strip(_BLANKS)


def is_blank(byte: int) -> bool:
    """True for a byte a profile lookup trims."""
    return byte in _BLANKS
