#!/usr/bin/env bash
# The Python package as its users get it: builds the wheel around the library of
# BUILD_DIR (Debian's python3-build, no network), installs it with pip --no-index into a
# fresh venv, runs the pytest suite against the installed package (not the source
# tree), and mypy --strict on the package, its examples and its tests.
# The venv sees Debian's site-packages (--system-site-packages) for pytest and crcmod,
# which an offline pip cannot fetch; the package itself comes only from the wheel.
# Usage: python-test.sh BUILD_DIR (it holds libkwendel.so.2 and the kwendel program)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: python-test.sh BUILD_DIR}" && pwd)
py=/usr/bin/python3  # Debian's: another python3 may come first on PATH
work=$build/python-package  # not python/, the build folder of python/CMakeLists.txt
rm -rf "$work"
mkdir -p "$work/stage"

echo "--- wheel"
cp -r "$root/python/kwendel" "$root/python/pyproject.toml" "$root/python/setup.py" "$work/stage/"
find "$work/stage" -name __pycache__ -prune -exec rm -rf {} +
cp -L "$build/libkwendel.so.2" "$work/stage/kwendel/libkwendel.so.2"
strip --strip-unneeded "$work/stage/kwendel/libkwendel.so.2"
if ! (cd "$work/stage" && "$py" -m build --wheel --no-isolation --outdir "$work/dist") >"$work/wheel.log" 2>&1; then
  tail -30 "$work/wheel.log"
  exit 1
fi
wheel=$(ls "$work"/dist/kwendel-*-py3-none-linux_"$(uname -m)".whl)
echo "$(basename "$wheel")"
"$py" - "$wheel" <<'PY'
import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
for want in ("kwendel/__init__.py", "kwendel/py.typed", "kwendel/libkwendel.so.2"):
    assert want in names, f"the wheel lacks {want}"
assert not any(n.startswith("tests/") for n in names), "the wheel holds the tests"
PY

echo "--- pytest against the installed wheel"
"$py" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --no-index --no-deps --quiet "$wheel"
# From a folder without the sources, so only the installed package can be imported.
(cd "$work" && env -u KWENDEL_LIBRARY KWENDEL_CLI="$build/kwendel" KWENDEL_INSTALLED="$work/venv" \
   KWENDEL_EXPORTS="$root/exports/kwendel.exports" PYTHONDONTWRITEBYTECODE=1 \
   "$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests")

echo "--- mypy --strict"
(cd "$root/python" && "$py" -m mypy --strict --cache-dir "$work/mypy-cache" kwendel examples tests)

echo "--- examples"
for example in "$root"/python/examples/*.py; do
  (cd "$work" && PYTHONDONTWRITEBYTECODE=1 "$work/venv/bin/python" "$example" >/dev/null) ||
    { echo "example failed: $example"; exit 1; }
done
echo "examples run"

echo "--- the module for the system's Python (install component python)"
sysroot=$work/sysroot
cmake --install "$build" --component python --prefix "$sysroot/usr" >/dev/null
module=$sysroot/usr/lib/python3/dist-packages/kwendel
[ -f "$module/__init__.py" ] && [ -f "$module/py.typed" ] && [ ! -e "$module/libkwendel.so.2" ] ||
  { echo "component python does not install the module as the system's Python takes it"; exit 1; }
# Without a copy of its own, the module loads the system's libkwendel.so.2 (here the build's).
(cd "$work" && env -u KWENDEL_LIBRARY PYTHONPATH="$sysroot/usr/lib/python3/dist-packages" \
   LD_LIBRARY_PATH="$build" PYTHONDONTWRITEBYTECODE=1 "$py" -c '
import kwendel
assert kwendel.library_path == "libkwendel.so.2", kwendel.library_path
assert kwendel.crc16_x25(b"123456789") == 0x906E')
echo "the system module loads libkwendel.so.2"
