// What a running solver is doing, as the lines it prints tell. The solver program prints its step
// headings (CalculiX's own) and its equation solver's phases (the start of the analysis, the
// factor's size before the factorisation, the residual of the iterative path every ten iterations:
// the lines of src/solve/SolverProgress.h, which the program prints through) into the job's log as
// it goes; a job follows that log while it runs (AnlJob::Poll).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

enum class SolverStage {
  Started,      // nothing said yet
  SettingUp,    // reading the deck, numbering and assembling the equations
  Analysing,    // ordering the equations for the factorisation
  Factorising,  // detail: the factor's size
  Iterating,    // detail: the iterative solver's residual, or the iteration of a nonlinear or heat step
  Modes,        // extracting eigenvalues (frequency and buckling steps)
  Results,      // computing stresses and strains from the solution
  Finished,     // writing its last output
};

struct SolverActivity {
  SolverStage stage = SolverStage::Started;
  std::string detail;
};

// Moves the activity on by one printed line (without its line break); a line that announces
// nothing leaves it as it was.
void ReadSolverLine(std::string_view line, SolverActivity& activity);

// The activity in words: "factorising (0.8 GB)", "iterating (residual 4.5e-02)".
std::string DescribeSolverActivity(const SolverActivity& activity);

// A log followed as it grows: what was read of it, the line begun but not yet ended, and what it
// told so far.
struct SolverLog {
  std::uintmax_t read = 0;
  std::string partial;
  SolverActivity activity;
};

// Reads what was added to the log since the last call, without waiting, and moves the activity
// on by each whole line. A log shorter than what was read (written anew) is followed from its start.
void FollowSolverLog(const std::filesystem::path& file, SolverLog& log);

// Elapsed seconds as a person reads them: "12 s", "3 min 05 s", "1 h 02 min".
std::string ElapsedText(long long seconds);
