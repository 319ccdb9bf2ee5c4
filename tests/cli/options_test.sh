#!/usr/bin/env bash
# The kwendel command line: --version, short options, options anywhere, "--",
# and the batch form of the one-value commands.
# Usage: options_test.sh PROGRAM   (KW_CLI_RUNNER may name an emulator, e.g. Wine)
set -u
# shellcheck disable=SC2119  # the tables of cases come on standard input
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/cli/lib.sh
. "$here/lib.sh"

for flag in --version -V; do
  version=$(k "$flag" | tr -d '\r')
  if [[ $version =~ ^kwendel\ [0-9]+\.[0-9]+\.[0-9]+ ]]; then pass "$flag"; else fail "$flag" "got: $version"; fi
done
# The version the program prints is the public header's.
header_version=$(sed -n 's/^#define KWENDEL_VERSION_STRING "\(.*\)"$/\1/p' "$here/../../src/shared/kwendel.h")
check "--version is the header's KWENDEL_VERSION_STRING ($header_version)" "kwendel $header_version" --version

printf 123456789 >check.bin
printf 'secret' >plain.bin
printf 12 >two.bin
printf '[Device]\r\nname=pump-7\r\n' >cfg.ini
check_outputs <<'ROWS'
pump-7	ini -f cfg.ini get Device name
pump-7	ini get Device name --file cfg.ini
pump-7	ini get --file=cfg.ini Device name
0x906E	crc16 -t 123456789
0x22	checksum -i check.bin
0x22	checksum check.bin --invert
0x3132\n0x3334\n0x3536\n0x3738\n0x39	dump -w 2 check.bin
0x31 32!	dump -s ' ' --suffix ! -- two.bin
FFFFFFFF	int2str -- -1
0xFFFFFFFF	int2str -p 0x -w 8 -- -1
--help	trim -- --help
ROWS
k scramble --key 0x5A encrypt plain.bin >a.bin
k scramble encrypt plain.bin -k 0x5A >b.bin
if cmp -s a.bin b.bin && ! cmp -s a.bin plain.bin; then pass "scramble --key before and after the mode"; else fail "scramble --key before and after the mode"; fi
check_errors <<'ROWS'
2	--size given more than once	ini -f cfg.ini get-hex Device name -n 1 -n 2
2	--key needs a value	scramble xor -k
2	missing TEXT	time to-utc
2	unexpected argument b	trim a b
2	- stands alone	bcd encode 1 -
2	--width is 2, 4, 6 or 8	int2str -w 3 1
ROWS

# The batch form: with "-", one value a line in, one result a line out.
batch() {  # name, input, expected output, command...
  local name=$1
  printf '%b' "$2" >batch.in
  stdin=batch.in check "$name" "$(printf '%b' "$3")" "${@:4}"
}
batch "time to-utc -" '2038-01-19 03:14:08\r\n2020-01-01 00:00:00\n' '569646848\n0' time to-utc -
batch "time from-utc -" '569646848\n0x10' '2038-01-19 03:14:08\n2020-01-01 00:00:16' time from-utc -
batch "str2int -" '0x1234\nFF\n' '4660\n255' str2int -
batch "bcd encode -" '12\n59\n' '0x12\n0x59' bcd encode -
batch "bcd decode -" '0x12\n0x59\n' '12\n59' bcd decode -
batch "trim -" 'abc.!\n-x-\n' 'abc\n-x' trim -
batch "trimzero -" '010.000.001\n007\n' '10.0.1\n7' trimzero -
batch "int2str -" '26\n0x10\n' '001A\n0010' int2str -w 4 -
batch "code encode -" 'Hello\n' '1819-4160-4953' code encode -
batch "delay -" '0\n0.5\n' '' delay -
batch "a UTF-8 mark before the first line is skipped" '\xEF\xBB\xBF0x10\n20\n' '16\n32' str2int -
batch "crc16 --text -" '123456789\n\nA\n' '0x906E\n0x0000\n0xA3F5' crc16 --text -
batch "an empty input gives no lines" '' '' time to-utc -
printf '2020-01-01 00:00:00\nsoon\n2021-01-01 00:00:00\n' >bad.in
stdin=bad.in check_error "a bad line stops the batch with status 1" 1 "line 2: not a date-time text" time to-utc -
if [ "$(tr -d '\r' <"$work/.out")" = 0 ]; then pass "after the lines before it"; else fail "after the lines before it"; fi
finish
