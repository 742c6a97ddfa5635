// Building the text of a CalculiX input deck from a model and its result cases (see AnlWriter.h
// for what goes in). Kept apart from the writer so that checking and building share one pass over
// the model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "amg/CaeString.h"
#include "fea/AnlJob.h"
#include "fea/AnlTypes.h"

class AnlModel;
class AnlResltCase;

namespace fea_detail {

struct DeckRequest {
  AnlModel* model = nullptr;
  std::vector<AnlResltCase*> cases;
  std::uint32_t outputs = 0;
  int numModes = 0;
  int modeMethod = 0;  // AnlWriter::kModes*
  double lowMode = 0.0;
  double highMode = 0.0;
  double tempConv = 0.0;  // percent; 0: the solver's own criterion
  int type = -1;          // the analysis (AnlType) the deck runs; -1: the model's
  // The solver program reads temperature tables of film coefficients and heat generations
  // (AnlJob::SolverReadsHeatTables); without it such a table is refused.
  bool heatTables = false;
};

// The comment line a step's output requests carry when its nodal loads (the *CLOAD values in
// force in the step) are to be shown as the applied-loads result. The solver passes over it.
inline constexpr std::string_view kAppliedLoadsRequest = "** OUTPUT APPLIED LOADS";

// The comment lines a static step's output requests carry when the forces its restraints exert
// are to be shown as the reaction-force result: the request; then each restraint of the step, in
// the order applied, as "**REACTION RESTRAINT,<number>,<name>" (numbers from 1); then each node a
// restraint holds as "**REACTION HELD,<number>,<node>,<dof>[,<dof>...]", the moves it holds there
// (along the node's own axes where it has some). A move two restraints hold is the later one's,
// whose value the solver takes. The solver passes over them.
inline constexpr std::string_view kReactionsRequest = "** OUTPUT REACTION FORCES";
inline constexpr std::string_view kReactionRestraintTag = "**REACTION RESTRAINT,";
inline constexpr std::string_view kReactionHeldTag = "**REACTION HELD,";

// Builds the deck; false with the reasons (each a full message) when the solver would refuse it.
// `ignored` is set when conditions that do not apply to the analysis type were left out.
bool BuildDeck(const DeckRequest& request, std::string& text, std::vector<CaeString>& reasons, bool& ignored);

// The modes a vibration deck keeps and the factors a buckling deck asks for when no count is
// given (DeckRequest::numModes 0).
inline constexpr int kDefaultVibrationModes = 5;
inline constexpr int kDefaultBucklingFactors = 1;

// The modes (or buckling factors) a deck of analysis `type` (AnlType) keeps: its count, else the
// default of its type.
int ModesKept(int numModes, int type);

// The lowest modes a vibration deck has the solver compute. The solver writes those of them that
// lie in the range asked for, if any: so for the range methods it computes kModesInRangeAsked
// (AnlWriter.h) more modes than are wanted, which passes over as many below the range.
int ModesComputed(const DeckRequest& request);

// What the job of a vibration deck that takes its modes from a range keeps of the modes the solver
// writes (AnlJob::ModeRange); none for every other deck.
std::optional<AnlJob::ModeRange> ModeRangeOf(const DeckRequest& request);

// Numbers as the deck writes them: shortest round-trip form when it fits the solver's 20-character
// fields (else rounded to fit), "C" locale whatever the process's.
std::string DeckNumber(double value);

}  // namespace fea_detail
