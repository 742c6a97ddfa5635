// A solved job's files together, as its folder holds them: the deck (.inp), the solver's results
// (.frd) and its printed output (.dat). The input holds them one after another (see
// kestrum::fuzz::Files); a part the input leaves empty is no file. They are read by the solve's
// checks (balance, energy, the printed output whole and in agreement with the results), by the
// results import's scan of the deck (its energy check reads the printed output beside the
// results) and by the results reader, as each analysis type. Checks: no crash; each either takes
// the files or says why, and a refused read leaves the result set untouched.
#include <filesystem>
#include <string>
#include <vector>

#include "engine_messages.h"
#include "fea/FrdReader.h"
#include "fuzz_support.h"
#include "read_results.h"
#include "solve/SolvedResults.h"

namespace {

// Writes each part that the input gives, and removes the file of a part it leaves empty.
void LayJobFiles(const std::filesystem::path& base, const std::vector<std::string>& parts) {
  static const char* const kExtensions[] = {".inp", ".frd", ".dat"};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string name = base.filename().string() + kExtensions[i];
    std::error_code ignored;
    std::filesystem::remove(base.parent_path() / name, ignored);
    if (!parts[i].empty()) kestrum::fuzz::WriteText(parts[i], name);
  }
}

void CheckAsTheSolveDoes(const std::filesystem::path& base) {
  const fea_detail::SolveVerdict verdict = fea_detail::CheckSolvedResults(base);
  if (!verdict && verdict.status.problem().message.empty())
    kestrum::fuzz::Fail("a solve's check failed without a reason");
}

void ScanAsTheImportDoes(const std::filesystem::path& base) {
  const auto type = FrdReader::CheckAgainstDeck(base.string() + ".frd", base.string() + ".inp");
  if (!type && type.problem().message.empty()) kestrum::fuzz::Fail("a refused deck gave no reason");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrum::fuzz::HearEngineMessages();
  const std::filesystem::path base = kestrum::fuzz::ScratchDir() / "job";
  LayJobFiles(base, kestrum::fuzz::Files(data, size, 3));
  CheckAsTheSolveDoes(base);
  ScanAsTheImportDoes(base);
  kestrum::fuzz::ReadAsEachAnalysisType(base.string() + ".frd");
  return 0;
}
