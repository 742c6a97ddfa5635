#include "solve/SolvedResults.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "fea/FrdReader.h"
#include "kestrum/text.h"
#include "solve/Balance.h"
#include "solve/DatReader.h"
#include "solve/DeckReader.h"
#include "solve/PrintedAgreement.h"

namespace {

// The extensions of the files a solve's results are read from, in the order they are checked.
constexpr const char* kSolvedExtensions[] = {".frd", ".dat", ".inp"};

kestrum::Problem Trouble(std::string message) { return {std::move(message), {}, 0}; }

// A text ended as a sentence.
std::string Sentence(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

std::filesystem::path WithExtension(const std::filesystem::path& base, const char* extension) {
  return std::filesystem::path(base.string() + extension);
}

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", std::abs(value) < 1e-300 ? 0.0 : value);
  return text;
}

std::string Figures(const std::array<double, 3>& v) { return Figure(v[0]) + ", " + Figure(v[1]) + ", " + Figure(v[2]); }

// What the checks found in one case, in words.
std::string TotalsInWords(const AnlCaseTotals& totals) {
  std::string words;
  if (totals.balanceChecked)
    words +=
        "loads of " + Figures(totals.loads) + " N against support reactions of " + Figures(totals.reactions) + " N";
  if (totals.energyChecked)
    words += (words.empty() ? "" : ", and ") + Figure(totals.work) + " J of work of the loads against " +
             Figure(totals.strain) + " J of strain energy";
  return words;
}

// What the solve's checks found, case by case; empty when they summed nothing.
std::string RecordedTotals(const std::vector<AnlCaseTotals>& cases) {
  std::string words;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const std::string found = TotalsInWords(cases[k]);
    if (!found.empty())
      words += (words.empty() ? "" : "; ") + ("in result case " + std::to_string(k + 1) + " " + found);
  }
  return words.empty() ? words : "The solve's check found " + words + ".";
}

// What the files give now against what the solve found.
std::string TotalsNow(const std::filesystem::path& base, const std::vector<AnlCaseTotals>& recorded) {
  std::vector<AnlCaseTotals> now;
  const kestrum::Status checked = fea_detail::CheckSolvedResults(base, &now);
  if (!checked) return Sentence("The files now fail that check: " + checked.problem().Describe());
  std::string words;
  for (std::size_t k = 0; k < now.size(); ++k) {
    if (k < recorded.size() && now[k] == recorded[k]) continue;
    const std::string found = TotalsInWords(now[k]);
    if (!found.empty())
      words += (words.empty() ? "" : "; ") + ("in result case " + std::to_string(k + 1) + " " + found);
  }
  return words.empty() ? words : "The files now give " + words + ".";
}

}  // namespace

namespace fea_detail {

kestrum::Status CheckSolvedResults(const std::filesystem::path& base, std::vector<AnlCaseTotals>* totals) {
  if (totals) totals->clear();
  const kestrum::Result<std::string> deck = kestrum::ReadWholeFile(WithExtension(base, ".inp"));
  if (!deck) return kestrum::Ok();
  const std::filesystem::path frd = WithExtension(base, ".frd");
  const kestrum::Result<FrdReader::ResultFile> file = FrdReader::ReadResultFile(frd.string());
  if (!file) return Trouble("the results cannot be checked: " + file.problem().Describe());
  const std::vector<FrdReader::StepVectors> results = FrdReader::NodalVectorsOf(*file);
  std::optional<PrintedEnergies> energies;
  const std::filesystem::path printed = WithExtension(base, ".dat");
  std::optional<std::string> text;
  std::error_code missing;
  if (std::filesystem::exists(printed, missing)) {
    kestrum::Result<std::string> read = kestrum::ReadWholeFile(printed);
    if (!read) return Trouble("the results cannot be checked: " + read.problem().Describe());
    text = std::move(*read);
    auto elements = ReadElementEnergies(*text, printed.string());
    if (!elements) return Trouble("the results cannot be checked: " + elements.problem().Describe());
    auto sums = ReadTotalEnergies(*text, printed.string());
    if (!sums) return Trouble("the results cannot be checked: " + sums.problem().Describe());
    energies = PrintedEnergies{std::move(*elements), std::move(*sums)};
  }
  // Read once: every check below weighs the same deck.
  const SolverDeck parsed = ReadDeck(*deck);
  if (kestrum::Status balanced = CheckBalance(parsed, results, &file->mesh, energies ? &*energies : nullptr, totals);
      !balanced)
    return balanced;
  // The balance may need the energies at the top of the printed output alone: what the results
  // reader would refuse when the results are opened fails the solve now. Its blocks, read once,
  // carry the stresses the agreement below weighs.
  std::vector<PrintedBlock> blocks;
  if (text) {
    kestrum::Result<std::vector<PrintedBlock>> read = CheckPrintedOutput(*text, printed.string(), parsed);
    if (!read) return Trouble("the solver's printed output cannot be read to its end: " + read.problem().Describe());
    blocks = std::move(*read);
  }
  // What the balance does not tie to the loads is tied to what the solver printed.
  const std::string frdName = frd.filename().string(), datName = printed.filename().string();
  if (!text) return CheckResultsAgreement(*deck, parsed, *file, nullptr, frdName, datName);
  const PrintedOutput output{*text, blocks};
  return CheckResultsAgreement(*deck, parsed, *file, &output, frdName, datName);
}

kestrum::Result<AnlSolveRecord> RecordSolvedResults(const std::filesystem::path& base,
                                                    std::vector<AnlCaseTotals> totals) {
  AnlSolveRecord record;
  for (const char* extension : kSolvedExtensions) {
    const std::filesystem::path file = WithExtension(base, extension);
    std::error_code missing;
    if (!std::filesystem::exists(file, missing)) continue;
    kestrum::Result<FileIdentity> identity = IdentityOfFile(file);
    if (!identity) return identity.problem();
    record.files.push_back({file.filename().string(), *identity});
  }
  record.cases = std::move(totals);
  return record;
}

}  // namespace fea_detail

kestrum::Status AnlCheckSolveRecord(const AnlSolveRecord& record, const std::filesystem::path& folder,
                                    const std::string& jobName) {
  std::string changes;
  std::filesystem::path base;
  for (const AnlSolvedFile& file : record.files) {
    const std::filesystem::path path = folder / file.name;
    if (path.extension() == ".frd") base = path.parent_path() / path.stem();
    std::error_code missing;
    std::string change;
    if (!std::filesystem::exists(path, missing)) {
      change = "is missing";
    } else if (kestrum::Result<FileIdentity> now = IdentityOfFile(path); !now) {
      change = "cannot be read (" + now.problem().message + ")";
    } else {
      change = IdentityChange(file.identity, *now);
    }
    if (!change.empty()) changes += (changes.empty() ? "" : "; ") + file.name + " " + change;
  }
  if (changes.empty()) return kestrum::Ok();
  std::string why = "they are not the files the solve of " + jobName + " left and checked: " + changes + ".";
  if (const std::string found = RecordedTotals(record.cases); !found.empty()) {
    why += " " + found;
    if (!base.empty())
      if (const std::string now = TotalsNow(base, record.cases); !now.empty()) why += " " + now;
  }
  return Trouble(why + " Solve the model again to see its results.");
}
