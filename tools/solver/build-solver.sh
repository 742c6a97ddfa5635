#!/usr/bin/env bash
# Builds the solver program: Debian's CalculiX source (the version of the installed calculix-ccx)
# compiled with its direct-solver hooks answered by CHOLMOD (cholmod_hooks.c, beside this script)
# and with film and flux routines that read temperature tables from the deck (film.f, dflux.f and
# heat_tables.c, beside it too), and with the thread settings the engine gives every job
# (platform/engine/fea/src/solve/SolverEnvironment.c and .h), which the program gives itself when it
# is run by hand (solver_start.c), with the engine's reading of the memory free (SolverMemory.c
# and .h there), by which it weighs its factor, and with the engine's ordering and weighing of the
# factor (SolverFactor.c and .h there), by which the engine weighs a mesh's factor too; a static or
# steady heat system whose factor would not fit in memory is solved by conjugate gradients with
# PETSc's algebraic multigrid (amg_solve.c).
#
#   build-solver.sh PROGRAM [JOBS [PETSC]]
#
# PETSC is the version of PETSc to compile in, as `pkg-config --modversion PETSc` gives it, or
# "none": the program is then built without the iterative solver (it says so where it would have
# used it), CHOLMOD and all else as with it. Not given, it is the installed PETSc's, else none.
#
# PROGRAM is where the program goes; CMake names it after the source version and a hash of the
# files here, in a cache outside the clone, so another clone of the same files finds it made, and
# links it into the build tree (cmake/BuildSolverProgram.cmake). Nothing is done when PROGRAM
# exists. The unpacked source and its objects stay in a build folder beside PROGRAM's folder, so
# that a change to the hooks recompiles one file. Exits 1, saying why, when the program cannot be
# made: the package is missing, of another version than the hooks', or its source cannot be had.
set -euo pipefail

# The CalculiX version the files here were written for: cholmod_hooks.c takes the place of its
# pardiso.c, film.f and dflux.f of its example routines, and another version's may differ.
hooks_version=2.20

program="${1:?usage: build-solver.sh PROGRAM [JOBS [PETSC]]}"
jobs="${2:-$(nproc 2>/dev/null || echo 2)}"
petsc="${3:-$(pkg-config --modversion PETSc 2>/dev/null || echo none)}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# The engine's rule for the solver's environment: one source, which the engine compiles too.
engine_solve="$here/../../platform/engine/fea/src/solve"
package=calculix-ccx

if [ -x "$program" ]; then
  touch "$program"  # newer than the files it was made from, for the build tool
  exit 0
fi

version="$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || true)"
if [ -z "$version" ]; then
  echo "build-solver.sh: $package is not installed (see debian-packages)" >&2
  exit 1
fi
upstream="${version%-*}"
upstream="${upstream#*:}"
if [ "$upstream" != "$hooks_version" ]; then
  echo "build-solver.sh: the installed $package is $version, CalculiX $upstream, but tools/solver was written" \
    "for CalculiX $hooks_version" >&2
  exit 1
fi
cache="$(dirname "$(dirname "$program")")"
work="$cache/solver-build-$version"
mkdir -p "$work"

# One build at a time in the shared build folder.
exec 9>"$work/lock"
flock 9
if [ -x "$program" ]; then exit 0; fi

# apt-get source from the machine's package archives. Where the machine's package sources list
# binaries only, ./run's package step makes source entries from them in the build folder and names
# that folder in KESTRUM_SOLVER_SOURCE_ENTRIES: apt then runs on a private configuration (those
# entries, package lists and cache of its own in the build folder here), so that nothing of the
# machine's is changed and no root rights are needed.
fetch_source() {
  if [ -n "$(apt-cache showsrc "$package" 2>/dev/null)" ]; then
    (cd "$work" && apt-get source "$package=$version")
    return
  fi
  local entries="${KESTRUM_SOLVER_SOURCE_ENTRIES:-}"
  if [ -z "$entries" ] || [ ! -d "$entries" ]; then
    echo "build-solver.sh: no source entries for $package (./run test, demo and bench make them)" >&2
    return 1
  fi
  local apt="$work/apt"
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  # The machine's hooks after an update (a catalogue refresh, a package manager's notice) are for its
  # own lists: this private update clears them. apt's -o can only add to a list; #clear in a
  # configuration file read after the machine's (-c) empties it.
  printf '#clear %s;\n' APT::Update::Pre-Invoke APT::Update::Post-Invoke APT::Update::Post-Invoke-Success \
    DPkg::Pre-Invoke DPkg::Post-Invoke >"$apt/no-hooks.conf"
  local options=(-c "$apt/no-hooks.conf" -o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$entries"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=$(id -un)")
  apt-get "${options[@]}" -q update >"$apt/update.log" 2>&1 || {
    tail -20 "$apt/update.log" >&2
    return 1
  }
  # A list that failed to download is a warning of the update, and apt-get source then says only
  # that sources.list needs 'deb-src' URIs: the update's own lines say why, or the entries lack them.
  (cd "$work" && apt-get "${options[@]}" source "$package=$version" 2>"$apt/source.log") && return
  {
    grep -E '^(E|W): ' "$apt/update.log" | grep -v 'Some index files failed to download' || true
    grep -v "You must put some 'deb-src' URIs" "$apt/source.log" || true
    grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' "$entries" ||
      echo "build-solver.sh: $entries names no source archive (no deb-src entry)"
  } >&2
  return 1
}

