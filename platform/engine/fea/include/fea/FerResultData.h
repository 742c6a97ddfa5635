// The bulk data of a result set in one file: the mesh the results were computed on and every
// result's values by node and by element, in native units, bit for bit as they are in memory.
// The drawing keeps the set's description (name, subsets, results and their codes) in its own
// record and the data here, in a file beside the drawing.
//
// Layout (little-endian): the 8 bytes "KRESDATA", a 32-bit version (3), the mesh (node count,
// node ids, x y z per node, element count, element ids, element types, the count of element node
// entries, the element nodes), the result count, then per result its name (32-bit length and
// bytes), quantity type, component count, nodal subsets (each: entry count, ids, component values
// per entry, and a byte: 1 when its entries are every node of the mesh, 0 when the solver gave
// some nodes only) and element subsets (each: entry count, ids, component values per entry); then
// the solver's nodal forces (subset count, each: entry count, ids, x y z per entry; none for a
// subset whose forces the set does not keep), the restraints' reaction totals (subset count, each:
// entry count, then per entry the restraint's name and x y z), and last a 64-bit FNV-1a checksum
// of everything before it. Every count is bounded by what the file still holds; every value read
// must be finite. Files of version 1 (without the bytes, the forces and the totals) and 2
// (without the totals) are read as well.
//
// A file whose checksum is right is still checked against itself before it is taken: a nodal
// subset marked as covering the mesh must give every node a value, no subset a value at a node the
// mesh lacks or two at one node; where it holds a case's nodal forces, half their work on the
// case's displacements must be the case's element strain energy (see CompareWorkWithEnergy in
// results/ResultChecks.h): displacements changed after the solve, doubled say, fail there. A file
// whose checksum was made right after a change is refused still when the drawing recorded what
// the file held when written.
#pragma once

#include <filesystem>

#include "fea/FileIdentity.h"
#include "kestrum/result.h"

class FerResultSet;

namespace FerResultData {

// The extension of a data file: the drawing names its sets' files, so each drawing keeps its own.
inline constexpr char kFileExtension[] = ".kres";

// Writes the set's mesh and values to `path` atomically and answers what identifies the file
// written (for the set's DataIdentity); a Problem when the set has no mesh or the file cannot be
// written (an existing file is then left as it was). A long step, "saving the results NAME.kres".
kestrum::Result<FileIdentity> Write(const std::filesystem::path& path, FerResultSet& set);

// Reads `path` into `set`, whose results must be those the file holds: the same count, in the
// same order, with the same names and quantity types, and where the set records the identity of
// the file its data were written to (DataIdentity), that file's bytes. On success the set has the
// file's mesh and every result its values; on a Problem the set is unchanged. A long step,
// "reading the results NAME.kres".
kestrum::Status Read(const std::filesystem::path& path, FerResultSet& set);

}  // namespace FerResultData
