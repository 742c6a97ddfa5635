// The solver's printed output (.dat) beside its results file: the strain energy of each element
// ("internal energy (element, energy) for set NAME" blocks, asked for with *EL PRINT ... ELSE),
// the total of each element set ("total internal energy for set NAME", asked for with
// TOTALS=ONLY or YES), stresses and strains, and the buckling factors.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kestrum/result.h"

namespace fea_detail {

struct ElementValues {
  std::vector<long> ids;
  std::vector<double> values;  // in the file's units
  std::vector<int> points;     // the integration points averaged, per id (stresses and strains)
};

// One entry per step (or mode), the blocks of every element set of that step merged; a step
// begins again each time a set's name comes back. Other blocks are passed over. A problem with
// `file` and the line when a block's line cannot be read.
kestrum::Result<std::vector<ElementValues>> ReadElementEnergies(std::string_view text, const std::string& file);

// The temperatures printed at the nodes (*NODE PRINT with NT), by node: `ids` are nodes. One entry
// per step, as for the element energies; a problem with `file` and the line when a line cannot be
// read.
kestrum::Result<std::vector<ElementValues>> ReadNodeTemperatures(std::string_view text, const std::string& file);
// The same for the heat flows at the nodes (*NODE PRINT with RFL): at a node held at its
// temperature, the heat it takes to hold it there.
kestrum::Result<std::vector<ElementValues>> ReadNodeHeatFlows(std::string_view text, const std::string& file);

// The total strain energy of each element set, in the file's units.
using SetTotals = std::map<std::string, double>;

// One entry per step, as for the element energies: a step begins again each time a set's name
// comes back. A problem with `file` and the line when a total cannot be read or is missing.
kestrum::Result<std::vector<SetTotals>> ReadTotalEnergies(std::string_view text, const std::string& file);

// The factors of the buckling factor tables, mode by mode; none when the file has no such table.
// A problem with `file` and the line when a factor cannot be read or is not a finite number.
kestrum::Result<std::vector<double>> ReadBucklingFactors(std::string_view text, const std::string& file);

// The frequencies of the eigenvalue tables (cycles per time), mode by mode; none when the file has
// no such table. A problem with `file` and the line when a row cannot be read or a frequency is
// not a finite number.
kestrum::Result<std::vector<double>> ReadFrequencies(std::string_view text, const std::string& file);

enum class ElementTensor { Stress, Strain };

// The stresses or strains printed at each element's integration points (*EL PRINT with S or
// E), averaged over each element's points: six values per id, XX YY ZZ XY YZ ZX (the file's
// order XY XZ YZ is put in ours). Elements printed along axes of their own are left out. Steps
// as for the energies; a problem with `file` and the line when a block's line cannot be read.
kestrum::Result<std::vector<ElementValues>> ReadElementTensors(std::string_view text, ElementTensor tensor,
                                                               const std::string& file);

// The stresses or strains printed at the integration points, point by point: for each element
// (in the file's order) its points' tensors one after the other, XX YY ZZ XY YZ ZX, and whether
// they are along axes of the element's own (a shell's, which its line names). Steps as for the
// energies; a problem with `file` and the line when a block's line cannot be read.
struct PointTensors {
  std::vector<long> ids;
  std::vector<int> points;                  // per id
  std::vector<std::vector<double>> values;  // per id, six per point
  std::vector<bool> ownAxes;                // per id
};
kestrum::Result<std::vector<PointTensors>> ReadPointTensors(std::string_view text, ElementTensor tensor,
                                                            const std::string& file);

// What the printed output holds block by block, to check that it was printed whole: each block of
// element values ("... for set NAME and time ..."), in the file's order.
enum class PrintedKind { Energies, Total, Stresses, Strains };
struct PrintedBlock {
  PrintedKind kind = PrintedKind::Energies;
  std::string set;
  long line = 0;               // of its head
  std::vector<long> elements;  // each once, in the file's order (none for a total)
  std::vector<int> points;     // integration points of each element (1 for an energy)
  // Stresses and strains: each element's points' tensors one after the other, XX YY ZZ XY YZ ZX,
  // and whether they are along axes of the element's own, as ReadPointTensors gives them.
  std::vector<double> values;
  std::vector<bool> ownAxes;  // per element
  // The line of a head of another kind that ended the block where a blank line should have; 0
  // when a blank line or a head of its own kind ended it.
  long endedByHead = 0;
};

// The blocks of the printed output. A problem with `file` and the line when a block's line cannot
// be read (as the readers above say it), when a block gives an element a second time, when an
// element's integration points are not one run numbered from 1, or when the last line has no end
// (the file was cut within it).
kestrum::Result<std::vector<PrintedBlock>> ReadPrintedBlocks(std::string_view text, const std::string& file);

// The stresses or strains of the blocks as ReadPointTensors reads them from the text the blocks
// were read from (`file`): the same steps, or the same problem where it refuses the text.
kestrum::Result<std::vector<PointTensors>> PointTensorsOf(const std::vector<PrintedBlock>& blocks, ElementTensor tensor,
                                                          const std::string& file);

// The words of a kind of block: "stresses", "strains", "element energies", "total energy".
const char* PrintedKindName(PrintedKind kind);

}  // namespace fea_detail
