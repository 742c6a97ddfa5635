#include "fea/SolverActivity.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "solve/SolverMemory.h"
#include "solve/SolverProgress.h"

namespace {

bool Has(std::string_view line, std::string_view words) { return line.find(words) != std::string_view::npos; }

// The text after `words` in the line up to the next blank; empty when the line lacks them.
std::string_view WordAfter(std::string_view line, std::string_view words) {
  const std::size_t at = line.find(words);
  if (at == std::string_view::npos) return {};
  std::string_view rest = line.substr(at + words.size());
  return rest.substr(0, rest.find(' '));
}

// The number a word reads as; nothing when it is not one whole.
std::optional<double> Number(std::string_view word) {
  const std::string text(word);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The factor's size as the program's own messages write it ("26 MB", "1.6 GB"), from the megabytes
// its line gives; empty when they are no number.
std::string FactorSize(std::string_view megabytes) {
  const std::optional<double> mb = Number(megabytes);
  if (!mb || *mb < 0) return {};
  char size[32];
  SolverMemoryText(*mb * SOLVER_BYTES_PER_MEGABYTE, size, sizeof size);
  return size;
}

// "residual 2.1e-05", the figure as the line gives it; empty when it gives none.
std::string Residual(std::string_view line) {
  const std::string_view figure = WordAfter(line, SOLVER_RESIDUAL_WORDS);
  return Number(figure) ? "residual " + std::string(figure) : std::string();
}

// The text without the blanks that end it (a line's "\r").
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

void MoveTo(SolverActivity& activity, SolverStage stage, std::string detail = {}) {
  activity.stage = stage;
  activity.detail = std::move(detail);
}

// The solver's own words (CalculiX's), as it prints them.
// A frequency step's eigenvalues and a buckling step's factors.
constexpr std::string_view kModes[] = {"Calculating the eigenvalues", "Calculating the buckling factors"};
// Its own SPOOLES factorises at once ("... using the symmetric spooles solver").
constexpr std::string_view kFactoring = "Factoring the system of";
// A nonlinear or heat step's iterations, at the start of the line: " iteration 3".
constexpr std::string_view kIteration = " iteration ";
// Run before the equations are solved too (the initial state): it is the results only once they are.
constexpr std::string_view kStressCalculation = "for the stress calculation";
constexpr std::string_view kFinished = "Job finished";
constexpr std::string_view kStep = " STEP";
constexpr std::string_view kStructure = "Determining the structure of the matrix";

}  // namespace

void ReadSolverLine(std::string_view line, SolverActivity& activity) {
  if (Has(line, SOLVER_FACTOR_NEEDS_WORDS))
    return MoveTo(activity, SolverStage::Factorising, FactorSize(WordAfter(line, SOLVER_FACTOR_NEEDS_WORDS)));
  if (Has(line, SOLVER_ITERATIVE_INSTEAD_WORDS)) return MoveTo(activity, SolverStage::Iterating);
  // A step of the iterative solver's preparation: "iterating (preparing, assembling the matrix)".
  if (const std::size_t at = line.find(SOLVER_ITERATIVE_PREPARING_WORDS); at != std::string_view::npos)
    return MoveTo(activity, SolverStage::Iterating,
                  std::string(Trimmed(line.substr(at + std::string_view(SOLVER_ITERATIVE_WORDS).size()))));
  // The iterative solver's progress and its last iteration: "iteration 40, residual 2.1e-05 ...".
  if (Has(line, SOLVER_ITERATIVE_WORDS) && Has(line, SOLVER_RESIDUAL_WORDS))
    return MoveTo(activity, SolverStage::Iterating, Residual(line));
  // The built program analyses (orders) the equations first; the solver's own SPOOLES factorises at once.
  if (Has(line, SOLVER_ANALYSIS_WORDS)) return MoveTo(activity, SolverStage::Analysing);
  if (Has(line, kFactoring)) return MoveTo(activity, SolverStage::Factorising);
  for (std::string_view modes : kModes)
    if (Has(line, modes)) return MoveTo(activity, SolverStage::Modes);
  if (line.substr(0, kIteration.size()) == kIteration)
    return MoveTo(activity, SolverStage::Iterating, "iteration " + std::string(WordAfter(line, kIteration)));
  if (Has(line, kStressCalculation)) {
    if (activity.stage >= SolverStage::Analysing) MoveTo(activity, SolverStage::Results);
    return;
  }
  if (Has(line, kFinished)) return MoveTo(activity, SolverStage::Finished);
  if (line.substr(0, kStep.size()) == kStep || Has(line, kStructure)) return MoveTo(activity, SolverStage::SettingUp);
}

std::string DescribeSolverActivity(const SolverActivity& activity) {
  const char* words = "starting";
  switch (activity.stage) {
    case SolverStage::Started: words = "starting"; break;
    case SolverStage::SettingUp: words = "setting up the equations"; break;
    case SolverStage::Analysing: words = "analysing the equations"; break;
    case SolverStage::Factorising: words = "factorising"; break;
    case SolverStage::Iterating: words = "iterating"; break;
    case SolverStage::Modes: words = "extracting the modes"; break;
    case SolverStage::Results: words = "computing the results"; break;
    case SolverStage::Finished: words = "writing the results"; break;
  }
  std::string text = words;
  if (!activity.detail.empty()) text += " (" + activity.detail + ")";
  return text;
}

// The most read of a log at one poll: a poll never waits long on a log that grew much.
constexpr std::uintmax_t kMostReadPerPoll = 1 << 20;

void FollowSolverLog(const std::filesystem::path& file, SolverLog& log) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return;
  if (size < log.read) log = SolverLog{};
  if (size == log.read) return;
  std::ifstream in(file, std::ios::binary);
  if (!in.seekg(static_cast<std::streamoff>(log.read))) return;
  std::string added(static_cast<std::size_t>(std::min(size - log.read, kMostReadPerPoll)), '\0');
  in.read(added.data(), static_cast<std::streamsize>(added.size()));
  added.resize(static_cast<std::size_t>(in.gcount()));
  log.read += added.size();
  log.partial += added;
  std::size_t start = 0;
  for (std::size_t end; (end = log.partial.find('\n', start)) != std::string::npos; start = end + 1)
    ReadSolverLine(std::string_view(log.partial).substr(start, end - start), log.activity);
  log.partial.erase(0, start);
}

std::string ElapsedText(long long seconds) {
  char text[48];
  if (seconds < 60)
    std::snprintf(text, sizeof text, "%lld s", seconds < 0 ? 0 : seconds);
  else if (seconds < 3600)
    std::snprintf(text, sizeof text, "%lld min %02lld s", seconds / 60, seconds % 60);
  else
    std::snprintf(text, sizeof text, "%lld h %02lld min", seconds / 3600, seconds % 3600 / 60);
  return text;
}
