"""The 2020-based UTC second count, the date-time text and rows of numbers."""

from __future__ import annotations

import ctypes
import datetime as _dt
import re
from typing import Sequence

from ._native import SYSTEMTIME, lib
from ._text import BytesLike, as_bytes, as_int, encode

__all__ = [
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
]

UTC = _dt.timezone.utc
UTC_COUNT_START = _dt.datetime(2020, 1, 1, tzinfo=UTC)
"""The moment the UTC count is 0."""
UTC_COUNT_END = _dt.datetime(2156, 2, 7, 6, 28, 15, tzinfo=UTC)
"""The last moment the 32-bit UTC count holds (count 2**32 - 1)."""

_TEXT = re.compile(r"(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})\Z", re.ASCII)
_HMS = re.compile(r"(\d{2}):(\d{2}):(\d{2})\Z", re.ASCII)


def _record(moment: _dt.datetime) -> SYSTEMTIME:
    return SYSTEMTIME(
        moment.year,
        moment.month,
        (moment.isoweekday() % 7),
        moment.day,
        moment.hour,
        moment.minute,
        moment.second,
        moment.microsecond // 1000,
    )


def to_utc_count(moment: _dt.datetime) -> int:
    """Seconds from 2020-01-01 00:00:00 UTC to ``moment`` (an aware datetime; fractions dropped).

    ValueError for a naive datetime or one outside 2020-01-01 to 2156-02-07 06:28:15 UTC.
    """
    if not isinstance(moment, _dt.datetime):
        raise TypeError(f"moment must be datetime.datetime, not {type(moment).__name__}")
    if moment.tzinfo is None or moment.utcoffset() is None:
        raise ValueError("a naive datetime has no UTC moment; give it a tzinfo")
    utc = moment.astimezone(UTC)
    if not UTC_COUNT_START <= utc < UTC_COUNT_END + _dt.timedelta(seconds=1):
        raise ValueError(f"the UTC count holds {UTC_COUNT_START} to {UTC_COUNT_END}: {utc}")
    return int(lib.KW_utc_Systemtime2Second(_record(utc)))


def from_utc_count(count: int) -> _dt.datetime:
    """The aware UTC datetime of a UTC count (0 to 2**32 - 1)."""
    as_int(count, "count", 0, 0xFFFFFFFF)
    st = SYSTEMTIME()
    lib.KW_utc_Second2Systemtime(ctypes.byref(st), count)
    return _dt.datetime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, tzinfo=UTC)


def _checked_text(text: str) -> bytes:
    raw = encode(text, "text")
    m = _TEXT.match(text)
    if not m:
        raise ValueError(f'a date-time text is "YYYY-MM-DD hh:mm:ss": {text!r}')
    try:
        y, mo, d, h, mi, se = (int(g) for g in m.groups())
        _dt.datetime(y, mo, d, h, mi, se)
    except ValueError as e:
        raise ValueError(f"not a date and time: {text!r} ({e})") from None
    return raw


def utc_count_from_text(text: str) -> int:
    """The UTC count of a ``"YYYY-MM-DD hh:mm:ss"`` text taken as UTC."""
    raw = _checked_text(text)
    moment = _dt.datetime.strptime(text, "%Y-%m-%d %H:%M:%S").replace(tzinfo=UTC)
    if not UTC_COUNT_START <= moment <= UTC_COUNT_END:
        raise ValueError(f"the UTC count holds {UTC_COUNT_START} to {UTC_COUNT_END}: {text!r}")
    return int(lib.KW_utc_string2Second(raw))


def utc_count_to_text(count: int) -> str:
    """The ``"YYYY-MM-DD hh:mm:ss"`` UTC text of a UTC count."""
    as_int(count, "count", 0, 0xFFFFFFFF)
    out = ctypes.create_string_buffer(20)
    lib.KW_utc_Second2String(out, count)
    return out.value.decode("ascii")


def utc_count_now() -> int:
    """The current UTC count; OSError when the clock cannot be read or is before 2020."""
    count = int(lib.KW_utc_GetUtcTime())
    if count == 0:
        raise OSError("the clock cannot be read or is before 2020")
    return count


def utc_offset() -> int:
    """Seconds to add to UTC for local time, daylight time included (0 when unknown)."""
    return int(lib.KW_utc_GetTimeZoneOffset())


def _row6(row: Sequence[int], what: str, years: tuple[int, int]) -> list[int]:
    if len(row) != 6:
        raise ValueError(f"{what} holds 6 numbers (year, month, day, hour, minute, second), not {len(row)}")
    out = [as_int(row[0], "year", *years)]
    out += [as_int(v, name, 0, 99) for v, name in zip(row[1:], ("month", "day", "hour", "minute", "second"))]
    return out


def row_to_text(row: Sequence[int]) -> str:
    """``"YYYY-MM-DD hh:mm:ss"`` of a row (year, month, day, hour, minute, second) of 16-bit numbers.

    The fields are written as they are, not checked as a date; each must fit its
    slot (year 0 to 9999, the others 0 to 99).
    """
    values = _row6(row, "the row", (0, 9999))
    arr = (ctypes.c_int16 * 6)(*values)
    out = ctypes.create_string_buffer(20)
    lib.Short2DateTime(arr, out)
    return out.value.decode("ascii")


def text_to_row(text: str) -> tuple[int, int, int, int, int, int]:
    """The row (year, month, day, hour, minute, second) of a ``"YYYY-MM-DD hh:mm:ss"`` text."""
    raw = _checked_text(text)
    arr = (ctypes.c_int16 * 6)()
    lib.Datetime2Short(raw, arr)
    return (arr[0], arr[1], arr[2], arr[3], arr[4], arr[5])


def byte_row_to_text(row: BytesLike) -> str:
    """``"YYYY-MM-DD hh:mm:ss"`` of six bytes: year - 2000, month, day, hour, minute, second."""
    raw = as_bytes(row, "row")
    _row6(list(raw), "the byte row", (0, 255))
    if max(raw[1:]) > 99:
        raise ValueError("month, day, hour, minute and second are 0 to 99")
    out = ctypes.create_string_buffer(20)
    lib.Byte2DateTime(raw, out)
    return out.value.decode("ascii")


def text_to_byte_row(text: str) -> bytes:
    """Six bytes (year - 2000, month, day, hour, minute, second) of a date-time text of 2000 to 2255."""
    raw = _checked_text(text)
    if not 2000 <= int(text[:4]) <= 2255:
        raise ValueError(f"a byte row holds the years 2000 to 2255: {text!r}")
    out = ctypes.create_string_buffer(6)
    lib.Datetime2Byte(raw, out)
    return ctypes.string_at(out, 6)


def hour_minute_text(hour: int, minute: int) -> str:
    """``"hh:mm"`` of an hour and a minute (0 to 99 each, written as they are)."""
    arr = (ctypes.c_int16 * 2)(as_int(hour, "hour", 0, 99), as_int(minute, "minute", 0, 99))
    out = ctypes.create_string_buffer(7)
    lib.Short2Time(arr, out)
    return out.value.decode("ascii")


def text_to_hms(text: str) -> tuple[int, int, int]:
    """(hour, minute, second) of an ``"hh:mm:ss"`` text."""
    raw = encode(text, "text")
    if not _HMS.match(text):
        raise ValueError(f'a time text is "hh:mm:ss": {text!r}')
    arr = (ctypes.c_int16 * 3)()
    lib.Time2Short(raw, arr)
    return (arr[0], arr[1], arr[2])
