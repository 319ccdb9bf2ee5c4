"""Kwendel for Python: profile (INI) files as Windows reads and writes them, checksums,
hex text, calendar time and dumps, over the Kwendel shared library.

>>> import kwendel
>>> kwendel.crc16_x25(b"123456789") == 0x906E
True
"""

from __future__ import annotations

from ._native import library_path
from .caltime import (
    UTC_COUNT_END,
    UTC_COUNT_START,
    byte_row_to_text,
    from_utc_count,
    hour_minute_text,
    row_to_text,
    text_to_byte_row,
    text_to_hms,
    text_to_row,
    to_utc_count,
    utc_count_from_text,
    utc_count_now,
    utc_count_to_text,
    utc_offset,
)
from .convert import (
    checksum,
    checksum_complement,
    crc16_x25,
    digit_decode,
    digit_encode,
    from_bcd,
    from_grouped_decimal,
    from_hex,
    to_bcd,
    to_grouped_decimal,
    to_hex,
    trim,
    trim_zeros,
)
from .dumps import MAX_C_ARRAY, c_array, hex_dump, scramble, unscramble, xor_bytes
from .profile import LimitError, Profile, Scrambler, Section

__version__ = "2.4.0"

__all__ = [
    "__version__",
    "library_path",
    "Profile",
    "Section",
    "LimitError",
    "Scrambler",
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
    "UTC_COUNT_START",
    "UTC_COUNT_END",
    "to_utc_count",
    "from_utc_count",
    "utc_count_from_text",
    "utc_count_to_text",
    "utc_count_now",
    "utc_offset",
    "row_to_text",
    "text_to_row",
    "byte_row_to_text",
    "text_to_byte_row",
    "hour_minute_text",
    "text_to_hms",
    "hex_dump",
    "c_array",
    "MAX_C_ARRAY",
    "xor_bytes",
    "scramble",
    "unscramble",
]
