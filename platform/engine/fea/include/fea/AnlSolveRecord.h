// What a solve left and checked, kept with its job: the identity of each file its results are read
// from (the solver's results file, its printed output and the deck, by name in the job's folder)
// as they were once the solver ended well and the checks passed, the totals those checks found in
// each result case, and the checks that could not run with their reasons (docs/solve.md). Results
// opened later are refused unless their files are still those.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "fea/FileIdentity.h"
#include "kestrum/result.h"

// The totals of a static result case as the solve's check found them, in the deck's SI units.
struct AnlCaseTotals {
  bool balanceChecked = false;                 // the supports' forces were checked against the loads
  std::array<double, 3> loads{}, reactions{};  // N, summed over the nodes
  bool energyChecked = false;                  // the loads' work was checked against the strain energy
  double work = 0, strain = 0;                 // J: half the work of the loads on the displacements; the energy printed
  bool operator==(const AnlCaseTotals&) const = default;
};

// A check a solve's checks could not run for a reason the design allows (docs/solve.md lists them):
// what it would have weighed and why it did not, in words a designer reads.
struct AnlSkippedCheck {
  std::string check;   // "the heat balance of result case 1"
  std::string reason;  // "the step has a heat load the checks do not integrate (...)"
  bool operator==(const AnlSkippedCheck&) const = default;
};

struct AnlSolvedFile {
  std::string name;  // in the job's folder
  FileIdentity identity;
  bool operator==(const AnlSolvedFile&) const = default;
};

struct AnlSolveRecord {
  std::vector<AnlSolvedFile> files;
  std::vector<AnlCaseTotals> cases;      // one per result case; none for a solve the checks pass over
  std::vector<AnlSkippedCheck> skipped;  // the checks that could not run, each with its reason
  bool operator==(const AnlSolveRecord&) const = default;
};

// The loads, restraints and thermal conditions a job was submitted with, one line each as the
// summary report lists them, in the host's units of the submission ("Load set Loads, Pull: Face
// Total Force (1000, 0, 0) N on face plate/plate/right"). The job keeps them from its submission
// and the result set read from it takes them over, so that the report of a set lists what was
// solved, not the conditions added or changed since.
using AnlSolvedConditions = std::vector<std::string>;

// Ok when every file of the record is in `folder` as it was; else a problem that says which file
// is missing or changed and how, what the solve's check found, and what the files give now where
// they still read. `jobName` names the solve in the words.
kestrum::Status AnlCheckSolveRecord(const AnlSolveRecord& record, const std::filesystem::path& folder,
                                    const std::string& jobName);
