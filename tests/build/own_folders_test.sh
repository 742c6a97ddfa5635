#!/usr/bin/env bash
# A run of the host and one of the study tool write nothing outside the user's folders and the
# job's, and nothing in the home (gmsh's temporary file lies in the scratch folder). Each runs under strace, which lists every call that names a file; every path that a call
# writes (a file opened for writing or made, a folder made, a rename, link, removal, a change of
# mode, owner or times) must lie in the run's own folder, the user's folders (HOME, the user folder
# with the configuration and the jobs' scratch folder, TMPDIR) or /dev. A relative path is the
# process's own folder's: the run's folder or a job's. As root, a write anywhere else succeeds,
# such as the rewrite of FLTK's system-wide /etc/fltk/fltk.org/fltk.prefs that gmsh's start used to
# make, so the calls are checked, not the files' times.
#   own_folders_test.sh BUILD_TREE SOURCE_TREE
set -euo pipefail
build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"
command -v strace >/dev/null || { echo "FAIL: strace is not installed (debian-packages lists it)" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/kestrum-own-folders-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/user" "$work/tmp" "$work/host" "$work/study"
# The home holds a file of the user's under the name of gmsh's temporary file, which gmsh removes
# from its home folder whenever it clears its model.
echo "the user's own" >"$work/home/.gmsh-tmp"

# LeakSanitizer cannot run under a tracer; the other sanitizers still do.
traced() {  # traced LOG FOLDER PROGRAM ARGS...
  local log="$1" folder="$2"
  shift 2
  (cd "$folder" && env HOME="$work/home" KESTRUM_USER_DIR="$work/user" KESTRUM_CONFIG="$work/user/kestrum.ini" \
    XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    strace -f -qq -s 4096 -e trace=%file -o "$log" "$@" >"$log.out" 2>&1)
}

# shellcheck source=written_paths.sh
source "$(dirname "${BASH_SOURCE[0]}")/written_paths.sh"

outside() {  # the written paths of a log that lie outside the run's and the user's folders
  written_paths "$1" | grep '^/' | grep -vE "^($work/|/dev/)" || true
}

faults=()
sed "s|@BUILD@|$build|g" "$source/data/demo/study_static.scr" >"$work/host/study_static.scr"
status=0
traced "$work/host.trace" "$work/host" "$build/bin/cadhost" --script study_static.scr || status=$?
[ "$status" = 0 ] || faults+=("the host exited with $status: $(tail -5 "$work/host.trace.out")")
grep -q "Analysis Job ColumnJob1: Completed" "$work/host.trace.out" || faults+=("the host's job did not complete")
written="$(outside "$work/host.trace")"
[ -z "$written" ] || faults+=("the host wrote outside the user's folders and the job's: $(echo "$written" | tr '\n' ' ')")

status=0
traced "$work/study.trace" "$work/study" "$build/bin/study" "$source/data/studies/cantilever.study" || status=$?
[ "$status" = 0 ] || faults+=("the study tool exited with $status: $(tail -5 "$work/study.trace.out")")
written="$(outside "$work/study.trace")"
[ -z "$written" ] || faults+=("the study tool wrote outside the user's folders and the job's: $(echo "$written" | tr '\n' ' ')")

# Both runs meshed; the home is as it was: the user's .gmsh-tmp kept, and no call wrote, made or
# removed anything in it.
[ "$(cat "$work/home/.gmsh-tmp" 2>/dev/null)" = "the user's own" ] || faults+=("the home's .gmsh-tmp was removed or changed")
home="$(ls -A "$work/home" | tr '\n' ' ')"
[ "$home" = ".gmsh-tmp " ] || faults+=("the home holds $home after the runs, not .gmsh-tmp alone")
for run in host study; do
  written="$(written_paths "$work/$run.trace" | grep "^$work/home/" || true)"
  [ -z "$written" ] || faults+=("the $run run wrote or removed in the home: $(echo "$written" | sort -u | tr '\n' ' ')")
done

# The check sees writes at all: both runs wrote their job's files in the user's scratch folder.
for run in host study; do
  written_paths "$work/$run.trace" | grep -q "^$work/user/scratch/" || faults+=("no write of the $run run was seen")
done

if [ ${#faults[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${faults[@]}" >&2
  exit 1
fi
echo "The host and the study tool wrote only in the run's folder, the user's folders and the job's."
