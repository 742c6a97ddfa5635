#!/usr/bin/env bash
# A build tree copied to another folder runs itself: its programs find the copy's libraries (run
# paths relative to themselves), the add-in and the copy's resource library, and the jobs run the
# copy's solver program, without LD_LIBRARY_PATH. The copy (bin/, lib/, res/ and the summary's
# picture) runs the shipped static study of the sample column as a designer runs it; the loader
# says (LD_DEBUG) where every library of every process came from and which programs started, and
# none may lie in the tree it was copied from. The copy's resource library carries a product title
# of its own, which must head the summary the script writes: resources read from the original
# would not.
#   copied_build_test.sh BUILD_TREE SOURCE_TREE
set -euo pipefail
build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"
work="$build/copied-build"
copy="$work/copy"
rm -rf "$work"
mkdir -p "$copy" "$work/run" "$work/user" "$work/loader"

# Hard links where the file system has them (the copy lies in the tree), else copies.
for part in bin lib res ondrl.jpg; do
  cp -al "$build/$part" "$copy/" 2>/dev/null || cp -a "$build/$part" "$copy/"
done
# The product title heads the summary the script writes.
title="Kestrum Inside for Mechanical Desktop V6.2"
marked="$title (copied build)"
module="$copy/res/ZqFEA_ENU.dll"
sed "s/\"$title\"/\"$marked\"/" "$build/res/ZqFEA_ENU.dll" >"$module.new"
mv "$module.new" "$module"
grep -qF "\"$marked\"" "$module" || { echo "FAIL: the copy's resource library has no product title to mark" >&2; exit 1; }

sed "s|@BUILD@|$copy|g" "$source/data/demo/study_static.scr" >"$work/run/study_static.scr"
status=0
(cd "$work/run" && env -u LD_LIBRARY_PATH -u LD_PRELOAD KESTRUM_USER_DIR="$work/user" \
  KESTRUM_CONFIG="$work/user/kestrum.ini" XDG_CONFIG_HOME="$work/user/config" HOME="$work/user" \
  LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/loader/ld" "$copy/bin/cadhost" --script study_static.scr \
  >"$work/output.txt" 2>&1) || status=$?
faults=()
[ "$status" = 0 ] || faults+=("the host exited with $status")
grep -q "Analysis Job ColumnJob1: Completed" "$work/output.txt" || faults+=("the column's job did not complete")
grep -qF "$marked" "$work/run/study-static.txt" ||
  faults+=("the summary is not headed by the copy's product title: its resources came from elsewhere")

# Every path the loader names in the original tree must lie in the copy.
outside="$(cat "$work"/loader/ld.* | grep -oE "$build/[^ :]*" | grep -v "^$copy/" | sort -u || true)"
[ -z "$outside" ] || faults+=("the loader reached into the tree it was copied from: $(echo "$outside" | head -5 | tr '\n' ' ')")
programs="$(cat "$work"/loader/ld.* | sed -n 's/.*initialize program: //p' | sort -u)"
echo "$programs" | grep -qx "$copy/bin/cadhost" || faults+=("the copy's host did not start: $programs")
if [ -e "$build/bin/kestrum-solver" ]; then
  echo "$programs" | grep -qx "$copy/bin/kestrum-solver" ||
    faults+=("the job did not run the copy's solver program: $(echo "$programs" | tr '\n' ' ')")
fi

if [ ${#faults[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${faults[@]}" >&2
  echo "--- host output ($work/output.txt):" >&2
  tail -40 "$work/output.txt" >&2
  exit 1
fi
echo "The copied build ran its own programs, libraries, resources and solver program: $(echo "$programs" | tr '\n' ' ')"
rm -rf "$work"
