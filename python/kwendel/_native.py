"""The shared library and the C prototypes of its 79 exports.

Nothing here is public: the modules beside it wrap these calls in Python types.
The library is found in this order: the file named by the environment variable
``KWENDEL_LIBRARY``; the copy inside this package (the wheel's); the system's
``libkwendel.so.2`` (the Debian package). On Windows, ``Kwendel.dll`` of the
interpreter's width, in ``win64/`` or ``win32/`` beside this file.
"""

from __future__ import annotations

import ctypes
import os
import sys
import threading
from ctypes import (
    POINTER,
    Structure,
    c_char_p,
    c_double,
    c_int16,
    c_int32,
    c_long,
    c_uint8,
    c_uint16,
    c_uint32,
    c_void_p,
)
from typing import Any

__all__ = ["lib", "library_path", "SYSTEMTIME", "TM", "shared_result_lock", "profile_lock"]

# The library's own limits, from its header.
MAX_BLOCK = 32767  # bytes of one stored block or one hex-text call
FIRST_VALUE_BUFFER = 4096  # the first buffer a profile value is read into
MAX_PATH = 259  # the longest resolved profile path
SECTION_SLOT = 100  # one name of a section list
SECTION_LIST = 10000  # the bytes of section names the library lists
KEY_RECORD = 150  # one line of a key list
KEY_NAME_ROOM = 49  # characters of a key name a key list holds
MAX_CSTR_BYTES = 16160  # bytes the array-initialiser text takes
WORK_TEXT = 100  # the work texts of the text helpers


class SYSTEMTIME(Structure):
    """The Windows calendar record (eight 16-bit fields)."""

    _fields_ = [
        ("wYear", c_uint16),
        ("wMonth", c_uint16),
        ("wDayOfWeek", c_uint16),
        ("wDay", c_uint16),
        ("wHour", c_uint16),
        ("wMinute", c_uint16),
        ("wSecond", c_uint16),
        ("wMilliseconds", c_uint16),
    ]


_TM_FIELDS: list[tuple[str, Any]] = [
    ("tm_sec", ctypes.c_int),
    ("tm_min", ctypes.c_int),
    ("tm_hour", ctypes.c_int),
    ("tm_mday", ctypes.c_int),
    ("tm_mon", ctypes.c_int),
    ("tm_year", ctypes.c_int),
    ("tm_wday", ctypes.c_int),
    ("tm_yday", ctypes.c_int),
    ("tm_isdst", ctypes.c_int),
]
if sys.platform != "win32":  # glibc's struct tm has two more fields
    _TM_FIELDS += [("tm_gmtoff", c_long), ("tm_zone", c_char_p)]


class TM(Structure):
    """The C library's ``struct tm``."""

    _fields_ = _TM_FIELDS


def _candidates() -> list[str]:
    here = os.path.dirname(os.path.abspath(__file__))
    found: list[str] = []
    env = os.environ.get("KWENDEL_LIBRARY")
    if env:
        return [env]
    if sys.platform == "win32":
        width = "win64" if ctypes.sizeof(c_void_p) == 8 else "win32"
        found.append(os.path.join(here, width, "Kwendel.dll"))
    else:
        found.append(os.path.join(here, "libkwendel.so.2"))
        found.append("libkwendel.so.2")  # the system's, by the dynamic loader's search
    return found


def _load() -> tuple[ctypes.CDLL, str]:
    tried: list[str] = []
    for name in _candidates():
        if os.sep in name and not os.path.exists(name):
            tried.append(f"{name}: no such file")
            continue
        try:
            return ctypes.CDLL(name), name
        except OSError as e:
            tried.append(f"{name}: {e}")
    raise ImportError("the Kwendel library was not found: " + "; ".join(tried))


lib, library_path = _load()

# The shared result buffer and the default profile path are state of the whole
# library: calls that use them hold these locks (ctypes lets go of the GIL).
shared_result_lock = threading.Lock()
profile_lock = threading.Lock()

_u8p = c_void_p  # uint8_t *: bytes and buffers pass without a copy, or an address
_out = c_void_p  # char * written by the call
_i16p = POINTER(c_int16)
_stp = POINTER(SYSTEMTIME)
_tmp = POINTER(TM)

