// Comparing the answers of two solver programs (or two runs of one) on a study: the summary's
// numbers, and the displacements of every results file the runs left in their work folders.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Study.h"
#include "fea/FrdReader.h"

namespace solver_compare {

// One run of a study: its summary, the displacements of each results file it left (by the file's
// name in the work folder) and the text of the solver logs.
struct Outcome {
  study::Summary summary;
  std::map<std::string, std::vector<FrdReader::StepVectors>> fields;
  std::string logs;
};

// Reads what the run of `summary` left in `workDir`.
Outcome Collect(const study::Summary& summary, const std::filesystem::path& workDir);
// Runs the study in `workDir` with `program` as the "Solver Program" (a test failure when it fails).
Outcome Solve(const study::Description& description, const std::string& program, const std::filesystem::path& workDir);

// Test failures where the two answers differ by more than 1e-6 (relative; of the largest
// displacement for a displacement) or one unit of the last digit of a printed value. Mode shapes
// are left out: their sign, and within a repeated frequency their direction, are arbitrary.
void ExpectSameAnswer(const Outcome& expected, const Outcome& actual, const std::string& analysis);
// Test failures where two runs differ in any digit.
void ExpectIdentical(const Outcome& first, const Outcome& second);

}  // namespace solver_compare
