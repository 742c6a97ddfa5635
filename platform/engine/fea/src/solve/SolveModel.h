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
#include <optional>
#include <string>
#include <vector>

#include "fea/AnlSolveRecord.h"
#include "fea/FrdReader.h"
#include "kestrum/result.h"
#include "solve/DatReader.h"
#include "solve/DeckReader.h"
#include "solve/SolvedMesh.h"

namespace fea_detail {

// The solver's printed output: its text, and its blocks of element values (ReadPrintedBlocks),
// which give the stresses at the points without a second read of the text.
struct PrintedOutput {
  std::string text;
  std::vector<PrintedBlock> blocks;
};

// A result set of the results file and the deck's step that wrote it.
struct SolvedCase {
  std::size_t set = 0;   // in results.sets
  std::size_t step = 0;  // in deck.steps
  std::string name;      // how messages name it: "result case 2", "mode 3"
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
  SolverDeck deck;
  FrdReader::ResultFile results;
  // None when the deck asks for no printed output and the solver left none.
  std::optional<PrintedOutput> printed;
  // The mesh the solver computed on: its nodes placed when `mesh.placed`, and its materials known
  // too when `mesh.whole` (else `mesh.notWhole` says why).
  SolvedMesh mesh;
  // Each result set a step of the deck wrote, in the file's order: one a static or heat step,
  // every set the one frequency or buckling step of a deck. None when the sets cannot be told apart
  // (a deck of steps of several kinds).
  std::vector<SolvedCase> cases;

  // The block `name` of the results file ("DISP", "FORC", "STRESS", "NDTEMP", ...) of a case;
  // null when its set has none.
  const FrdReader::NodalBlock* Block(const SolvedCase& solved, const char* name) const;
  const DeckStep& Step(const SolvedCase& solved) const { return deck.steps[solved.step]; }
};

// The file of the solve `base` with `extension` (".inp", ".frd", ".dat").
std::filesystem::path SolveFile(const std::filesystem::path& base, const char* extension);

// The solve whose files are `base` + .inp (the deck), .frd (the results) and .dat (the printed
// output). A problem, naming the file, when the deck is missing or cannot be read to its end, when
// the results file cannot be read or holds fewer result sets than the deck's steps write, or when
// the deck asks for printed output and it is missing, cannot be read or lacks a block the deck asks
// for: a solve whose files are not whole is not checked, it fails.
kestrum::Result<SolveModel> ReadSolveModel(const std::filesystem::path& base);

}  // namespace fea_detail
