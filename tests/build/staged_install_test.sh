#!/usr/bin/env bash
# A packager's staged install (DESTDIR=STAGE cmake --install BUILD --prefix PREFIX) lays the whole
# prefix out under STAGE and writes nothing outside it. It runs under strace, which lists every
# call that names a file; every call that writes or tries to (written_paths.sh), failed or not,
# must name a path under STAGE, or the build tree's record of what was installed
# (install_manifest.txt).
# PREFIX is a folder of the test's own that does not exist, not /usr: an install that ignores
# DESTDIR would then fail or write there, never change the machine's own programs.
#   staged_install_test.sh BUILD_TREE CMAKE
set -euo pipefail
build="$(cd "$1" && pwd)"
cmake="$2"
# shellcheck source=written_paths.sh
source "$(dirname "${BASH_SOURCE[0]}")/written_paths.sh"
command -v strace >/dev/null || { echo "FAIL: strace is not installed (debian-packages lists it)" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/kestrum-staged-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
prefix="$work/usr"
faults=()

status=0
DESTDIR="$stage" strace -f -qq -s 4096 -e trace=%file -o "$work/trace" \
  "$cmake" --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1 || status=$?
[ "$status" = 0 ] || faults+=("the staged install exited with $status: $(sed -n '/CMake Error/,$p' "$work/install.txt" | tr -s '\n ' ' ')")

written="$(written_paths "$work/trace" tried)"
outside="$(echo "$written" | grep -vE "^($stage(/|$)|$build/install_manifest\.txt$|/dev/)" || true)"
[ -z "$outside" ] || faults+=("the staged install wrote, or tried to, outside the stage: $(echo "$outside" | head -5 | tr '\n' ' ')")
[ ! -e "$prefix" ] || faults+=("the staged install made the prefix itself, $prefix")

# The prefix is whole under the stage: programs, libraries, resources, data, and the solver program
# as a file of its own (the build tree has a link to the machine's cache).
for file in bin/cadhost bin/study lib/libfea.so lib/kestrum.arx res/ZqFEA_ENU.dll share/kestrum/data/demo/study_static.scr; do
  [ -f "$stage$prefix/$file" ] || faults+=("the stage lacks $file")
done
if [ -e "$build/bin/kestrum-solver" ]; then
  solver="$stage$prefix/bin/kestrum-solver"
  [ -f "$solver" ] && [ ! -L "$solver" ] && [ -x "$solver" ] ||
    faults+=("the stage's bin/kestrum-solver is not a program of its own")
  cmp -s "$solver" "$build/bin/kestrum-solver" || faults+=("the stage's bin/kestrum-solver is not the build's")
fi
# The check sees writes at all: the programs were written into the stage.
echo "$written" | grep -qx "$stage$prefix/bin/cadhost" || faults+=("no write of bin/cadhost into the stage was seen")

if [ ${#faults[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${faults[@]}" >&2
  exit 1
fi
echo "The staged install wrote only under its stage, and the prefix is whole there."