source_dir="$work/$package-$upstream"
if [ ! -f "$source_dir/ccx_$upstream/src/Makefile.inc" ]; then
  rm -rf "$source_dir"
  if ! fetch_source; then
    echo "build-solver.sh: the source of $package $version cannot be had from this machine's package" \
      "archives" >&2
    exit 1
  fi
fi

src="$source_dir/ccx_$upstream/src"
# The source's own word on its version (its banner), not the package's name for it.
source_version="$(sed -n 's/.*This is Version \([0-9][0-9.]*\).*/\1/p' "$src/ccx_$upstream.c" 2>/dev/null | head -n 1 || true)"
if [ "$source_version" != "$hooks_version" ]; then
  echo "build-solver.sh: the source in $source_dir is CalculiX ${source_version:-of no stated version}, but" \
    "tools/solver was written for CalculiX $hooks_version" >&2
  exit 1
fi
# The hooks take the place of the MKL-based PARDISO interface; its second instance is in them too.
cmp -s "$here/cholmod_hooks.c" "$src/pardiso.c" || cp "$here/cholmod_hooks.c" "$src/pardiso.c"
[ ! -s "$src/pardiso_cp.c" ] || : >"$src/pardiso_cp.c"
# The film and flux routines take the place of the source's examples; their table reader is one
# more C file of the build, and so are the thread settings the program gives itself when run by hand
# (solver_start.c, by the engine's rule in SolverEnvironment.c) and the first touch of CHOLMOD's
# large blocks on several threads (first_touch.c). The build's list of our C files is
# made anew each time, so that the source folder, which every version of these files shares, builds
# exactly the files named here.
extra_sources="heat_tables.c SolverEnvironment.c SolverMemory.c SolverFactor.c solver_start.c amg_solve.c first_touch.c"
for file in film.f dflux.f heat_tables.c solver_start.c amg_solve.c first_touch.c; do
  cmp -s "$here/$file" "$src/$file" || cp "$here/$file" "$src/$file"
done
for file in SolverEnvironment.c SolverMemory.c SolverFactor.c; do
  cmp -s "$engine_solve/$file" "$src/$file" || cp "$engine_solve/$file" "$src/$file"
done
# make knows nothing of headers: the objects that include this one are made again when it changes.
if ! cmp -s "$engine_solve/SolverEnvironment.h" "$src/SolverEnvironment.h"; then
  cp "$engine_solve/SolverEnvironment.h" "$src/SolverEnvironment.h"
  rm -f "$src/SolverEnvironment.o" "$src/solver_start.o" "$src/SolverMemory.o" "$src/pardiso.o"
fi
# The lines the program prints as it goes, as the engine reads them.
if ! cmp -s "$engine_solve/SolverProgress.h" "$src/SolverProgress.h"; then
  cp "$engine_solve/SolverProgress.h" "$src/SolverProgress.h"
  rm -f "$src/pardiso.o" "$src/amg_solve.o"
fi
if ! cmp -s "$engine_solve/SolverMemory.h" "$src/SolverMemory.h"; then
  cp "$engine_solve/SolverMemory.h" "$src/SolverMemory.h"
  rm -f "$src/SolverMemory.o" "$src/pardiso.o" "$src/amg_solve.o"
fi
if ! cmp -s "$engine_solve/SolverFactor.h" "$src/SolverFactor.h"; then
  cp "$engine_solve/SolverFactor.h" "$src/SolverFactor.h"
  rm -f "$src/SolverFactor.o" "$src/pardiso.o"
fi
if ! cmp -s "$here/first_touch.h" "$src/first_touch.h"; then
  cp "$here/first_touch.h" "$src/first_touch.h"
  rm -f "$src/first_touch.o" "$src/pardiso.o"
fi
if ! cmp -s "$here/amg_solve.h" "$src/amg_solve.h"; then
  cp "$here/amg_solve.h" "$src/amg_solve.h"
  rm -f "$src/amg_solve.o" "$src/pardiso.o"
fi

