// One solve as the checks of its end see it: the files the solver left in the job's folder, read
// once, and what every check of them shares (solve/SolvedResults.h runs the checks).
//
// A check is a function of the model that answers Ok or a problem in words a designer reads,
// naming the files and the figures that disagree:
//
//   kestrum::Status CheckSomething(const SolveModel& model, SolveFindings& findings);
//
// It reads what it weighs from the model alone: the deck as read (`deck`, solve/DeckReader.h), the
// results file (`results` and `Block`), the printed output (`printed`: its text, and its blocks of
// element values read once), the mesh the solver computed on (`mesh`, solve/SolvedMesh.h, when
// `mesh.placed` or `mesh.whole`) and the result sets paired with the deck's steps (`cases`). What it cannot weigh
// for a reason the design allows (a load of a kind it does not integrate, elements it does not
// compute) it says in `findings.Skip`, and that is recorded with the job; it never passes over a
// missing input in silence. A static step's totals go to `findings.totals`.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fea/AnlJob.h"
#include "fea/AnlSolveRecord.h"
#include "fea/FrdReader.h"
#include "kestrum/result.h"
#include "kestrum/text.h"
#include "solve/DatReader.h"
#include "solve/DeckReader.h"
#include "solve/SolvedGeometry.h"
#include "solve/SolvedMesh.h"

namespace fea_detail {

// The solver's printed output: its text, its blocks of element values (ReadPrintedBlocks), which
// give the stresses at the points without a second read of the text, and what the checks read of
// it besides, each read once, when first asked for (the readers of solve/DatReader.h).
class PrintedOutput {
 public:
  // The output of `text`, read from the file `name` into `blocks` (ReadPrintedBlocks), which it
  // keeps; Sharing, of a text `bytes` holds, which it keeps too; Borrowing, of a text its caller
  // keeps while the output lives.
  static PrintedOutput Sharing(std::shared_ptr<const kestrum::FileBytes> bytes, std::string name,
                               std::vector<PrintedBlock> blocks) {
    const std::string_view text = bytes->View();
    return {std::move(bytes), text, std::move(name), std::move(blocks)};
  }
  static PrintedOutput Borrowing(std::string_view text, std::string name, std::vector<PrintedBlock> blocks) {
    return {nullptr, text, std::move(name), std::move(blocks)};
  }

  std::string_view Text() const { return text_; }
  const std::vector<PrintedBlock>& Blocks() const { return blocks_; }
  const kestrum::Result<std::vector<double>>& Frequencies() const;
  const kestrum::Result<std::vector<double>>& BucklingFactors() const;
  const kestrum::Result<std::vector<ElementValues>>& NodeTemperatures() const;
  const kestrum::Result<std::vector<ElementValues>>& NodeHeatFlows() const;
  const kestrum::Result<std::vector<ElementValues>>& ElementEnergies() const;
  const kestrum::Result<std::vector<SetTotals>>& TotalEnergies() const;
  // The stresses or strains at the points, step by step (PointTensorsOf).
  const kestrum::Result<std::vector<PointTensors>>& Tensors(ElementTensor tensor) const;

 private:
  PrintedOutput(std::shared_ptr<const void> keep, std::string_view text, std::string name,
                std::vector<PrintedBlock> blocks)
      : keep_(std::move(keep)), text_(text), name_(std::move(name)), blocks_(std::move(blocks)) {}

  std::shared_ptr<const void> keep_;  // what holds `text_`, when the output keeps it
  std::string_view text_;
  std::string name_;
  std::vector<PrintedBlock> blocks_;
  mutable std::optional<kestrum::Result<std::vector<double>>> frequencies_, factors_;
  mutable std::optional<kestrum::Result<std::vector<ElementValues>>> temperatures_, flows_, energies_;
  mutable std::optional<kestrum::Result<std::vector<SetTotals>>> totals_;
  mutable std::optional<kestrum::Result<std::vector<PointTensors>>> stresses_, strains_;
};

// A result set of the results file and the deck's step that wrote it: a static or heat step's
// result case, the state under its loads a buckling step starts from, or a mode of a frequency or
// buckling step.
struct SolvedCase {
  enum class Kind { Case, BaseState, Mode };
  std::size_t set = 0;   // in results.sets
  std::size_t step = 0;  // in deck.steps
  std::string name;      // how messages name it: "result case 2", "the state under the loads", "mode 3"
  Kind kind = Kind::Case;

