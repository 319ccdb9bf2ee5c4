"""Profile (INI) files read and written the way Windows reads and writes them."""

from __future__ import annotations

import ctypes
import errno
import os
import re
import sys
from typing import Any, Iterator, Literal, MutableMapping, Optional, TypeVar, Union, overload

from . import _native
from ._native import lib
from ._text import BytesLike, as_bytes, decode, encode, is_blank, trimmed

__all__ = ["Profile", "Section", "LimitError", "Scrambler"]

T = TypeVar("T")
Scrambler = Literal["first", "second"]
"""The two scramblers of stored byte blocks: ``"first"`` and ``"second"``."""

_MIN_NAME, _MAX_NAME = 2, 60
# Bytes no profile file holds: control bytes other than the blanks (tab to CR, 0x1A).
_CONTROL = re.compile(rb"[\x00-\x08\x0e-\x19\x1b-\x1f]")


class LimitError(OSError):
    """The file holds more than the library can give back whole.

    Raised instead of returning a cut answer: a section list longer than the
    library lists, a name longer than a list holds, a block longer than a read
    takes.
    """


def _executable_dir() -> str:
    """The folder the library resolves profile names against: the process's executable."""
    if sys.platform == "win32":
        buf = ctypes.create_unicode_buffer(32768)
        n = ctypes.windll.kernel32.GetModuleFileNameW(None, buf, len(buf))
        exe = buf.value[:n]
    else:
        exe = os.readlink("/proc/self/exe")
    return os.path.dirname(exe)


def _absolute(path: str) -> str:
    """``path`` made absolute from the current folder, its folder resolved (the file may be new)."""
    folder, name = os.path.split(os.path.abspath(path))
    return os.path.join(os.path.realpath(folder), name)


# Checked names by their text: a name is checked once, not at every read.
_checked_sections: dict[str, bytes] = {}
_checked_keys: dict[str, bytes] = {}
_CHECKED_MAX = 4096


def _remember(cache: dict[str, bytes], name: str, raw: bytes) -> bytes:
    if len(cache) >= _CHECKED_MAX:
        cache.clear()
    cache[name] = raw
    return raw


def _section_name(section: str) -> bytes:
    raw = _checked_sections.get(section) if type(section) is str else None
    if raw is not None:
        return raw
    return _remember(_checked_sections, section, _check_section(section))


def _key_name(key: str) -> bytes:
    raw = _checked_keys.get(key) if type(key) is str else None
    if raw is not None:
        return raw
    return _remember(_checked_keys, key, _check_key(key))


def _check_section(section: str) -> bytes:
    raw = encode(section, "section")
    if not _MIN_NAME <= len(raw) <= _MAX_NAME:
        raise ValueError(f"section names have {_MIN_NAME} to {_MAX_NAME} bytes: {section!r}")
    return _section_text(raw, section)


def _section_text(raw: bytes, section: str) -> bytes:
    if b"\r" in raw or b"\n" in raw:
        raise ValueError(f"a line break in a section name: {section!r}")
    if b"|" in raw:
        raise ValueError(f"a section name cannot hold '|': {section!r}")
    return raw


def _check_key(key: str) -> bytes:
    raw = encode(key, "key")
    if not _MIN_NAME <= len(raw) <= _MAX_NAME:
        raise ValueError(f"key names have {_MIN_NAME} to {_MAX_NAME} bytes: {key!r}")
    if b"\r" in raw or b"\n" in raw:
        raise ValueError(f"a line break in a key name: {key!r}")
    if b"=" in raw:
        raise ValueError(f"a key name cannot hold '=': {key!r}")
    first = raw.lstrip(b" \t\v\f\x1a")[:1]
    if first in (b"[", b";"):
        raise ValueError(f"a key name cannot begin with '[' or ';': {key!r}")
    return raw


