#include "solve/SolveModel.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "kestrum/text.h"

namespace fea_detail {

std::filesystem::path SolveFile(const std::filesystem::path& base, const char* extension) {
  return std::filesystem::path(base.string() + extension);
}

namespace {

bool Exists(const std::filesystem::path& file) {
  std::error_code missing;
  return std::filesystem::exists(file, missing);
}

// The procedures whose steps each write one result set.
bool OneSetPerStep(const std::string& procedure) { return procedure == "STATIC" || procedure == "HEAT TRANSFER"; }

// Each result set with the step that wrote it: the steps that ask the results file for blocks write
// them, one set each a static or heat step, every set the one frequency or buckling step of a deck.
// A problem when the file holds fewer sets than such steps write.
kestrum::Status PairCases(SolveModel& model) {
  std::vector<std::size_t> writing;
  for (std::size_t k = 0; k < model.deck.steps.size(); ++k)
    if (!model.deck.steps[k].fileBlocks.empty()) writing.push_back(k);
  if (writing.empty()) return kestrum::Ok();
  const std::size_t sets = model.results.sets.size();
  const bool oneEach = std::all_of(writing.begin(), writing.end(),
                                   [&](std::size_t k) { return OneSetPerStep(model.deck.steps[k].procedure); });
  if (oneEach) {
    if (sets < writing.size())
      return kestrum::Problem{model.frdName + " holds " + std::to_string(sets) + " result case(s) where the deck " +
                                  "asks for " + std::to_string(writing.size()) + ": the results file is not whole",
                              {},
                              0};
    for (std::size_t k = 0; k < writing.size(); ++k)
      model.cases.push_back({k, writing[k], "result case " + std::to_string(k + 1)});
    return kestrum::Ok();
  }
  const std::string& procedure = model.deck.steps[writing[0]].procedure;
  if (writing.size() == 1 && (procedure == "FREQUENCY" || procedure == "BUCKLE")) {
    if (sets == 0)
      return kestrum::Problem{
          model.frdName + " holds no mode, which the deck asks for: the results file is not whole", {}, 0};
    for (std::size_t k = 0; k < sets; ++k) model.cases.push_back({k, writing[0], "mode " + std::to_string(k + 1)});
  }
  return kestrum::Ok();
}

}  // namespace

void SolveFindings::Skip(std::string check, std::string reason) {
  AnlSkippedCheck skipped{std::move(check), std::move(reason)};
  if (std::find(this->skipped.begin(), this->skipped.end(), skipped) == this->skipped.end())
    this->skipped.push_back(std::move(skipped));
}

const FrdReader::NodalBlock* SolveModel::Block(const SolvedCase& solved, const char* name) const {
  if (solved.set >= results.sets.size()) return nullptr;
  const auto& blocks = results.sets[solved.set].blocks;
  const auto found = blocks.find(name);
  return found == blocks.end() ? nullptr : &found->second;
}

kestrum::Result<SolveModel> ReadSolveModel(const std::filesystem::path& base) {
  SolveModel model;
  const std::filesystem::path deck = SolveFile(base, ".inp"), frd = SolveFile(base, ".frd");
  const std::filesystem::path dat = SolveFile(base, ".dat");
  model.deckName = deck.filename().string();
  model.frdName = frd.filename().string();
  model.datName = dat.filename().string();
  // The deck says what the other files must hold: without it nothing can be checked.
  if (!Exists(deck)) return kestrum::Problem{"the deck the solver was given is missing", deck.string(), 0};
  kestrum::Result<std::string> deckText = kestrum::ReadWholeFile(deck);
  if (!deckText) return deckText.problem();
  model.deck = ReadDeck(*deckText);
  if (!model.deck.readable)
    return kestrum::Problem{"the deck cannot be read back from this line on", deck.string(),
                            static_cast<int>(model.deck.unreadLine)};
  kestrum::Result<FrdReader::ResultFile> results = FrdReader::ReadResultFile(frd.string());
  if (!results) return results.problem();
  model.results = std::move(*results);
  if (Exists(dat)) {
    kestrum::Result<std::string> text = kestrum::ReadWholeFile(dat);
    if (!text) return text.problem();
    kestrum::Result<std::vector<PrintedBlock>> blocks = ReadPrintedBlocks(*text, dat.string());
    if (!blocks)
      return kestrum::Problem{
          "the solver's printed output cannot be read to its end: " + blocks.problem().Describe(), {}, 0};
    model.printed = PrintedOutput{std::move(*text), std::move(*blocks)};
  } else if (AsksForPrintedOutput(model.deck)) {
    return kestrum::Problem{"the solver's printed output is missing, though the deck asks for it", dat.string(), 0};
  }
  if (kestrum::Status paired = PairCases(model); !paired) return paired.problem();
  model.mesh = ReadSolvedMesh(model.deck, model.results.mesh);
  return model;
}

}  // namespace fea_detail
