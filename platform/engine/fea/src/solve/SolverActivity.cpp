#include "fea/SolverActivity.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool Has(std::string_view line, std::string_view words) { return line.find(words) != std::string_view::npos; }

// The text after `words` in the line up to the next blank; empty when the line lacks them.
std::string_view WordAfter(std::string_view line, std::string_view words) {
  const std::size_t at = line.find(words);
  if (at == std::string_view::npos) return {};
  std::string_view rest = line.substr(at + words.size());
  return rest.substr(0, rest.find(' '));
}

// The built program weighs the factorisation before it starts it:
// " CHOLMOD: the factorisation needs 26.1 MB; 20095.3 MB are free to the program".
constexpr std::string_view kFactorNeeds = "the factorisation needs ";
// Its iterative path, taken when the factor would not fit, and each residual it reaches.
constexpr std::string_view kIterativeInstead = "solved with the iterative solver instead";
constexpr std::string_view kResidual = "iterative solver: the residual is ";

constexpr double kMegabytesPerGigabyte = 1024.0;

// "26 MB" or "0.8 GB" from the megabytes the program printed; empty when they are no number.
std::string FactorSize(std::string_view megabytes) {
  const std::string text(megabytes);
  char* end = nullptr;
  const double mb = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') return {};
  char size[32];
  if (mb >= kMegabytesPerGigabyte)
    std::snprintf(size, sizeof size, "%.1f GB", mb / kMegabytesPerGigabyte);
  else
    std::snprintf(size, sizeof size, "%.0f MB", mb);
  return size;
}

void MoveTo(SolverActivity& activity, SolverStage stage, std::string detail = {}) {
  activity.stage = stage;
  activity.detail = std::move(detail);
}

}  // namespace

void ReadSolverLine(std::string_view line, SolverActivity& activity) {
  if (Has(line, kFactorNeeds))
    return MoveTo(activity, SolverStage::Factorising, FactorSize(WordAfter(line, kFactorNeeds)));
  if (Has(line, kIterativeInstead)) return MoveTo(activity, SolverStage::Iterating);
  if (Has(line, kResidual))
    return MoveTo(activity, SolverStage::Iterating, "residual " + std::string(WordAfter(line, kResidual)));
  // The built program analyses (orders) the equations first; the solver's own SPOOLES factorises at once.
  if (Has(line, "Factoring the system of equations using the symmetric CHOLMOD solver"))
    return MoveTo(activity, SolverStage::Analysing);
  if (Has(line, "Factoring the system of")) return MoveTo(activity, SolverStage::Factorising);
  if (Has(line, "Calculating the eigenvalues")) return MoveTo(activity, SolverStage::Modes);
  // A nonlinear or heat step's iterations: " iteration 3".
  if (line.substr(0, 11) == " iteration ")
    return MoveTo(activity, SolverStage::Iterating, "iteration " + std::string(WordAfter(line, "iteration ")));
  // The stress calculation runs before the equations are solved too (the initial state): it is
  // the results only once they are.
  if (Has(line, "for the stress calculation")) {
    if (activity.stage >= SolverStage::Analysing) MoveTo(activity, SolverStage::Results);
    return;
  }
  if (Has(line, "Job finished")) return MoveTo(activity, SolverStage::Finished);
  if (line.substr(0, 5) == " STEP" || Has(line, "Determining the structure of the matrix"))
    return MoveTo(activity, SolverStage::SettingUp);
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