  bool IsMode() const { return kind == Kind::Mode; }
};

// What the checks found besides a fault: the totals of each static result case they summed (one
// entry per case, in order), and each check they could not run with its reason.
struct SolveFindings {
  std::vector<AnlCaseTotals> totals;
  std::vector<AnlSkippedCheck> skipped;

  // Records that `check` ("the balance of result case 1") was not run because of `reason`; the
  // same check and reason once.
  void Skip(std::string check, std::string reason);
};

struct SolveModel {
  // The files' names in the job's folder, as messages name them.
  std::string deckName, frdName, datName;
  // The identity of each file there as it was read (the results file, the printed output, the deck;
  // fea/AnlSolveRecord.h): what the checks weighed.
  std::vector<AnlSolvedFile> files;
  SolverDeck deck;
  FrdReader::ResultFile results;
  // None when the deck asks for no printed output and the solver left none.
  std::optional<PrintedOutput> printed;
  // The mesh the solver computed on: its nodes placed when `mesh.placed`, and its materials known
  // too when `mesh.whole` (else `mesh.notWhole` says why).
  SolvedMesh mesh;
  // Each result set a step of the deck wrote, in the file's order: one a static or heat step,
  // every set the one frequency or buckling step of a deck (a buckling step's first its state
  // under the loads). None when the sets cannot be told apart (a deck of steps of several kinds).
  std::vector<SolvedCase> cases;

  // The mesh the solver computed on as the field checks weigh it, made once when first asked for:
  // the mesh must be placed (`mesh.placed`).
  const FieldGeometry& Geometry() const;

  // The block `name` of the results file ("DISP", "FORC", "STRESS", "NDTEMP", ...) of a case;
  // null when its set has none.
  const FrdReader::NodalBlock* Block(const SolvedCase& solved, const char* name) const;
  const DeckStep& Step(const SolvedCase& solved) const { return deck.steps[solved.step]; }
  // Whether a case is a state under loads that the supports hold: a static step's result case or
  // the state a buckling step starts from.
  bool UnderLoads(const SolvedCase& solved) const {
    return solved.kind == SolvedCase::Kind::BaseState ||
           (solved.kind == SolvedCase::Kind::Case && Step(solved).isStatic);
  }

 private:
  mutable std::unique_ptr<FieldMesh> fieldMesh_;
  mutable std::unique_ptr<FieldGeometry> geometry_;
};

// The files of a solve as read from its job's folder, each once and whole: the deck (.inp), the
// results (.frd) and the printed output (.dat), each with whether it is there and its bytes (read
// into pages of their own, kestrum::ReadFileBytes), which the model keeps as long as it needs them.
struct SolveFileText {
  std::filesystem::path path;
  bool there = false;
  std::shared_ptr<const kestrum::FileBytes> bytes;  // null when not there

  std::string_view Text() const { return bytes ? bytes->View() : std::string_view(); }
};
struct SolveFiles {
  SolveFileText deck, results, printed;
};
// A problem, naming the file, when one that is there cannot be read.
kestrum::Result<SolveFiles> ReadSolveFiles(const std::filesystem::path& base);

// The file of the solve `base` with `extension` (".inp", ".frd", ".dat").
std::filesystem::path SolveFile(const std::filesystem::path& base, const char* extension);

// The solve whose files are `base` + .inp (the deck), .frd (the results) and .dat (the printed
// output). A problem, naming the file, when the deck is missing or cannot be read to its end, when
// the results file cannot be read or holds fewer result sets than the deck's steps write (a
// frequency or buckling step's modes: those its deck asks for, or of a range the first `modes.kept`
// of those the solver found in it, AnlJob::ModeRange), or when the deck asks for printed output and
// it is missing, cannot be read or lacks a block the deck asks for: a solve whose files are not
// whole is not checked, it fails.
kestrum::Result<SolveModel> ReadSolveModel(SolveFiles files,
                                           const std::optional<AnlJob::ModeRange>& modes = std::nullopt);
// The same in two steps: the deck, which says what the other files must hold, then the rest.
kestrum::Result<SolveModel> ReadSolveDeck(const SolveFiles& files);
kestrum::Status ReadSolveResults(SolveModel& model, SolveFiles files,
                                 const std::optional<AnlJob::ModeRange>& modes = std::nullopt);
kestrum::Result<SolveModel> ReadSolveModel(const std::filesystem::path& base,
                                           const std::optional<AnlJob::ModeRange>& modes = std::nullopt);

}  // namespace fea_detail
