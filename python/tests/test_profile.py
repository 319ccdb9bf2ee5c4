"""Profile files: reads, writes, lists, the errors, and the files the C library writes."""

from __future__ import annotations

import configparser
import os
import pathlib
import threading

import pytest

from conftest import Cli
from kwendel import LimitError, Profile, Scrambler

DEVICE = (
    b"; settings of the bench rig\r\n"
    b"[Device]\r\n"
    b"Port=COM3\r\n"
    b"\r\n"
    b"; the rate the firmware expects\r\n"
    b"BaudRate = 115200\r\n"
    b"Label=\"  padded  \"\r\n"
    b"Empty=\r\n"
    b"[Licence]\r\n"
    b"Owner=Kwendel Labs\r\n"
)


def test_reads_values_defaults_and_numbers(ini: pathlib.Path) -> None:
    ini.write_bytes(DEVICE)
    p = Profile(ini)
    assert p.get("Device", "Port") == "COM3"
    assert p.get("device", "PORT") == "COM3"  # names match without case, as on Windows
    assert p.get("Device", "BaudRate") == "115200"
    assert p.get("Device", "Label") == "  padded  "  # quotes kept the blanks
    assert p.get("Device", "Empty") == ""  # present but empty is not missing
    assert p.get("Device", "Missing") is None
    assert p.get("Device", "Missing", "COM1") == "COM1"
    assert p.get("Nowhere", "Port", 7) == 7
    assert p.get_int("Device", "BaudRate") == 115200
    assert p.get_int("Device", "Missing", -5) == -5
    assert Profile(ini.parent / "absent.ini").get("Device", "Port") is None


def test_every_read_sees_the_file_as_it_is_now(ini: pathlib.Path) -> None:
    p = Profile(ini)
    ini.write_bytes(b"[A1]\nkey=one\n")
    assert p.get("A1", "key") == "one"
    ini.write_bytes(b"[A1]\nkey=two, longer\n")
    assert p.get("A1", "key") == "two, longer"


def test_writes_read_back_and_keep_the_rest_of_the_file(ini: pathlib.Path) -> None:
    ini.write_bytes(DEVICE)
    p = Profile(ini)
    p.set("Device", "Port", "COM4")
    p.set("Device", "Retries", 3)
    p.set("New Section", "Mode", "fast")
    assert p.get("Device", "Port") == "COM4"
    assert p.get_int("Device", "Retries") == 3
    text = ini.read_bytes()
    # Comments, blank lines, spacing and the case of every key stay as they were.
    assert b"; settings of the bench rig\r\n" in text
    assert b"\r\n\r\n; the rate the firmware expects\r\nBaudRate = 115200\r\n" in text
    assert b"Port=COM4\r\n" in text
    assert b"Retries=3" in text and b"[New Section]" in text


@pytest.mark.parametrize("length", [4094, 4095, 4096, 200_000])
def test_a_long_value_reads_whole(ini: pathlib.Path, length: int) -> None:
    p = Profile(ini)
    value = "x" * length
    p.set("Big1", "value", value)
    assert p.get("Big1", "value") == value


def test_lists_the_library_would_cut_raise_limit_error(ini: pathlib.Path) -> None:
    p = Profile(ini)
    ini.write_bytes(b"[Long]\n" + b"k" * 50 + b"=1\n")
    assert p.get("Long", "k" * 50) == "1"  # read by name, whole
    with pytest.raises(LimitError, match="not listed whole"):
        p.keys("Long")
    ini.write_bytes(b"".join(b"[Section%05d]\n" % i for i in range(1000)))
    with pytest.raises(LimitError, match="10000 bytes"):
        p.sections()
    with pytest.raises(LimitError):
        p.sections("Section0")


