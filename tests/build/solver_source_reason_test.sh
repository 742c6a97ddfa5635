#!/usr/bin/env bash
# Where the solver program's source cannot be fetched, tools/solver/build-solver.sh says why: the
# lines of apt's update that name the failed fetch, that the entries name no source archive, or
# apt's own words when the lists were fetched. apt-get's closing sentence that sources.list needs
# 'deb-src' URIs names no cause: a private list that failed to download ends in it as well.
# apt-get, apt-cache and dpkg-query are stand-ins on PATH that answer as each case has it; nothing
# of the machine's apt is read or run (the stand-in apt-get asks the real apt-config, over a
# configuration of the test's own, which hooks its update would run: none, since the machine's
# hooks after an update are for its own lists), and the script works in a folder of the test's own.
#   solver_source_reason_test.sh SOURCE_TREE
set -euo pipefail
source="$(cd "$1" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/kestrum-solver-source-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
# calculix-ccx of the version the hooks were written for, with no source entry of the machine's.
cat >"$work/bin/dpkg-query" <<EOF
#!/bin/sh
printf '%s' "$(sed -n 's/^hooks_version=//p' "$source/tools/solver/build-solver.sh")-1"
EOF
printf '#!/bin/sh\nexit 0\n' >"$work/bin/apt-cache"
# The machine's configuration as the stand-in sees it: no file of the machine's, and hooks after an
# update and after dpkg, as a machine's catalogue refresh sets them.
mkdir -p "$work/apt-parts"
cat >"$work/apt.conf" <<EOF
Dir::Etc::Parts "$work/apt-parts";
Dir::Etc::Main "/dev/null";
APT::Update::Post-Invoke-Success { "refresh the catalogue"; };
APT::Update::Post-Invoke { "refresh after any update"; };
DPkg::Post-Invoke { "refresh after dpkg"; };
EOF
# apt-get update and apt-get source print the case's lines and exit with its status. The update
# also writes the hooks it would run, as the real apt-config reads them with its options (-o, -c)
# over that configuration, to hooks.txt.
cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    -o | -c) options+=("$1" "$2"); shift ;;
    update | source) verb="$1" ;;
  esac
  shift
done
if [ "$verb" = update ]; then
  APT_CONFIG="$FAKE_APT_CONFIG" apt-config "${options[@]}" dump | grep -E 'Invoke(-Success)?:: ' >"$FAKE_APT/hooks.txt"
fi
printf '%b' "$(cat "$FAKE_APT/$verb.out")"
printf '%b' "$(cat "$FAKE_APT/$verb.err")" >&2
exit "$(cat "$FAKE_APT/$verb.status")"
EOF
chmod +x "$work/bin/"*

# The archive the cases' entries name: the machine's first, as apt would print it, or a folder of
# the test's own where the machine lists none. No archive is reached: apt-get is a stand-in.
archive="$(sed -n 's/^[[:space:]]*deb\(-src\)\?[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\3/p' \
  /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n 1 || true)"
[ -n "$archive" ] || archive="$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]\+\).*/\1/p' \
  /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 || true)"
[ -n "$archive" ] || archive="file://$work/archive"
archive="${archive%/}"
host="${archive#*://}"
host="${host%%/*}"
generic="E: You must put some 'deb-src' URIs in your sources.list"
failed_fetch="W: Failed to fetch $archive/dists/stable/InRelease  Temporary failure resolving '$host'"
ignored="W: Some index files failed to download. They have been ignored, or old ones used instead."
no_release="E: The repository '$archive stable Release' does not have a Release file."
no_version="E: Can not find version '2.20-1' of package 'calculix-ccx'"
entries="deb-src $archive stable main"
faults=()
# name | entries | update status | update output | source status | source errors | said | not said
while IFS='|' read -r name listed update_status update_out source_status source_err said not_said; do
  case="$work/$name"
  mkdir -p "$case/entries" "$case/apt"
  printf '%s\n' "$listed" >"$case/entries/solver.list"
  printf '%s' "$update_out" >"$case/apt/update.out"
  : >"$case/apt/update.err"
  printf '%s' "$update_status" >"$case/apt/update.status"
  : >"$case/apt/source.out"
  printf '%s' "$source_err" >"$case/apt/source.err"
  printf '%s' "$source_status" >"$case/apt/source.status"
  status=0
  PATH="$work/bin:$PATH" FAKE_APT="$case/apt" FAKE_APT_CONFIG="$work/apt.conf" KESTRUM_SOLVER_SOURCE_ENTRIES="$case/entries" \
    bash "$source/tools/solver/build-solver.sh" "$case/cache/solver-key/ccx" >"$case/out.txt" 2>&1 || status=$?
  [ "$status" = 1 ] || faults+=("$name: build-solver.sh exited with $status, not 1")
  for line in "$said" "cannot be had from this machine's package archives"; do
    grep -qF -- "$line" "$case/out.txt" || faults+=("$name: the reason \"$line\" was not said: $(tr '\n' ' ' <"$case/out.txt")")
  done
  [ -z "$not_said" ] || ! grep -qF -- "$not_said" "$case/out.txt" ||
    faults+=("$name: \"$not_said\" was said: $(tr '\n' ' ' <"$case/out.txt")")
  # The private update runs none of the machine's hooks.
  if [ ! -f "$case/apt/hooks.txt" ]; then
    faults+=("$name: apt-get update was not run")
  elif [ -s "$case/apt/hooks.txt" ]; then
    faults+=("$name: the private apt-get update would run the machine's hooks: $(tr '\n' ' ' <"$case/apt/hooks.txt")")
  fi
done <<CASES
lists_not_fetched|$entries|0|Err:1 $archive stable InRelease\n  Temporary failure resolving '$host'\n$failed_fetch\n$ignored\n|100|$generic\n|$failed_fetch|$generic
update_failed|$entries|100|$no_release\n|100|$generic\n|$no_release|
no_source_entries|deb $archive stable main|0|Reading package lists...\n|100|$generic\n|names no source archive|$generic
version_not_there|$entries|0|Get:1 $archive stable InRelease [151 kB]\n|100|$no_version\n|$no_version|
CASES

if [ ${#faults[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${faults[@]}" >&2
  exit 1
fi
echo "build-solver.sh said why the solver's source could not be fetched, in every case."
