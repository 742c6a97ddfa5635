// The results file of a solve (.frd) against its deck and the solver's printed output (.dat):
// every block the deck asks the file for is there at every node, the nodal stresses are those the
// solver makes from the stresses it printed at the integration points and the displacements give
// those printed stresses (solve/PointStresses.h), a heat solve's temperatures are the prescribed
// ones where the deck holds them, and the frequencies and buckling factors are those printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fea/FrdReader.h"
#include "kestrum/result.h"
#include "solve/DatReader.h"

namespace fea_detail {

struct SolverDeck;  // solve/DeckReader.h

// The most a frequency or buckling factor of the results file may differ from the printed one, as
// a share of it: the results file keeps the value to 6 significant digits or more, the printed
// output to 7.
inline constexpr double kModeValueAgreement = 2e-5;

// The most a temperature of the results file may differ from the one the deck prescribes, as a
// share of it: the file keeps 6 significant digits.
inline constexpr double kTemperatureAgreement = 1e-5;

// The significant digits the solver writes a value with: in the results file ("%12.5E") and in
// its printed output ("%13.6E"). A value written is the solver's to half a unit of the last.
inline constexpr int kResultsFileDigits = 6;
inline constexpr int kPrintedDigits = 7;

// The most the heat the held nodes of a heat solve take and the heat its loads bring may differ,
// as a share of the sum of their magnitudes: the solver ends its heat iterations at a residual of
// half a percent of the mean flux. To it are added what the written temperatures' last digit
// leaves open of the films' heat (a film of h = 1e6 W/(m2 K) on 4 cm2 gives off 0.02 W per
// 0.00005 K, half the last printed digit of 293.1505 K) and the solver's round-off (kSolverRoundOff).
inline constexpr double kHeatBalanceTolerance = 0.01;

// The solver's printed output: its text and the blocks of element values read from it
// (ReadPrintedBlocks), which give the stresses at the points without a second read.
struct PrintedOutput {
  const std::string& text;
  const std::vector<PrintedBlock>& blocks;
};

// Ok, or a problem naming the file and the values that disagree. `deck` is read from `deckText`
// (ReadDeck). `frdName` and `datName` are the files' names for the message; `printed` the printed
// output (null when there is none: the file is then checked against the deck alone).
kestrum::Status CheckResultsAgreement(std::string_view deckText, const SolverDeck& deck,
                                      const FrdReader::ResultFile& results, const PrintedOutput* printed,
                                      const std::string& frdName, const std::string& datName);

}  // namespace fea_detail
