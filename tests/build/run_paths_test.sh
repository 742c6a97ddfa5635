#!/usr/bin/env bash
# The run paths of every program and library of the build tree, and of an install prefix made from
# it, name only folders relative to the file itself ($ORIGIN) or absolute ones. The loader reads an
# empty entry ("$ORIGIN:::", a trailing ":") or a relative one as the current folder: a program run
# from a folder holding a file named like a library it needs would load that file. The programs are
# also run from a folder that holds a junk file under the name of every library they load.
#   run_paths_test.sh BUILD_TREE CMAKE
set -euo pipefail
build="$(cd "$1" && pwd)"
cmake="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/kestrum-run-paths-XXXXXX")"
trap 'rm -rf "$work"' EXIT
faults=()

# The entries of a run path that the loader would take relative to the current folder, one a line.
entries_from_current_folder() {
  local entry
  local -a entries
  IFS=: read -r -a entries <<<"$1:"  # the ':' keeps a last empty entry, which read would drop
  [ -n "$1" ] || return 0
  for entry in "${entries[@]}"; do
    case "$entry" in
      /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
      *) printf '"%s"\n' "$entry" ;;
    esac
  done
}

# The check itself, both ways: run paths the loader reads as the current folder are named, the
# others pass. A run path with a trailing ':' has an empty last entry.
while IFS='|' read -r runpath expected; do
  named="$(entries_from_current_folder "$runpath" | paste -sd' ')"
  [ "$named" = "$expected" ] || faults+=("the check names [$named] in the run path [$runpath], not [$expected]")
done <<'CASES'
$ORIGIN/../lib|
/usr/lib/x86_64-linux-gnu:$ORIGIN|
${ORIGIN}/../lib|
|
$ORIGIN:::|"" "" ""
$ORIGIN/../lib:|""
::|"" "" ""
lib|"lib"
$ORIGIN/../lib:$LIB|"$LIB"
./lib:$ORIGINAL|"./lib" "$ORIGINAL"
CASES

# Every ELF program and library under a folder (links followed: the build's solver program is one).
elf_files() {
  find -L "$1" \( -name CMakeFiles -o -name without-solver-program \) -prune -o -type f \
    ! -name '*.o' ! -name '*.a' -print | while read -r file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && echo "$file"
  done
}

scan() {  # scan TREE: every program and library of the tree, with its run path
  local tree="$1" file runpath bad
  local -i seen=0
  while read -r file; do
    seen+=1
    runpath="$(readelf -d "$file" 2>/dev/null | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p' | paste -sd:)"
    bad="$(entries_from_current_folder "$runpath" | paste -sd' ')"
    [ -z "$bad" ] || faults+=("${file#"$tree"/} has the run path [$runpath], whose entries $bad are the current folder's")
  done < <(elf_files "$tree")
  # The scan saw the programs: the host needs the tree's libraries, through its run path.
  [ "$seen" -gt 0 ] && readelf -d "$tree/bin/cadhost" | grep -q 'R\(UN\)\{0,1\}PATH.*\$ORIGIN' ||
    faults+=("the scan of $tree did not see bin/cadhost with a run path from its own folder")
}

# From a folder holding a junk file named like each library the programs load, the programs start.
start_among_junk() {  # start_among_junk TREE
  local tree="$1" folder="$work/junk" name output status
  rm -rf "$folder" && mkdir -p "$folder"
  for name in $(ldd "$tree/bin/cadhost" "$tree/bin/study" | sed -n 's/^[[:space:]]*\([^[:space:]/]*\.so[^[:space:]]*\) .*/\1/p'); do
    echo "not a library" >"$folder/$name"
  done
  [ -e "$folder/libc.so.6" ] || faults+=("no junk libc.so.6 was made: ldd listed nothing for $tree/bin")
  status=0
  output="$(cd "$folder" && "$tree/bin/cadhost" --help 2>&1)" || status=$?
  [ "$status" = 0 ] && [[ "$output" == usage:* ]] ||
    faults+=("cadhost of $tree, started among junk libraries, exited with $status: $(echo "$output" | head -2)")
  output="$(cd "$folder" && "$tree/bin/study" no-such.study 2>&1)" || true
  [[ "$output" == study:* ]] || faults+=("study of $tree, started among junk libraries: $(echo "$output" | head -2)")
}

scan "$build"
start_among_junk "$build"
"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.txt"
scan "$work/prefix"
start_among_junk "$work/prefix"

if [ ${#faults[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${faults[@]}" >&2
  exit 1
fi
echo "No run path of the build tree or of its install prefix names the current folder."
