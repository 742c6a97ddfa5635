// The checks of the results a solve left in its job's folder, and the record of what they checked
// (fea/AnlSolveRecord.h). `base` is the job's base path: the deck is base.inp, the solver's
// results base.frd and its printed output base.dat.
//
// Every end of a job runs the same checks, in one order, on one model of the solve read once
// (solve/SolveModel.h): the files whole (solve/WholeFiles.h), the results file's nodes where the
// deck puts them, every value a finite number, the model held against rigid motion and at every
// value its deck holds (solve/HeldValues.h), the supports and free nodes against the loads and the
// loads' work against the strain energy (solve/Balance.h), the results file against the printed
// output (stresses, displacements, nodal forces, temperatures, frequencies) and the heat balance
// (solve/PrintedAgreement.h), each mode's frequency or buckling factor against its shape's energies
// (solve/ModeEnergies.h), the blocks worked out from other fields against those fields
// (solve/FieldAgreement.h). The first check that fails ends them; its failure names what failed
// (AnlJobError).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "fea/AnlJobError.h"
#include "fea/AnlSolveRecord.h"
#include "kestrum/result.h"
#include "solve/SolveModel.h"

namespace fea_detail {

// What the checks of a solve found: Ok, or the problem of the first check that failed with why
// (AnlJobError::None when every check passed); and what they summed and could not run up to there.
struct SolveVerdict {
  kestrum::Status status = kestrum::Ok();
  AnlJobError failure = AnlJobError::None;
  SolveFindings findings;
  std::vector<AnlSolvedFile> files;  // the identities of the files weighed, as they were read

  explicit operator bool() const { return status.ok(); }
};

// Hears what the checks do as each step starts, in a few words ("the balance of forces"), from the
// thread that runs them; the words are a literal's, valid for as long as the program runs.
using SolveStepNote = std::function<void(const char* doing)>;

// The checks of a model of a solve read whole (solve/SolveModel.h).
SolveVerdict CheckSolveModel(const SolveModel& model, const SolveStepNote& doing = {});

// The checks of the solve `base`: its files read once into a model and checked. `modes`: the job's
// mode range, when it has one (ReadSolveModel).
SolveVerdict CheckSolvedResults(const std::filesystem::path& base,
                                const std::optional<AnlJob::ModeRange>& modes = std::nullopt);

// The identities of the solve's files that were weighed (results, printed output, deck), as the
// checks read them, with what its checks found.
AnlSolveRecord RecordSolvedResults(SolveVerdict verdict);

}  // namespace fea_detail
