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
tree="lib/kestrum"
for file in bin/cadhost bin/study $tree/bin/cadhost $tree/lib/libfea.so $tree/lib/kestrum.arx $tree/res/ZqFEA_ENU.dll \
  $tree/ondrl.jpg share/kestrum/data/demo/study_static.scr; do
  [ -f "$stage$prefix/$file" ] || faults+=("the stage lacks $file")
done
# A prefix such as /usr is shared with other packages: everything of ours lies in the project's
# folders, lib/kestrum/ and share/kestrum/, but the programs' entry points, links into the tree.
while read -r file; do
  case "$file" in
    "$tree"/* | share/kestrum/*) ;;
    bin/cadhost | bin/study)
      [ -L "$stage$prefix/$file" ] && [ "$(readlink "$stage$prefix/$file")" = "../$tree/$file" ] ||
        faults+=("the entry point $file is not a link to ../$tree/$file")
      ;;
    *) faults+=("the install put $file outside the project's folders of the prefix") ;;
  esac
done < <(cd "$stage$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
if [ -e "$build/bin/kestrum-solver" ]; then
  solver="$stage$prefix/$tree/bin/kestrum-solver"
  [ -f "$solver" ] && [ ! -L "$solver" ] && [ -x "$solver" ] ||
    faults+=("the stage's bin/kestrum-solver is not a program of its own")
  cmp -s "$solver" "$build/bin/kestrum-solver" || faults+=("the stage's bin/kestrum-solver is not the build's")
fi
# The check sees writes at all: the programs were written into the stage.
echo "$written" | grep -qx "$stage$prefix/$tree/bin/cadhost" || faults+=("no write of the host into the stage was seen")

# The staged host, started through its entry point, loads the staged add-in, which finds its
# resources (the sheet) and, by its bare name, the sample part in the staged prefix's shipped data.
mkdir -p "$work/run" "$work/user"
printf '%s\n' "ARXLOAD $stage$prefix/$tree/lib/kestrum.arx" "PART plate_with_hole" \
  "CAEP_MODEL" "@show" "@click IDCANCEL" "QUIT" "N" >"$work/run/small.scr"
status=0
(cd "$work/run" && env -u LD_LIBRARY_PATH KESTRUM_USER_DIR="$work/user" KESTRUM_CONFIG="$work/user/kestrum.ini" \
  XDG_CONFIG_HOME="$work/user/config" HOME="$work/user" "$stage$prefix/bin/cadhost" --script small.scr) \
  >"$work/run.txt" 2>&1 || status=$?
[ "$status" = 0 ] || faults+=("the staged host exited with $status: $(tail -5 "$work/run.txt" | tr '\n' ' ')")
grep -q 'IDC_MODEL_NAME' "$work/run.txt" ||
  faults+=("the staged host did not show the model sheet: $(tail -5 "$work/run.txt" | tr '\n' ' ')")

if [ ${#faults[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${faults[@]}" >&2
  exit 1
fi
echo "The staged install wrote only under its stage, and the prefix is whole there."
