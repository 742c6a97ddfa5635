#!/usr/bin/env bash
# A build tree copied to another folder, and an install prefix, run themselves with the source tree
# out of reach: their programs find the tree's libraries (run paths relative to themselves), the
# add-in, the tree's resource library, its shipped data ("Root Directory": parts, material library)
# and its solver program, without LD_LIBRARY_PATH.
#   copied_build_test.sh copy BUILD_TREE SOURCE_TREE              the copy: bin/, lib/, res/, share/, the picture
#   copied_build_test.sh install BUILD_TREE SOURCE_TREE CMAKE     a prefix made by `cmake --install`
# The tree lies in a temporary folder outside the source tree. Its shipped libraries and programs
# hold no path of the source tree (the build tree lies in it) outside their debug sections. It
# runs its own copy of the shipped static study of the sample column from another folder, in a
# mount namespace where an empty file system hides the source tree (where unshare can make one:
# as root; otherwise the run says so and still checks the rest). The loader says (LD_DEBUG) where
# every library of every process came from and which programs started: none may lie in the build
# tree. The tree's resource library carries a product title of its own, which must head the summary
# the script writes: resources read from the build tree would not.
set -euo pipefail
mode="$1"
build="$(cd "$2" && pwd)"
source="$(cd "$3" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/kestrum-$mode-build-XXXXXX")"
tree="$work/tree"
trap 'rm -rf "$work"' EXIT
mkdir -p "$tree" "$work/run" "$work/user" "$work/loader" "$work/stripped"

case "$mode" in
  copy)
    # Hard links where the file system has them, else copies.
    for part in bin lib res share ondrl.jpg; do
      cp -al "$build/$part" "$tree/" 2>/dev/null || cp -a "$build/$part" "$tree/"
    done
    ;;
  install) "$4" --install "$build" --prefix "$tree" >"$work/install.txt" ;;
  *) echo "usage: copied_build_test.sh copy|install BUILD_TREE SOURCE_TREE [CMAKE]" >&2; exit 2 ;;
esac
# Where the tree's programs, libraries and resources lie, and its shipped data: a prefix keeps them
# in lib/kestrum and share/kestrum/data, with links to the programs in its bin/ (cmake/Install.cmake).
root="$tree"
[ "$mode" = copy ] || root="$tree/lib/kestrum"
data="$tree/share/kestrum/data"
faults=()

# What the tree ships holds no path of the source tree in what the loader maps (symbol tables and
# debug sections, which only a debugger reads, stripped). AddressSanitizer records the source file
# of every global it guards, whatever the compiler's prefix maps: in a sanitized build the names of
# source files are its own, and every other path (a data folder, the build tree) is a fault.
escaped_source="$(printf '%s' "$source" | sed 's/[]*.^$\\[]/\\&/g')"
source_pattern="$escaped_source/[^[:space:]\"']*"
source_files='^$'
if nm -D "$root/bin/cadhost" | grep ' __asan_init' >/dev/null; then source_files='\.(c|cc|cpp|cxx|h|hpp|hxx|f)$'; fi
for file in "$root"/bin/* "$root"/lib/* "$root"/res/*.dll; do
  [ -f "$file" ] || continue
  stripped="$work/stripped/$(basename "$file")"
  strip --strip-all -o "$stripped" "$file" 2>/dev/null || cp "$file" "$stripped"
  held="$(strings -a "$stripped" | grep -oE "$source_pattern" | grep -vE "$source_files" | sort -u || true)"
  [ -z "$held" ] || faults+=("$(basename "$file") holds paths of the source tree: $(echo "$held" | head -3 | tr '\n' ' ')")
done

# The product title heads the summary the script writes.
title="Kestrum Inside for Mechanical Desktop V6.2"
marked="$title ($mode build)"
module="$root/res/ZqFEA_ENU.dll"
sed "s/\"$title\"/\"$marked\"/" "$module" >"$module.new"
mv "$module.new" "$module"
grep -qF "\"$marked\"" "$module" || { echo "FAIL: the tree's resource library has no product title to mark" >&2; exit 1; }
sed "s|@BUILD@|$root|g" "$data/demo/study_static.scr" >"$work/run/study_static.scr"

# The leak sanitizer's suppressions lie in the source tree: the run reads a copy of them.
cp "$source/tests/lsan.supp" "$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$work/lsan.supp"
run_script() {
  cd "$work/run" && env -u LD_LIBRARY_PATH -u LD_PRELOAD KESTRUM_USER_DIR="$work/user" \
    KESTRUM_CONFIG="$work/user/kestrum.ini" XDG_CONFIG_HOME="$work/user/config" HOME="$work/user" \
    LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/loader/ld" "$tree/bin/cadhost" --script study_static.scr
}
export -f run_script
export work tree
status=0
if [ "${work#"$source"/}" = "$work" ] && unshare -m --propagation private true 2>/dev/null; then
  unshare -m --propagation private bash -c "mount -t tmpfs -o ro none '$source' && run_script" \
    >"$work/output.txt" 2>&1 || status=$?
  hidden="with the source tree hidden"
else
  run_script >"$work/output.txt" 2>&1 || status=$?
  hidden="with the source tree in reach (no mount namespace here, or the temporary folder lies in it)"
fi
[ "$status" = 0 ] || faults+=("the host exited with $status")
grep -q "Analysis Job ColumnJob1: Completed" "$work/output.txt" || faults+=("the column's job did not complete")
grep -qF "$marked" "$work/run/study-static.txt" ||
  faults+=("the summary is not headed by the tree's product title: its resources came from elsewhere")

# No path the loader names lies in the build tree.
outside="$(cat "$work"/loader/ld.* | grep -oE "$build/[^ :]*" | sort -u || true)"
[ -z "$outside" ] || faults+=("the loader reached into the build tree: $(echo "$outside" | head -5 | tr '\n' ' ')")
programs="$(cat "$work"/loader/ld.* | sed -n 's/.*initialize program: //p' | sort -u)"
echo "$programs" | grep -qxE "$tree/bin/cadhost|$root/bin/cadhost" || faults+=("the tree's host did not start: $programs")
if [ -e "$build/bin/kestrum-solver" ]; then
  echo "$programs" | grep -qx "$root/bin/kestrum-solver" ||
    faults+=("the job did not run the tree's solver program: $(echo "$programs" | tr '\n' ' ')")
fi

if [ ${#faults[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${faults[@]}" >&2
  echo "--- the host's output, run $hidden:" >&2
  tail -40 "$work/output.txt" >&2
  exit 1
fi
echo "The $mode build ran its own programs, libraries, resources, data and solver program $hidden: $(echo "$programs" | tr '\n' ' ')"