def test_byte_blocks_plain_and_scrambled(ini: pathlib.Path) -> None:
    p = Profile(ini)
    block = bytes(range(256)) * 3
    p.set_bytes("Blocks", "plain", block)
    assert p.get_bytes("Blocks", "plain") == block
    assert p.get("Blocks", "plain") == block.hex().upper()
    scramblers: tuple[Scrambler, ...] = ("first", "second")
    for scrambler in scramblers:
        p.set_scrambled("Blocks", scrambler, block, scrambler=scrambler)
        assert p.get_scrambled("Blocks", scrambler, scrambler=scrambler) == block
        assert p.get("Blocks", scrambler) != block.hex().upper()
    assert p.get_bytes("Blocks", "missing") is None
    assert p.get_scrambled("Blocks", "missing", b"") == b""
    largest = os.urandom(32767)
    p.set_bytes("Blocks", "largest", bytearray(largest))
    assert p.get_bytes("Blocks", "largest") == largest


def test_blocks_refuse_what_they_cannot_hold(ini: pathlib.Path) -> None:
    p = Profile(ini)
    for data in (b"", bytes(32768)):
        with pytest.raises(ValueError, match="1 to 32767"):
            p.set_bytes("Blocks", "k1", data)
    p.set("Blocks", "text", "not hex")
    with pytest.raises(ValueError, match="not hex text"):
        p.get_bytes("Blocks", "text")
    p.set("Blocks", "huge", "AB" * 32768)
    with pytest.raises(LimitError):
        p.get_bytes("Blocks", "huge")
    with pytest.raises(ValueError, match="scrambler"):
        p.get_scrambled("Blocks", "k1", scrambler="third")  # type: ignore[call-overload]


def test_lists_sections_keys_and_items(ini: pathlib.Path) -> None:
    ini.write_bytes(DEVICE + b"[Device2]\nPort=COM9\nport=ignored duplicate\nflag\n")
    p = Profile(ini)
    assert p.sections() == ["Device", "Licence", "Device2"]
    assert p.sections("Dev") == ["Device", "Device2"]
    assert p.keys("Device") == ["Port", "BaudRate", "Label", "Empty"]
    assert p.keys("Device2") == ["Port", "flag"]  # the first of a duplicate wins, as reads do
    assert p.items("Device2") == [("Port", "COM9"), ("flag", "")]
    assert p.keys("Nowhere") == []
    assert Profile(ini.parent / "absent.ini").sections() == []


def test_deletes(ini: pathlib.Path) -> None:
    ini.write_bytes(DEVICE)
    p = Profile(ini)
    p.delete("Device", "Port")
    p.delete("Device", "Port")  # a missing key is no error
    assert p.get("Device", "Port") is None
    p.delete_section("licence")
    assert p.sections() == ["Device"]
    p.delete_section("Licence")
    assert b"; the rate the firmware expects" in ini.read_bytes()
    absent = Profile(ini.parent / "absent.ini")
    absent.delete("Device", "Port")
    absent.delete_section("Device")
    assert not (ini.parent / "absent.ini").exists()  # a delete makes no file


def test_mapping_form(ini: pathlib.Path) -> None:
    ini.write_bytes(DEVICE)
    p = Profile(ini)
    assert p["Device"]["Port"] == "COM3"
    assert "Device" in p and "device" in p and "Nowhere" not in p and 5 not in p
    assert "Port" in p["Device"] and "Missing" not in p["Device"] and "a=b" not in p["Device"]
    assert "x\0y" not in p
    assert list(p) == ["Device", "Licence"] and len(p) == 2
    with pytest.raises(KeyError):
        p["Nowhere"]
    with pytest.raises(KeyError):
        p["Device"]["Missing"]
    section = p["Device"]
    section["Port"] = "COM5"
    del section["Empty"]
    assert dict(section) == {"Port": "COM5", "BaudRate": "115200", "Label": "  padded  "}
    with pytest.raises(KeyError):
        del section["Empty"]
    p.section("Later")["Key"] = "value"
    del p["Later"]
    assert "Later" not in p