_PROTOTYPES: dict[str, tuple[Any, list[Any]]] = {
    # profile store
    "KW_SetIniPath_Ex": (c_int32, [c_char_p]),
    "KW_ReadIniString_Ex": (None, [c_char_p, c_char_p, _out, c_uint32]),
    "KW_WriteIniString_Ex": (None, [c_char_p, c_char_p, c_char_p]),
    "KW_Ini_GetInt_Ex": (c_int32, [c_char_p, c_char_p]),
    "KW_Ini_GetLong_Ex": (c_int32, [c_char_p, c_char_p]),
    "KW_Ini_WriteInt_Ex": (None, [c_char_p, c_char_p, c_int32]),
    "KW_Ini_WriteLong_Ex": (None, [c_char_p, c_char_p, c_int32]),
    "KW_Ini_DeleteKey_Ex": (None, [c_char_p, c_char_p]),
    "KW_Ini_DeleteSection_Ex": (None, [c_char_p]),
    "KW_ini_WriteHex_Ex": (c_int32, [c_char_p, c_char_p, _u8p, c_int32]),
    "KW_ini_ReadHex_Ex": (c_int32, [c_char_p, c_char_p, _u8p, c_uint32]),
    "KW_WriteIniEnc_Ex": (None, [c_char_p, c_char_p, _u8p, c_int32]),
    "KW_ReadIniEnc_Ex": (None, [c_char_p, c_char_p, _u8p, c_int32]),
    "KW_WriteIniEnc_ExB3A7": (None, [c_char_p, c_char_p, _u8p, c_int32]),
    "KW_ReadIniEnc_ExB3A7": (None, [c_char_p, c_char_p, _u8p, c_int32]),
    "KW_WriteIniEnc": (None, [c_char_p, c_char_p, _u8p, c_int32]),
    "KW_ReadIniEnc": (None, [c_char_p, c_char_p, _u8p, c_int32]),
    "KW_GetSections": (c_uint16, [c_char_p, c_char_p]),
    "KW_GetSections_Ex": (c_uint16, [c_char_p, c_char_p]),
    "KW_GetSections_Ex2": (c_uint16, [c_char_p, c_char_p, c_char_p]),
    "KW_GetAllKeys_Ex": (c_uint16, [c_char_p, c_char_p, c_int32]),
    # calendar time
    "KW_Time_SYSTEMTIME2tm": (None, [_tmp, SYSTEMTIME]),
    "KW_Time_tm2SYSTEMTIME": (None, [_stp, TM]),
    "KW_Time_tm2String": (None, [c_char_p, TM]),
    "KW_Time_st2String": (None, [c_char_p, SYSTEMTIME]),
    "KW_Time_String2tm": (None, [_tmp, c_char_p]),
    "KW_Time_String2st": (None, [_stp, c_char_p]),
    "KW_Time_GetLocalTimeString": (None, [c_char_p]),
    "Short2Time": (None, [_i16p, c_char_p]),
    "Short2DateTime": (None, [_i16p, c_char_p]),
    "Byte2DateTime": (None, [_u8p, c_char_p]),
    "Time2Short": (None, [c_char_p, _i16p]),
    "Datetime2Short": (None, [c_char_p, _i16p]),
    "Datetime2Byte": (None, [c_char_p, _u8p]),
    "SystemTimeCmp": (c_int32, [_stp, _stp, c_uint16]),
    "DaysDiff": (c_int32, [_stp, _stp]),
    "KW_Time_DaysDiffSecond": (c_int32, [_stp, _stp]),
    "KW_Time_AddMinutes": (None, [_tmp, c_int32]),
    "KW_Time_SubbMinutes": (None, [_tmp, c_int32]),
    "KW_utc_Second2Systemtime": (None, [_stp, c_uint32]),
    "KW_utc_Second2tm": (None, [_tmp, c_uint32]),
    "KW_utc_Systemtime2Second": (c_uint32, [SYSTEMTIME]),
    "KW_utc_tm2Second": (c_uint32, [TM]),
    "KW_utc_string2Second": (c_uint32, [c_char_p]),
    "KW_utc_GetTimeZoneOffset": (c_int32, []),
    "KW_utc_GetUtcTime": (c_uint32, []),
    "KW_utc_Second2String": (None, [c_char_p, c_uint32]),
    "KW_utc_Second2String_ret": (c_void_p, [c_char_p, c_uint32]),
    # bytes, hex and numbers
    "FindChar": (c_int32, [_u8p, c_uint8, c_int32]),
    "Hex2Char": (None, [_u8p, _out, c_int32]),
    "Hex2Char_ret": (c_void_p, [_u8p, c_char_p, c_int32]),
    "Str2Hex": (None, [_u8p, _u8p, c_int16]),
    "Hex2StrEx": (None, [_u8p, c_char_p]),
    "StrEx2Hex": (None, [c_char_p, _u8p]),
    "hex2BCD": (None, [_u8p, _u8p, c_int16]),
    "BCD2hex": (None, [_u8p, _u8p, c_int16]),
    "KW_Hex2LongBE": (None, [POINTER(c_uint32), _u8p, c_uint32]),
    "KW_Long2HexBE": (None, [_u8p, c_uint32, c_uint32]),
    "Int2Str": (c_void_p, [c_char_p, c_uint32, c_char_p, c_int32]),
    "Str2Int": (c_uint32, [c_char_p]),
    "GenChekSum": (c_uint8, [_u8p, c_int16]),
    "GenChekSumInvert": (c_uint8, [_u8p, c_int16]),
    "KW_CRC16_Get8": (c_uint16, [_u8p, c_int32]),
    "nMemCmp": (c_int32, [_i16p, _i16p, c_int16]),
    "nMemCpy": (None, [_i16p, _i16p, c_int16]),
    "nMemSet": (None, [_i16p, c_uint16, c_int16]),
    "KW_MyTrim": (None, [c_char_p]),
    "KW_TrimZero": (None, [c_char_p]),
    "KW_AsciiConvert": (None, [c_int32, c_char_p, c_char_p]),
    # dumps and system helpers
    "KW_sprintfHex": (None, [c_char_p, c_char_p, _u8p, c_uint32, c_char_p, c_char_p, c_uint32]),
    "KW_sprintfINT32": (None, [c_char_p, c_char_p, c_int32, c_char_p, c_int32]),
    "KW_strcpyNbytes": (None, [c_char_p, c_char_p, c_char_p, c_uint32, c_char_p]),
    "KW_sprintfToCstr": (c_void_p, [c_char_p, _u8p, c_int32]),
    "KW_output_cstr": (c_void_p, [c_char_p, _u8p, c_uint32]),
    "KW_SimpleXOR": (None, [_u8p, c_uint32, c_uint8]),
    "KW_SimpleEncrypt": (None, [_u8p, c_uint32, c_uint8]),
    "KW_SimpleDecrypt": (None, [_u8p, c_uint32, c_uint8]),
    "KW_AccurateDelayMs": (c_int32, [c_double]),
    "CopyToClipboard": (c_int32, [c_char_p]),
}

EXPORTS = tuple(_PROTOTYPES)

for _name, (_restype, _argtypes) in _PROTOTYPES.items():
    _fn = getattr(lib, _name)
    _fn.restype = _restype
    _fn.argtypes = _argtypes