def _value_text(value: str) -> bytes:
    raw = encode(value, "value")
    if not raw:
        raise ValueError("an empty value is not stored; delete the key instead")
    if b"\r" in raw or b"\n" in raw:
        raise ValueError("a value with a line break would split into other entries")
    if is_blank(raw[0]) or is_blank(raw[-1]):
        raise ValueError(
            "white space at the ends of a value does not read back; wrap the value in quotes"
        )
    return raw


def _as_read_back(raw: bytes) -> bytes:
    """A value in matching quotes reads back without them, as Windows reads it."""
    if len(raw) >= 2 and raw[:1] in (b'"', b"'") and raw[-1:] == raw[:1]:
        return raw[1:-1]
    return raw


def _same_name(a: bytes, b: bytes) -> bool:
    """Names compare with ASCII letters in either case, as the library compares them."""
    return _ascii_lower(a) == _ascii_lower(b)


_LOWER = bytes.maketrans(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ", b"abcdefghijklmnopqrstuvwxyz")


def _ascii_lower(raw: bytes) -> bytes:
    return raw.translate(_LOWER)


class Profile:
    """A profile file at any path, absolute or relative to the current folder.

    Every read goes to the file as it is now (the library keeps a parsed copy
    and checks it is current), and every write replaces the file whole and is
    read back: a write that did not land raises :class:`OSError` with the
    reason. Names are checked first: a section or key name the library refuses
    raises :class:`ValueError`. Section and key names match without regard to
    the case of ASCII letters, as on Windows.

    ``profile["Device"]["port"]`` reads a value, ``"Device" in profile`` asks
    for a section, and iteration gives the section names.
    """

    __slots__ = ("_path", "_relative", "_force")

    def __init__(self, path: Union[str, "os.PathLike[str]"], *, force: bool = False) -> None:
        """Opens nothing: names the file, which need not exist until the first write.

        A write refuses a file that does not look like text (a NUL or another
        control byte, a UTF-16 mark), so that a firmware image named by mistake
        is not given a section; ``force=True`` writes it anyway.
        """
        self._force = bool(force)
        text = os.fspath(path)
        if not isinstance(text, str):
            raise TypeError("the path must be str or os.PathLike[str]")
        if not text or "\0" in text:
            raise ValueError(f"not a file path: {text!r}")
        self._path = _absolute(text)
        exe = _executable_dir()
        try:
            relative = os.path.relpath(self._path, exe)
        except ValueError:  # another drive on Windows
            raise ValueError(f"{text}: cannot be reached from the folder of {exe}") from None
        if os.sep == "/" and "\\" in relative:
            raise ValueError(f"{text}: the library reads a backslash in a path as a folder separator")
        raw = os.fsencode(relative)
        resolved = len(os.fsencode(exe)) + 1 + len(raw)
        if resolved > _native.MAX_PATH:
            raise ValueError(
                f"{text}: the path from {exe} has {resolved} characters; "
                f"the library takes at most {_native.MAX_PATH}"
            )
        self._relative = raw

    @property
    def path(self) -> str:
        """The file's absolute path."""
        return self._path

    def __fspath__(self) -> str:
        return self._path

    def __repr__(self) -> str:
        return f"kwendel.Profile({self._path!r})"

    def _select(self) -> None:
        # Under _native.profile_lock: the library's default path is this file.
        if not lib.KW_SetIniPath_Ex(self._relative):
            raise OSError("the folder of the running program is not known")

    # ---- reads --------------------------------------------------------------------

    def _read(self, section: bytes, key: bytes) -> bytes:
        buf = _value_buffer
        size = len(buf)
        for attempt in range(2):
            lib.KW_ReadIniString_Ex(section, key, buf, size)
            value = buf.value
            if len(value) + 1 < size:
                return value
            # No value is longer than its file.
            try:
                room = os.stat(self._path).st_size + 2
            except OSError:
                room = 0
            if attempt or room <= size or room > 0xFFFFFFFF:
                raise LimitError(f"{self._path}: the value of {decode(key)} is longer than it reads")
            buf = ctypes.create_string_buffer(room)
            size = room
        raise AssertionError("unreachable")

    def _key_records(self, section: bytes) -> list[bytes]:
        # Each line's name (before "="), trimmed; cut to 49 characters by the library.
        count = 1024
        while True:
            out = ctypes.create_string_buffer(_native.KEY_RECORD * count)
            n = lib.KW_GetAllKeys_Ex(section, out, count)
            raw = ctypes.string_at(out, _native.KEY_RECORD * n)
            names = []
            for k in range(n):
                base = _native.KEY_RECORD * k
                record = raw[base : base + _native.KEY_RECORD]
                name = record[: _native.KEY_NAME_ROOM + 1].split(b"\0", 1)[0]
                value = record[_native.KEY_NAME_ROOM + 1 :].split(b"\0", 1)[0]
                if name or value:
                    names.append(name)
            if n < count:
                return names
            if count == 65535:
                raise LimitError(f"{self._path}: the section holds more keys than the library lists")
            count = min(count * 4, 65535)

    def _listed(self, section: bytes, key: bytes) -> bool:
        wanted = trimmed(key)[: _native.KEY_NAME_ROOM]
        return any(_same_name(trimmed(name), wanted) for name in self._key_records(section))

    @overload
    def get(self, section: str, key: str) -> Optional[str]: ...
    @overload
    def get(self, section: str, key: str, default: T) -> Union[str, T]: ...

    def get(self, section: str, key: str, default: object = None) -> object:
        """The value of ``key`` in ``section``, or ``default`` when the key is missing.

        A value in matching quotes comes back without them, as Windows reads it.
        """
        s, k = _section_name(section), _key_name(key)
        with _native.profile_lock:
            self._select()
            value = self._read(s, k)
            if not value and not self._listed(s, k):
                return default
        return decode(value)

    def get_int(self, section: str, key: str, default: int = 0) -> int:
        """The value read as the Windows profile integer read takes it, or ``default`` when missing.

        Decimal, or hex, octal and binary after ``0x``, ``0o``, ``0b``; the
        32-bit result wraps; a value that is not a number reads as 0, as a C host
        of the library reads it.
        """
        s, k = _section_name(section), _key_name(key)
        with _native.profile_lock:
            self._select()
            value = self._read(s, k)
            if not value and not self._listed(s, k):
                return default
            return int(lib.KW_Ini_GetInt_Ex(s, k))

    def _block_size(self, section: bytes, key: bytes) -> Optional[int]:
        text = self._read(section, key)
        if not text and not self._listed(section, key):
            return None
        if len(text) % 2 or text.strip(b"0123456789abcdefABCDEF"):
            raise ValueError(f"the value of {decode(key)} is not hex text")
        size = len(text) // 2
        if size > _native.MAX_BLOCK:
            raise LimitError(
                f"the block of {decode(key)} holds {size} bytes; "
                f"the library reads {_native.MAX_BLOCK} of them"
            )
        return size

    @overload
    def get_bytes(self, section: str, key: str) -> Optional[bytes]: ...
    @overload
    def get_bytes(self, section: str, key: str, default: T) -> Union[bytes, T]: ...

    def get_bytes(self, section: str, key: str, default: object = None) -> object:
        """A byte block stored as hex text, or ``default`` when the key is missing.

        ValueError when the stored value is not hex text.
        """
        return self._read_block(section, key, default, lib.KW_ini_ReadHex_Ex, counted=True)

    @overload
    def get_scrambled(self, section: str, key: str, *, scrambler: Scrambler = ...) -> Optional[bytes]: ...
    @overload
    def get_scrambled(
        self, section: str, key: str, default: T, *, scrambler: Scrambler = ...
    ) -> Union[bytes, T]: ...

    def get_scrambled(
        self, section: str, key: str, default: object = None, *, scrambler: Scrambler = "second"
    ) -> object:
        """A byte block stored scrambled (``"first"`` or ``"second"`` scrambler), or ``default``.

        The scramblers hide bytes from a casual look and protect nothing.
        """
        return self._read_block(section, key, default, _scrambled_reader(scrambler), counted=False)

    def _read_block(self, section: str, key: str, default: object, read: Any, counted: bool) -> object:
        """A block read by ``read`` into a buffer of its stored size; ``counted``: the
        reader's result is the length, else the stored size is."""
        s, k = _section_name(section), _key_name(key)
        with _native.profile_lock:
            self._select()
            size = self._block_size(s, k)
            if size is None:
                return default
            out = ctypes.create_string_buffer(max(size, 1))
            n = read(s, k, out, size) if size else 0
            return ctypes.string_at(out, n if counted else size)

    def sections(self, prefix: str = "") -> list[str]:
        """The section names, in file order; only those that begin with ``prefix`` (case matters)."""
        p = encode(prefix, "prefix")
        with _native.profile_lock:
            self._select()
            if p:
                self._section_list(b"")  # raises when the whole list is cut
            return [decode(name) for name in self._section_list(p) if name]

    def _section_list(self, prefix: bytes) -> list[bytes]:
        slots = _native.SECTION_LIST // 2 + 1  # the 10,000 bytes list at most 5,000 names
        out = ctypes.create_string_buffer(_native.SECTION_SLOT * slots)
        n = lib.KW_GetSections_Ex(out, prefix)
        raw = ctypes.string_at(out, _native.SECTION_SLOT * n)
        names = []
        listed = 0
        for k in range(n):
            name = raw[_native.SECTION_SLOT * k : _native.SECTION_SLOT * (k + 1)].split(b"\0", 1)[0]
            if len(name) >= _native.SECTION_SLOT - 1:
                raise LimitError(
                    f"{self._path}: a section name is longer than the "
                    f"{_native.SECTION_SLOT - 1} characters the library lists"
                )
            listed += len(name) + 1
            names.append(name)
        if not prefix and listed + 2 >= _native.SECTION_LIST:
            raise LimitError(
                f"{self._path}: the section names pass the {_native.SECTION_LIST} bytes the library lists"
            )
        return names

    def _has_section(self, section: bytes) -> bool:
        wanted = trimmed(section)
        return any(_same_name(trimmed(name), wanted) for name in self._section_list(b""))

    def keys(self, section: str) -> list[str]:
        """The key names of ``section`` in file order, each once; [] for a missing section."""
        s = _section_name(section)
        with _native.profile_lock:
            self._select()
            names = self._key_records(s)
        seen: set[bytes] = set()
        out = []
        for name in names:
            name = trimmed(name)
            if len(name) >= _native.KEY_NAME_ROOM:
                raise LimitError(
                    f"{self._path}: key names of {_native.KEY_NAME_ROOM} characters or more "
                    "are not listed whole; read them by name"
                )
            folded = _ascii_lower(name)
            if folded not in seen:
                seen.add(folded)
                out.append(decode(name))
        return out

    def items(self, section: str) -> list[tuple[str, str]]:
        """The (key, value) pairs of ``section``, each value read whole as :meth:`get` reads it."""
        return [(key, self.get(section, key, "")) for key in self.keys(section)]

    # ---- writes -------------------------------------------------------------------

    def _check_is_text(self) -> None:
        if self._force:
            return
        try:
            with open(self._path, "rb") as f:
                data = f.read()
        except (FileNotFoundError, IsADirectoryError, NotADirectoryError):
            return  # the write says what is wrong
        if data[:2] in (b"\xff\xfe", b"\xfe\xff"):
            raise ValueError(f"{self._path}: a UTF-16 file, which the library reads as empty (force=True writes it)")
        found = _CONTROL.search(data)
        if found:
            raise ValueError(
                f"{self._path}: not a text file (byte 0x{data[found.start()]:02X} at offset "
                f"{found.start()}; force=True writes it)"
            )

    def _not_done(self, what: str, back: Optional[bytes]) -> OSError:
        folder = os.path.dirname(self._path)
        if not os.path.isdir(folder):
            return FileNotFoundError(errno.ENOENT, f"{what}: no such folder", folder)
        if os.path.isdir(self._path):
            return IsADirectoryError(errno.EISDIR, f"{what}: is a folder", self._path)
        if os.path.exists(self._path) and not os.access(self._path, os.W_OK):
            return PermissionError(errno.EACCES, f"{what}: the file is not writable", self._path)
        if not os.access(folder, os.W_OK | os.X_OK):
            return PermissionError(errno.EACCES, f"{what}: the folder is not writable", folder)
        if back:
            shown = decode(back[:60]) + ("..." if len(back) > 60 else "")
            return OSError(f"{self._path}: {what} as given: it reads back as {shown!r}")
        return OSError(f"{self._path}: {what} (nothing reads back)")

    def set(self, section: str, key: str, value: Union[str, int]) -> None:
        """Stores ``value`` (a str, or an int written in decimal) and checks that it reads back.

        ValueError for text that would not read back as written: an empty value,
        a line break, blanks at either end (wrap such a value in quotes: the
        quotes are dropped when read). OSError when the write did not land.
        """
        s, k = _section_name(section), _key_name(key)
        self._check_is_text()
        if isinstance(value, int) and not isinstance(value, bool):
            if not -(2**31) <= value < 2**31:
                raise ValueError(f"the library stores 32-bit integers: {value}")
            want = str(value).encode()
            with _native.profile_lock:
                self._select()
                lib.KW_Ini_WriteInt_Ex(s, k, value)
                back = self._read(s, k)
        else:
            if not isinstance(value, str):
                raise TypeError(f"value must be str or int, not {type(value).__name__}")
            v = _value_text(value)
            want = _as_read_back(v)
            with _native.profile_lock:
                self._select()
                lib.KW_WriteIniString_Ex(s, k, v)
                back = self._read(s, k)
        if back != want:
            raise self._not_done("the value was not stored", back)

    def set_bytes(self, section: str, key: str, data: BytesLike) -> None:
        """Stores 1 to 32,767 bytes as hex text (two upper-case digits a byte), read back."""
        self._write_block(section, key, data, None)

    def set_scrambled(
        self, section: str, key: str, data: BytesLike, *, scrambler: Scrambler = "second"
    ) -> None:
        """Stores 1 to 32,767 bytes as the hex text of their scrambled form, read back."""
        self._write_block(section, key, data, scrambler)

    def _write_block(
        self, section: str, key: str, data: BytesLike, scrambler: Optional[Scrambler]
    ) -> None:
        s, k = _section_name(section), _key_name(key)
        raw = as_bytes(data)
        if not 1 <= len(raw) <= _native.MAX_BLOCK:
            raise ValueError(f"a block holds 1 to {_native.MAX_BLOCK} bytes, not {len(raw)}")
        n = len(raw)
        self._check_is_text()
        back = ctypes.create_string_buffer(n)
        with _native.profile_lock:
            self._select()
            if scrambler is None:
                lib.KW_ini_WriteHex_Ex(s, k, raw, n)
                lib.KW_ini_ReadHex_Ex(s, k, back, n)
            else:
                write = _scrambled_writer(scrambler)
                read = _scrambled_reader(scrambler)
                write(s, k, raw, n)
                read(s, k, back, n)
            stored = self._read(s, k)
        if ctypes.string_at(back, n) != raw or len(stored) != 2 * n:
            raise self._not_done("the block was not stored", stored)

    def delete(self, section: str, key: str) -> None:
        """Removes ``key``; nothing happens when it is missing. OSError when it stays."""
        s, k = _section_name(section), _key_name(key)
        self._check_is_text()
        with _native.profile_lock:
            self._select()
            lib.KW_Ini_DeleteKey_Ex(s, k)
            stays = os.path.exists(self._path) and self._listed(s, k)
        if stays:
            raise self._not_done("the key was not deleted", None)

    def delete_section(self, section: str) -> None:
        """Removes the section and all its keys; nothing happens when it is missing."""
        raw = encode(section, "section")
        if not raw:
            raise ValueError("the empty section name")
        s = _section_text(raw, section)
        self._check_is_text()
        with _native.profile_lock:
            self._select()
            lib.KW_Ini_DeleteSection_Ex(s)
            stays = os.path.exists(self._path) and self._has_section(s)
        if stays:
            raise self._not_done("the section was not deleted", None)

    # ---- the mapping --------------------------------------------------------------

    def __getitem__(self, section: str) -> "Section":
        """The section of that name; KeyError when the file has none."""
        s = _section_name(section)
        with _native.profile_lock:
            self._select()
            found = self._has_section(s)
        if not found:
            raise KeyError(section)
        return Section(self, section)

    def __contains__(self, section: object) -> bool:
        if not isinstance(section, str) or "\0" in section:
            return False
        raw = encode(section, "section")
        with _native.profile_lock:
            self._select()
            return self._has_section(raw)

    def __iter__(self) -> Iterator[str]:
        return iter(self.sections())

    def __len__(self) -> int:
        return len(self.sections())

    def __delitem__(self, section: str) -> None:
        if section not in self:
            raise KeyError(section)
        self.delete_section(section)

    def section(self, name: str) -> "Section":
        """A view of the section ``name``, which need not exist yet (writes create it)."""
        _section_name(name)
        return Section(self, name)


class Section(MutableMapping[str, str]):
    """One section of a :class:`Profile`, as a mapping of key to value."""

    __slots__ = ("_profile", "_name")

    def __init__(self, profile: Profile, name: str) -> None:
        """A view of the section ``name`` of ``profile``."""
        self._profile = profile
        self._name = name

    @property
    def name(self) -> str:
        """The section name as given."""
        return self._name

    def __repr__(self) -> str:
        return f"<kwendel.Section {self._name!r} of {self._profile!r}>"

    def __getitem__(self, key: str) -> str:
        """The value; KeyError when the key is missing."""
        value = self._profile.get(self._name, key)
        if value is None:
            raise KeyError(key)
        return value

    def __setitem__(self, key: str, value: str) -> None:
        self._profile.set(self._name, key, value)

    def __delitem__(self, key: str) -> None:
        if self._profile.get(self._name, key) is None:
            raise KeyError(key)
        self._profile.delete(self._name, key)

    def __contains__(self, key: object) -> bool:
        if not isinstance(key, str):
            return False
        try:
            return self._profile.get(self._name, key) is not None
        except ValueError:  # a name the library refuses is in no file
            return False

    def __iter__(self) -> Iterator[str]:
        return iter(self._profile.keys(self._name))

    def __len__(self) -> int:
        return len(self._profile.keys(self._name))


def _scrambled_reader(scrambler: Scrambler) -> Any:
    if scrambler == "first":
        return lib.KW_ReadIniEnc_Ex
    if scrambler == "second":
        return lib.KW_ReadIniEnc_ExB3A7
    raise ValueError(f"the scrambler is 'first' or 'second', not {scrambler!r}")


def _scrambled_writer(scrambler: Scrambler) -> Any:
    if scrambler == "first":
        return lib.KW_WriteIniEnc_Ex
    if scrambler == "second":
        return lib.KW_WriteIniEnc_ExB3A7
    raise ValueError(f"the scrambler is 'first' or 'second', not {scrambler!r}")


# The first buffer a value is read into (under _native.profile_lock); a value
# that fills it is read again into a buffer of the file's size.
_value_buffer = ctypes.create_string_buffer(_native.FIRST_VALUE_BUFFER)