@pytest.mark.parametrize(
    "section, key, value, message",
    [
        ("A", "key", "v", "section names have 2 to 60"),
        ("S" * 61, "key", "v", "section names have 2 to 60"),
        ("Dev\nice", "key", "v", "line break"),
        ("other.ini|Dev", "key", "v", "'|'"),
        ("Device", "k", "v", "key names have 2 to 60"),
        ("Device", "k" * 61, "v", "key names have 2 to 60"),
        ("Device", "a=b", "v", "'='"),
        ("Device", "  [key", "v", "begin with"),
        ("Device", ";key", "v", "begin with"),
        ("Device", "key", "", "empty value"),
        ("Device", "key", "one\ntwo", "line break"),
        ("Device", "key", " padded", "white space"),
        ("Device", "key", "a\0b", "NUL"),
        ("Device", "key", 2**31, "32-bit"),
    ],
)
def test_refused_names_and_values_raise_value_error(
    ini: pathlib.Path, section: str, key: str, value: "str | int", message: str
) -> None:
    p = Profile(ini)
    with pytest.raises(ValueError, match=message):
        p.set(section, key, value)
    assert not ini.exists()  # nothing was written


def test_wrong_types_raise_type_error(ini: pathlib.Path) -> None:
    p = Profile(ini)
    with pytest.raises(TypeError):
        p.get(b"Device", "key")  # type: ignore[call-overload]
    with pytest.raises(TypeError):
        p.set("Device", "key", 1.5)  # type: ignore[arg-type]
    with pytest.raises(TypeError):
        p.set("Device", "key", True)


def test_a_write_that_did_not_land_raises_os_error(tmp_path: pathlib.Path) -> None:
    with pytest.raises(FileNotFoundError, match="no such folder"):
        Profile(tmp_path / "missing" / "x.ini").set("Device", "Port", "COM1")
    folder = tmp_path / "folder.ini"
    folder.mkdir()
    with pytest.raises(IsADirectoryError):
        Profile(folder).set("Device", "Port", "COM1")
    with pytest.raises(OSError):
        Profile(folder).set_bytes("Device", "Port", b"\x01")


def test_paths_are_taken_from_the_current_folder(
    tmp_path: pathlib.Path, monkeypatch: pytest.MonkeyPatch
) -> None:
    (tmp_path / "sub").mkdir()
    monkeypatch.chdir(tmp_path / "sub")
    p = Profile("rel.ini")
    assert p.path == str(tmp_path.resolve() / "sub" / "rel.ini")
    p.set("Device", "Port", "COM1")
    monkeypatch.chdir(tmp_path)  # the object keeps its file
    assert p.get("Device", "Port") == "COM1"
    assert (tmp_path / "sub" / "rel.ini").read_bytes() == b"[Device]\r\nPort=COM1\r\n"
    assert Profile("sub/../sub/rel.ini").get("Device", "Port") == "COM1"
    with pytest.raises(ValueError, match="at most 259"):
        Profile(tmp_path / ("d" * 255) / "x.ini")
    with pytest.raises(ValueError):
        Profile("")


