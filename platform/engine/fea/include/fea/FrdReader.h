// Reading CalculiX's results file (.frd, ASCII) into a result set.
//
// Each numbered result block of the file (a load case, a vibration mode or a buckling mode) becomes
// a subset: its value is the case number, the mode's frequency (native frequency units) or the
// buckling factor (the state under the applied loads that a buckling run writes before its modes is
// not a subset). The blocks become results by node: displacements, stresses and strains (with
// the equivalent value and principal values computed from the six components), temperatures,
// heat fluxes, strain energy densities and the solver's stress error estimate (its "ERROR"
// block, from the jumps of the element stresses met at each node), which is kept as a percentage
// of the subset's largest von Mises stress (the file has it relative to each node's own stress);
// blocks of other quantities are passed over. The solver's printed output beside the file (same
// name, ".dat"), when there is one, gives the strain energy of each element (a result by
// element) and, when printed there, each element's stresses and strains averaged over its
// integration points: these are the element values of the stress and strain results, with the
// same components (von Mises or equivalent strain first) and units as their nodal values, one
// element subset per step or mode. The input deck beside the file (same name, ".inp"), when
// there is one and a stress or buckling step of it asks for its applied loads (AnlWriter's
// kOutAppliedLoads), gives the applied-loads result: at each loaded node the sum of the nodal
// loads the deck wrote for the step (face loads and pressures as their consistent nodal forces),
// in that step's subset, or in every mode of a buckling run of one step. The solver's nodal
// forces are no source for it: at a support they hold the reaction as well. Values are converted
// from the file's unit system to the native one.
//
// The file is read whole and parsed by plain character scanning. A damaged file (a truncated block,
// an unreadable number, a missing end record, an unreadable element energy, stress or strain, a
// deck asking for applied loads whose loads cannot be read, a block giving values at another number
// of nodes than its header announces, or at a node the file's mesh does not hold, or twice at one
// node) is a problem naming the file and its line, and the result set is left exactly as it was:
// nothing half-read is kept. A block may give fewer nodes than the mesh has when its header says so
// (the deck asked for output on a node set).
//
// The solver's nodal forces ("FORC") are no result; the set keeps them, case by case, where half
// their work on the displacements is the elements' printed strain energy (FerResultSet::
// SetNodalForces), so that the set's data file can be checked against them again.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "amg/CaeString.h"
#include "fea/AnlTypes.h"
#include "kestrum/result.h"

#include "fea/FerResult.h"

class CaeUnitSystem;

// A result header ("  100CL  101 1.000000000  148 ...") gives its set number in the columns from
// kFrdHeaderSetColumn, its value from kFrdHeaderValueColumn and its node count from
// kFrdHeaderCountColumn on; the set number and the value are read by their columns (a negative
// value fills its 12 columns and touches the set number).
inline constexpr std::size_t kFrdHeaderSetColumn = 7, kFrdHeaderValueColumn = 12, kFrdHeaderCountColumn = 24;

namespace FrdReader {

// Reads `path` into `set` (which should have no subsets or results yet) for an analysis of `type`.
// A problem (and `set` unchanged) when the file cannot be read or is damaged.
kestrum::Status Read(const std::string& path, AnlType type, const CaeUnitSystem& fileUnits, FerResultSet& set);
// The same, asking `target` for the set only once the whole file has been read well (so a model
// gets a new result set only for a good file).
kestrum::Status Read(const std::string& path, AnlType type, const CaeUnitSystem& fileUnits,
                     const std::function<FerResultSet*()>& target);
// Only the file's values by node and its sets' values (the modes' frequencies or factors), for a
// job whose files were checked whole when it was solved: a shape run reads each design's responses
// so, as its solve has just read the printed output and the deck.
kestrum::Status ReadNodal(const std::string& path, AnlType type, const CaeUnitSystem& fileUnits, FerResultSet& set);

// Vectors by node as the file has them (file units): three values per id.
struct NodalVectors {
  std::vector<long> ids;
  std::vector<double> values;
};
// One per result block of the file, in the file's order: its displacements and the solver's
// nodal forces (empty when the block has none).
struct StepVectors {
  NodalVectors displacements;
  NodalVectors forces;
};
kestrum::Result<std::vector<StepVectors>> ReadNodalVectors(const std::string& path);

// The file's mesh (nodes and elements, file units); a problem when the file is damaged.
kestrum::Result<FerMesh> ReadMesh(const std::string& path);

// A block of values by node as the file has them (file units): `components` values per id.
struct NodalBlock {
  int components = 0;
  std::vector<long> ids;
  std::vector<double> values;
};
// A result set of the file (a load case, a mode): its value as its header gives it (a mode's
// frequency, a buckling factor) and its blocks by the file's names ("DISP", "STRESS", "ERROR",
// "NDTEMP", ...; the blocks of quantities the reader does not know are left out).
struct ResultSetBlocks {
  double value = 0.0;
  std::map<std::string, NodalBlock> blocks;
};
struct ResultFile {
  FerMesh mesh;                       // file units
  std::vector<ResultSetBlocks> sets;  // in the file's order
};
// The whole file as it stands; a problem when it is damaged.
kestrum::Result<ResultFile> ReadResultFile(const std::string& path);
// The same of the file's text as read (`path` names it in a problem).
kestrum::Result<ResultFile> ReadResultText(std::string_view text, const std::string& path);
// The displacements and nodal forces of each of its sets.
std::vector<StepVectors> NodalVectorsOf(const ResultFile& file);

// Where the result blocks of a results file's text lie, for those that copy or cut the file: each
// block from its parameter lines ("    1P", the lines that precede its header) or else its header
// ("  100C...") to the end of its end line (" -3", or of the text when it is cut short), byte
// offsets into the text, with the set number its header gives (trimmed; empty when the header is
// too short to give one). Blocks in the file's order; every other line lies between them.
struct BlockSpan {
  std::size_t begin = 0;
  std::size_t header = 0;  // where its header line starts
  std::size_t end = 0;
  std::string setNumber;
};
std::vector<BlockSpan> ResultBlockSpans(std::string_view text);

// Checks a results file against the input deck it was computed from: the deck's first analysis
// step keyword gives the type (*STATIC, *FREQUENCY, *BUCKLE, *HEAT TRANSFER), and the ids of
// its *NODE and *ELEMENT lines must be those of the file's mesh. A problem says what differs.
// Where the deck has static steps of solid elements of a linear elastic material only (no
// temperatures, body loads, geometric nonlinearity or keywords beyond the plain ones) and the
// printed output beside the results file gives every element's energy for each case, half the
// work of the nodal forces on each case's displacements must be its strain energy: a problem
// names the case whose displacements do not agree.
kestrum::Result<AnlType> CheckAgainstDeck(const std::string& frdPath, const std::string& deckPath);

}  // namespace FrdReader
