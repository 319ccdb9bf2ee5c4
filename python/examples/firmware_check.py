"""Check a firmware image's CRC-16/X-25 and show its first bytes."""

import sys

import kwendel


def describe(image: bytes) -> str:
    crc = kwendel.crc16_x25(image)
    head = kwendel.hex_dump(image[:16], sep=" ", group=8)
    return f"{len(image)} bytes, CRC-16/X-25 0x{crc:04X}, sum 0x{kwendel.checksum(image):02X}\n{head}"


if __name__ == "__main__":
    data = open(sys.argv[1], "rb").read() if len(sys.argv) > 1 else b"123456789"
    print(describe(data))
    print(kwendel.c_array(data[:32]))
    print(kwendel.to_hex(data[:8]), kwendel.to_bcd(bytes([12, 34])).hex())
