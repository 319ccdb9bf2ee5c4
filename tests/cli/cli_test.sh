#!/usr/bin/env bash
# Runs the built kwendel program on real inputs and compares its output.
# Usage: cli_test.sh PROGRAM   (KW_CLI_RUNNER may name an emulator, e.g. Wine)
set -u
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

printf '123456789' >check.bin
check "crc16 file" "0x906E" crc16 check.bin
stdin=check.bin check "crc16 stdin" "0x906E" crc16 -
check "hex encode" "313233343536373839" hex encode check.bin
check "hex decode --text" "123456789" hex decode --text 313233343536373839
check "checksum" "0xDD" checksum check.bin
check "str2int" "4660" str2int 0x1234
check "int2str" "0x001A" int2str --prefix 0x --width 4 26
check "time from-utc" "2038-01-19 03:14:08" time from-utc 569646848
check "time to-utc" "569646848" time to-utc "2038-01-19 03:14:08"
check "trimzero" "192.168.1.10" trimzero 192.168.001.010
check_error "bad date" 1 "not a date-time text" time to-utc "2024-13-45 99:99:99"
check_error "odd hex" 1 "odd number" hex decode --text ABC
check_error "missing file" 1 "nope.bin" crc16 nope.bin
check_error "unknown option" 2 "unknown option" crc16 --frobnicate check.bin
check_error "unknown command" 2 "unknown command" frobnicate

check "dump" "0x31 32 33 34    35 36 37 38    39" dump --sep " " --group 4 --width 9 check.bin
check "dump lines" "$(printf '0x3132\n0x3334\n0x3536\n0x3738\n0x39')" dump --width 2 check.bin
check "cstr" "$(printf '{\\\r\n0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, };' | tr -d '\r')" cstr check.bin
check "bcd encode" "0x12 0x59" bcd encode 12 59
check "bcd decode" "12 59" bcd decode 0x12 0x59
check "time diff" "$(printf 'days 29\nseconds 2505600')" time diff "2024-03-01 00:00:00" "2024-02-01 00:00:00"
TZ=UTC0 check "time add-minutes" "2024-02-01 00:15:00" time add-minutes "2024-01-31 23:30:00" 45
TZ=UTC0 check "time tz" "0" time tz
check "trim" "abc" trim "abc.!?"
code=$(k code encode Hello)
check "code round trip" "Hello" code decode "$code"
check_error "code refused" 1 "cannot code" code encode "a b"
printf 'secret' >plain.bin
k scramble encrypt --key 0x5A plain.bin >scrambled.bin
check "scramble round trip" "secret" scramble decrypt --key 0x5A scrambled.bin
check_error "scramble without key" 2 "--key" scramble xor plain.bin

# The profile store on a file named by path.
k ini --file cfg.ini set Device name pump-7
k ini --file cfg.ini set Device port 5020
k ini --file cfg.ini set Other x1 y
check "ini get" "pump-7" ini --file cfg.ini get Device name
check "ini sections" "$(printf 'Device\nOther')" ini --file cfg.ini sections
check "ini keys" "$(printf 'name=pump-7\nport=5020')" ini --file cfg.ini keys Device
k ini --file cfg.ini set-enc Device blob DEADBEEF
check "ini get-enc" "DEADBEEF" ini --file cfg.ini get-enc Device blob
k ini --file cfg.ini set-hex Device raw 00FF7F
check "ini get-hex" "00FF7F" ini --file cfg.ini get-hex Device raw --size 3
k ini --file cfg.ini del Device port
check_error "ini del" 1 "not found" ini --file cfg.ini get Device port
k ini --file cfg.ini del-section Other
check "ini del-section" "Device" ini --file cfg.ini sections
check_error "ini short key" 2 "2 to 60" ini --file cfg.ini set Device k v
check_error "ini missing file" 1 "no such file" ini --file none.ini get Device name
check_error "ini no file" 2 "no profile file" ini get Device name
if [ "$(tr -d '\r' <cfg.ini)" = "$(printf '[Device]\nname=pump-7\nblob=2CBDCCFB\nraw=00FF7F')" ]; then
  pass "ini file content"
else
  fail "ini file content" "$(cat cfg.ini)"
fi
demo=$(k demo)
case "$demo" in *"2038-01-19 03:14:08"*"0x906E"*) pass "demo" ;; *) fail "demo" ;; esac
leftover=$(ls -A | grep -v -x -e check.bin -e plain.bin -e scrambled.bin -e cfg.ini -e .err -e .out)
if [ -n "$leftover" ]; then fail "files left behind: $leftover"; fi

finish