def test_two_files_and_two_threads_stay_apart(tmp_path: pathlib.Path) -> None:
    a, b = Profile(tmp_path / "a.ini"), Profile(tmp_path / "b.ini")

    def work(p: Profile, tag: str) -> None:
        for i in range(50):
            p.set("Run", f"key{i}", f"{tag}{i}")

    threads = [threading.Thread(target=work, args=(p, t)) for p, t in ((a, "a"), (b, "b"))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert [a.get("Run", f"key{i}") for i in range(50)] == [f"a{i}" for i in range(50)]
    assert [b.get("Run", f"key{i}") for i in range(50)] == [f"b{i}" for i in range(50)]


# The same calls through the kwendel program (the C library) and through Profile.
CALLS = [
    ("set", "Device", "Port", "COM3"),
    ("set", "Device", "BaudRate", "115200"),
    ("set", "Licence", "Owner", "Kwendel Labs"),
    ("set-hex", "Device", "Serial", "0102A0FF"),
    ("set-enc", "Licence", "Key", "DEADBEEF"),
    ("set", "Device", "Port", "COM4"),
    ("del", "Device", "BaudRate", ""),
    ("set", "Spare", "Key", "1"),
    ("del-section", "Spare", "", ""),
]


def _apply(p: Profile, call: tuple[str, ...]) -> None:
    what, section, key, value = call
    if what == "set":
        p.set(section, key, value)
    elif what == "set-hex":
        p.set_bytes(section, key, bytes.fromhex(value))
    elif what == "set-enc":
        p.set_scrambled(section, key, bytes.fromhex(value))
    elif what == "del":
        p.delete(section, key)
    else:
        p.delete_section(section)


@pytest.mark.parametrize("start", [None, DEVICE], ids=["new file", "existing file"])
def test_files_written_by_the_c_library_and_by_profile_are_identical(
    tmp_path: pathlib.Path, cli: Cli, start: "bytes | None"
) -> None:
    by_c, by_python = tmp_path / "c.ini", tmp_path / "python.ini"
    if start is not None:
        by_c.write_bytes(start)
        by_python.write_bytes(start)
    for call in CALLS:
        what, section, key, value = call
        cli.run("ini", "-f", str(by_c), what, *(a for a in (section, key, value) if a))
        _apply(Profile(by_python), call)
    assert by_python.read_bytes() == by_c.read_bytes()


def test_round_trips_with_the_c_library(tmp_path: pathlib.Path, cli: Cli) -> None:
    path = tmp_path / "shared.ini"
    # The C library writes, Python reads.
    cli.run("ini", "-f", str(path), "set", "Device", "Port", "COM7")
    cli.run("ini", "-f", str(path), "set-enc", "Device", "Key", "00FF10")
    p = Profile(path)
    assert p.get("Device", "Port") == "COM7"
    assert p.get_scrambled("Device", "Key") == b"\x00\xff\x10"
    # Python writes, the C library reads.
    p.set("Device", "Label", '"  spaced  "')
    p.set_bytes("Device", "Serial", b"\xca\xfe")
    assert cli.run("ini", "-f", str(path), "get", "Device", "Label") == "  spaced  \n"
    assert cli.run("ini", "-f", str(path), "get-hex", "Device", "Serial") == "CAFE\n"
    assert cli.run("ini", "-f", str(path), "sections") == "Device\n"


def test_keeps_what_configparser_would_lose(ini: pathlib.Path, tmp_path: pathlib.Path) -> None:
    source = b"; comment\n[Device]\nPortName=COM3\n\n; rate\nBaudRate=9600\n"
    ini.write_bytes(source)
    Profile(ini).set("Device", "BaudRate", "19200")
    assert ini.read_bytes() == source.replace(b"9600", b"19200")

    # configparser, asked for the same change, drops the comments and the blank
    # line and writes the keys in lower case.
    peer = tmp_path / "peer.ini"
    peer.write_bytes(source)
    config = configparser.ConfigParser()
    config.read(peer)
    config["Device"]["BaudRate"] = "19200"
    with open(peer, "w") as f:
        config.write(f)
    written = peer.read_bytes()
    assert b"; comment" not in written and b"portname = COM3" in written


def test_reads_duplicate_keys_configparser_refuses(ini: pathlib.Path) -> None:
    ini.write_bytes(b"[Device]\nPort=COM1\nPort=COM2\n")
    with pytest.raises(configparser.DuplicateOptionError):
        configparser.ConfigParser().read(ini)
    assert Profile(ini).get("Device", "Port") == "COM1"  # the first, as Windows reads it


@pytest.mark.parametrize("content", [b"\x7fELF\x02\x01\x00\x00", b"\xff\xfe[\x00A\x00", b"[A1]\nk1=\x01\n"])
def test_a_file_that_is_not_text_is_not_written(ini: pathlib.Path, content: bytes) -> None:
    ini.write_bytes(content)
    with pytest.raises(ValueError, match="force=True"):
        Profile(ini).set("Device", "Port", "COM1")
    with pytest.raises(ValueError, match="force=True"):
        Profile(ini).delete_section("Device")
    assert ini.read_bytes() == content
    if content.startswith(b"\xff\xfe"):  # read as empty: even forced, nothing reads back
        with pytest.raises(OSError, match="nothing reads back"):
            Profile(ini, force=True).set_bytes("Device", "Port", b"\x01")
    else:
        Profile(ini, force=True).set_bytes("Device", "Port", b"\x01")
        assert Profile(ini).get_bytes("Device", "Port") == b"\x01"
