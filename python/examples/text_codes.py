"""The text helpers: grouped decimal serials, the digit code, trimming."""

import kwendel


def main() -> None:
    serial = kwendel.to_grouped_decimal(bytes([0, 1, 99, 100, 200, 255, 7, 42]))
    print(serial, "->", kwendel.from_grouped_decimal(serial).hex())
    code = kwendel.digit_encode("PIN1234")
    print(code, "->", kwendel.digit_decode(code))
    print(kwendel.trim_zeros("192.168.001.010"), repr(kwendel.trim("Label;;  ")))


if __name__ == "__main__":
    main()