# The iterative solver is given the nodes of the equations (for a solid's rigid-body modes): the
# solver's static and nonlinear drivers hand them right before each single solve and take them back
# right after it, since the solver frees its numbering at the end of every step. Patched from
# pristine copies kept beside them, so that every build starts from the source as it came; the build
# stops when a call is not where the patch expects it (each call's last line ends with ");").
patch_solves() { # FILE CALLS
  local file="$src/$1" calls="$2"
  [ -f "$file.orig" ] || cp "$file" "$file.orig"
  local found
  found="$(grep -c '^[[:space:]]*pardiso_main(' "$file.orig" || true)"
  if [ "$found" != "$calls" ] || ! grep -q '^#include "CalculiX.h"$' "$file.orig"; then
    echo "build-solver.sh: $1 of CalculiX $upstream has $found calls of pardiso_main where $calls were expected," \
      "or no include of CalculiX.h: the patch that gives the iterative solver the nodes does not fit" >&2
    exit 1
  fi
  sed -e '/^#include "CalculiX.h"$/a void kestrum_hand_nodes(double*,ITG*,ITG*,ITG*);void kestrum_forget_nodes(void);' \
    -e '/^[[:space:]]*pardiso_main(/i kestrum_hand_nodes(co,nk,nactdof,mi);' \
    -e '/^[[:space:]]*pardiso_main(/,/);[[:space:]]*$/{/);[[:space:]]*$/a kestrum_forget_nodes();' -e '}' \
    "$file.orig" >"$file.new"
  local handed forgotten
  handed="$(grep -c '^kestrum_hand_nodes(' "$file.new" || true)"
  forgotten="$(grep -c '^kestrum_forget_nodes();$' "$file.new" || true)"
  if [ "$handed" != "$calls" ] || [ "$forgotten" != "$calls" ]; then
    echo "build-solver.sh: $1 of CalculiX $upstream: the nodes were handed before $handed and taken back after" \
      "$forgotten of its $calls calls of pardiso_main" >&2
    exit 1
  fi
  if cmp -s "$file.new" "$file"; then rm "$file.new"; else mv "$file.new" "$file"; fi
}
patch_solves linstatic.c 1
patch_solves nonlingeo.c 4
sed -i '/^SCCXC += /d' "$src/Makefile.inc"
for file in $extra_sources; do
  printf 'SCCXC += %s\n' "$file" >>"$src/Makefile.inc"
done

# Debian's own flags (debian/rules and dpkg-buildflags), with the PARDISO hooks made the default
# solver; the same optimisation as Debian's program, so that both give the same numbers.
cflags="-Wall -I/usr/include/spooles -I/usr/include/suitesparse -DARCH=\"Linux\" -DSPOOLES -DARPACK"
cflags="$cflags -DMATRIXSTORAGE -DUSE_MT=1 -DPARDISO -g -O2 -fstack-protector-strong -Wformat"
fflags="-fallow-argument-mismatch -g -O2 -fstack-protector-strong"
# PETSc (petsc-dev) solves the systems whose factor will not fit (amg_solve.c); the program loads
# it when first needed, by the name of the library its headers belong to. Without it the program
# has no iterative solver. The compiled object of amg_solve.c is made again when that changes.
if [ "$petsc" != none ]; then
  installed="$(pkg-config --modversion PETSc 2>/dev/null || echo none)"
  petsc_cflags="$(pkg-config --cflags PETSc 2>/dev/null || true)"
  petsc_library="$(objdump -p "$(pkg-config --variable=libdir PETSc 2>/dev/null)/libpetsc_real.so" 2>/dev/null |
    sed -n 's/^ *SONAME *//p')"
  mpi_cflags="$(pkg-config --cflags ompi-c 2>/dev/null || true)"
  if [ "$installed" != "$petsc" ] || [ -z "$petsc_cflags" ] || [ -z "$petsc_library" ] || [ -z "$mpi_cflags" ]; then
    echo "build-solver.sh: PETSc $petsc and its MPI headers were asked for, and PETSc $installed is installed" \
      "(petsc-dev, see debian-packages): configure the build again" >&2
    exit 1
  fi
  cflags="$cflags $petsc_cflags $mpi_cflags -DKESTRUM_PETSC_LIBRARY='\"$petsc_library\"'"
fi
if [ "$(cat "$src/petsc-compiled-in" 2>/dev/null || true)" != "$petsc" ]; then
  rm -f "$src/amg_solve.o"
  echo "$petsc" >"$src/petsc-compiled-in"
fi
libs="-lcholmod -lsuitesparseconfig -lspooles -lpthread -larpack -llapack -lblas -ldl -lm -lc"
# The source carries reference copies of a few BLAS and LAPACK routines (dgemm, dtrsm...). Kept out
# of the program's exported symbols, so that CHOLMOD gets the optimised BLAS's: exported, they took
# the place of the library's for every caller and the factorisation ran ten times slower.
ldflags="-Wl,--exclude-libs,ALL"
# The source's objects are linked from an archive, which gives the program only the members it
# calls: the start that takes the thread settings (solver_start.c) is named to be taken too.
ldflags="$ldflags -Wl,--undefined=SolverStartWithThreadSettings"
rm -f "$src/ccx_$upstream"  # linked again, as the flags may have changed
make -C "$src" -j "$jobs" CFLAGS="$cflags" FFLAGS="$fflags" LIBS="$libs" LDFLAGS="$ldflags" "ccx_$upstream" \
  >"$work/make.log" 2>&1 || {
  tail -40 "$work/make.log" >&2
  echo "build-solver.sh: the build failed, its log is $work/make.log" >&2
  exit 1
}

mkdir -p "$(dirname "$program")"
cp "$src/ccx_$upstream" "$program.tmp"
mv "$program.tmp" "$program"
echo "build-solver.sh: made $program"
