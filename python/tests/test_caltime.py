"""The UTC count against datetime, its text, and the rows of numbers."""

from __future__ import annotations

import datetime as dt
import random

import pytest

import kwendel

UTC = dt.timezone.utc
EPOCH = dt.datetime(2020, 1, 1, tzinfo=UTC)


def test_utc_counts_agree_with_datetime() -> None:
    rng = random.Random(7)
    for count in [0, 1, 59, 86399, 2**31, 2**32 - 1] + [rng.randrange(2**32) for _ in range(500)]:
        moment = EPOCH + dt.timedelta(seconds=count)
        assert kwendel.to_utc_count(moment) == count
        assert kwendel.from_utc_count(count) == moment
        assert kwendel.from_utc_count(count).tzinfo is UTC
        text = moment.strftime("%Y-%m-%d %H:%M:%S")
        assert kwendel.utc_count_to_text(count) == text
        assert kwendel.utc_count_from_text(text) == count
    assert kwendel.from_utc_count(2**32 - 1) == kwendel.UTC_COUNT_END


def test_aware_datetimes_of_any_zone() -> None:
    zone = dt.timezone(dt.timedelta(hours=5, minutes=30))
    local = dt.datetime(2024, 3, 1, 5, 30, 0, 999999, tzinfo=zone)
    assert kwendel.to_utc_count(local) == int((local - EPOCH).total_seconds())


def test_now_and_offset() -> None:
    now = kwendel.utc_count_now()
    expected = (dt.datetime.now(UTC) - EPOCH).total_seconds()
    assert abs(now - expected) < 5
    assert -14 * 3600 <= kwendel.utc_offset() <= 14 * 3600


@pytest.mark.parametrize(
    "moment",
    [
        dt.datetime(2024, 1, 1),  # naive
        dt.datetime(2019, 12, 31, 23, 59, 59, tzinfo=UTC),
        dt.datetime(2156, 2, 7, 6, 28, 16, tzinfo=UTC),
    ],
)
def test_to_utc_count_refuses(moment: dt.datetime) -> None:
    with pytest.raises(ValueError):
        kwendel.to_utc_count(moment)


@pytest.mark.parametrize("count", [-1, 2**32])
def test_from_utc_count_refuses(count: int) -> None:
    with pytest.raises(ValueError):
        kwendel.from_utc_count(count)
    with pytest.raises(ValueError):
        kwendel.utc_count_to_text(count)


@pytest.mark.parametrize(
    "text",
    ["2024-02-30 00:00:00", "2024-1-01 00:00:00", "2024-01-01T00:00:00", "2019-12-31 23:59:59", "2024-01-01 24:00:00", ""],
)
def test_text_refused(text: str) -> None:
    with pytest.raises(ValueError):
        kwendel.utc_count_from_text(text)


def test_rows_of_numbers() -> None:
    assert kwendel.row_to_text([2024, 2, 29, 1, 2, 3]) == "2024-02-29 01:02:03"
    assert kwendel.text_to_row("2024-02-29 01:02:03") == (2024, 2, 29, 1, 2, 3)
    assert kwendel.byte_row_to_text(bytes([24, 2, 29, 1, 2, 3])) == "2024-02-29 01:02:03"
    assert kwendel.text_to_byte_row("2024-02-29 01:02:03") == bytes([24, 2, 29, 1, 2, 3])
    assert kwendel.hour_minute_text(7, 5) == "07:05"
    assert kwendel.text_to_hms("07:05:09") == (7, 5, 9)
    with pytest.raises(ValueError):
        kwendel.row_to_text([2024, 2, 29, 1, 2])
    with pytest.raises(ValueError):
        kwendel.row_to_text([10000, 1, 1, 0, 0, 0])
    with pytest.raises(ValueError):
        kwendel.text_to_byte_row("2300-01-01 00:00:00")
    with pytest.raises(ValueError):
        kwendel.text_to_hms("7:05:09")
