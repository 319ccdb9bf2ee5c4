"""Prepare a device's settings file the way its Windows host will read it."""

import sys
import tempfile
from pathlib import Path

import kwendel


def main(folder: Path) -> None:
    settings = kwendel.Profile(folder / "device.ini")
    settings.set("Device", "Port", "COM3")
    settings.set("Device", "BaudRate", 115200)
    settings.set_scrambled("Licence", "Key", bytes.fromhex("DEADBEEF"))
    port = settings["Device"]["Port"]
    baud = settings.get_int("Device", "BaudRate")
    retries = settings.get("Device", "Retries", "3")
    print(f"{port} at {baud} baud, {retries} retries; sections {settings.sections()}")
    print(f"licence key {settings.get_scrambled('Licence', 'Key', b'').hex()}")


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as tmp:
        main(Path(sys.argv[1]) if len(sys.argv) > 1 else Path(tmp))
