"""Turn a frame's 2020-based UTC count into a date, and a date into a frame's row."""

import datetime

import kwendel


def main() -> None:
    count = 131371201
    moment = kwendel.from_utc_count(count)
    print(count, "is", moment.isoformat(), "=", kwendel.utc_count_to_text(count))
    later = moment + datetime.timedelta(days=1)
    print("a day later:", kwendel.to_utc_count(later))
    row = kwendel.text_to_byte_row(kwendel.utc_count_to_text(count))
    print("as a frame's byte row:", row.hex(), "->", kwendel.byte_row_to_text(row))
    print("now:", kwendel.utc_count_now(), "local offset:", kwendel.utc_offset(), "s")


if __name__ == "__main__":
    main()
