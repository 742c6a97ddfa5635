#include "solve/SolveModel.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "amg/CaeProgress.h"
#include "fea/FileIdentity.h"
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

// The modes a frequency or buckling step's results file must hold: those its deck asks for; of a
// range, those the solver printed in its table (it prints and writes those in the range alone), the
// first `range->kept` of them when the job keeps fewer (all when it keeps them all), at least one
// when the job's range is not known.
kestrum::Result<std::size_t> ModesWanted(const SolveModel& model, const DeckStep& step,
                                         const std::optional<AnlJob::ModeRange>& range) {
  if (!step.modeLow) return std::max<std::size_t>(step.modesAsked, 1);
  if (!range || !model.printed) return std::size_t{1};
  const auto& printed = model.printed->Frequencies();
  if (!printed) return printed.problem();
  const std::size_t found = printed->size();
  return std::max<std::size_t>(range->kept > 0 ? std::min<std::size_t>(range->kept, found) : found, 1);
}

// Each result set with the step that wrote it: the steps that ask the results file for blocks write
// them, one set each a static or heat step, every set the one frequency or buckling step of a deck,
// a buckling step's first its state under the loads. A problem when the file holds fewer sets than
// such steps write.
kestrum::Status PairCases(SolveModel& model, const std::optional<AnlJob::ModeRange>& range) {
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
  const DeckStep& step = model.deck.steps[writing[0]];
  if (writing.size() == 1 && (step.procedure == "FREQUENCY" || step.procedure == "BUCKLE")) {
    const bool buckling = step.procedure == "BUCKLE";
    const kestrum::Result<std::size_t> wanted = ModesWanted(model, step, range);
    if (!wanted) return wanted.problem();
    const std::size_t modes = sets - std::min<std::size_t>(sets, buckling ? 1 : 0);
    if (sets == 0 || modes < *wanted)
      return kestrum::Problem{model.frdName + " holds " + std::to_string(modes) + " mode(s) where the deck " +
                                  (step.modeLow ? "and its range ask" : "asks") + " for " + std::to_string(*wanted) +
                                  (buckling && sets == 0 ? ", and no state under the loads" : "") +
                                  ": the results file is not whole",
                              {},
                              0};
    for (std::size_t k = 0; k < sets; ++k) {
      if (buckling && k == 0) {
        model.cases.push_back({k, writing[0], "the state under the loads", SolvedCase::Kind::BaseState});
        continue;
      }
      const std::size_t mode = buckling ? k : k + 1;
      model.cases.push_back({k, writing[0], "mode " + std::to_string(mode), SolvedCase::Kind::Mode});
    }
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

namespace {

// A file of the solve: its text whole when it is there.
kestrum::Result<SolveFileText> ReadFileOfSolve(const std::filesystem::path& base, const char* extension) {
  SolveFileText file;
  file.path = SolveFile(base, extension);
  file.there = Exists(file.path);
  if (!file.there) return file;
  kestrum::Result<kestrum::FileBytes> bytes = kestrum::ReadFileBytes(file.path);
  // A stop asked during the read (a fraction of a second for hundreds of MB) is heard before the parse.
  CaeLongStep::Tick();
  if (!bytes) return bytes.problem();
  file.bytes = std::make_shared<const kestrum::FileBytes>(std::move(*bytes));
  return file;
}

// Reads a cache's value once.
template <typename T, typename Read>
const T& Once(std::optional<T>& cache, Read read) {
  if (!cache) cache.emplace(read());
  return *cache;
}

}  // namespace

const kestrum::Result<std::vector<double>>& PrintedOutput::Frequencies() const {
  return Once(frequencies_, [&] { return ReadFrequencies(text_, name_); });
}

const kestrum::Result<std::vector<double>>& PrintedOutput::BucklingFactors() const {
  return Once(factors_, [&] { return ReadBucklingFactors(text_, name_); });
}

const kestrum::Result<std::vector<ElementValues>>& PrintedOutput::NodeTemperatures() const {
  return Once(temperatures_, [&] { return ReadNodeTemperatures(text_, name_); });
}

const kestrum::Result<std::vector<ElementValues>>& PrintedOutput::NodeHeatFlows() const {
  return Once(flows_, [&] { return ReadNodeHeatFlows(text_, name_); });
}

const kestrum::Result<std::vector<ElementValues>>& PrintedOutput::ElementEnergies() const {
  return Once(energies_, [&] { return ReadElementEnergies(text_, name_); });
}

const kestrum::Result<std::vector<SetTotals>>& PrintedOutput::TotalEnergies() const {
  return Once(totals_, [&] { return ReadTotalEnergies(text_, name_); });
}

const kestrum::Result<std::vector<PointTensors>>& PrintedOutput::Tensors(ElementTensor tensor) const {
  auto& cache = tensor == ElementTensor::Stress ? stresses_ : strains_;
  return Once(cache, [&] { return PointTensorsOf(blocks_, tensor, name_); });
}

const FieldGeometry& SolveModel::Geometry() const {
  if (!geometry_) {
    fieldMesh_ = std::make_unique<FieldMesh>(FieldMeshOf(mesh));
    geometry_ = std::make_unique<FieldGeometry>(*fieldMesh_);
  }
  return *geometry_;
}

kestrum::Result<SolveFiles> ReadSolveFiles(const std::filesystem::path& base) {
  SolveFiles files;
  for (auto [file, extension] : {std::pair{&files.deck, ".inp"}, {&files.results, ".frd"}, {&files.printed, ".dat"}}) {
    kestrum::Result<SolveFileText> read = ReadFileOfSolve(base, extension);
    if (!read) return read.problem();
    *file = std::move(*read);
  }
  return files;
}

kestrum::Result<SolveModel> ReadSolveDeck(const SolveFiles& files) {
  SolveModel model;
  model.deckName = files.deck.path.filename().string();
  model.frdName = files.results.path.filename().string();
  model.datName = files.printed.path.filename().string();
  // The deck says what the other files must hold: without it nothing can be checked.
  if (!files.deck.there)
    return kestrum::Problem{"the deck the solver was given is missing", files.deck.path.string(), 0};
  model.deck = ReadDeck(files.deck.Text());
  if (!model.deck.readable)
    return kestrum::Problem{"the deck cannot be read back from this line on", files.deck.path.string(),
                            static_cast<int>(model.deck.unreadLine)};
  return model;
}

kestrum::Status ReadSolveResults(SolveModel& model, SolveFiles files, const std::optional<AnlJob::ModeRange>& modes) {
  if (!files.results.there) {
    // As the reader of a missing file says it.
    const kestrum::Result<std::string> missing = kestrum::ReadWholeFile(files.results.path);
    return missing ? kestrum::Problem{"the results file is missing", files.results.path.string(), 0}
                   : missing.problem();
  }
  kestrum::Result<FrdReader::ResultFile> results =
      FrdReader::ReadResultText(files.results.Text(), files.results.path.string());
  if (!results) return results.problem();
  model.results = std::move(*results);
  model.files.push_back({model.frdName, IdentityOfBytes(files.results.Text())});
  files.results.bytes.reset();
  if (files.printed.there) {
    kestrum::Result<std::vector<PrintedBlock>> blocks =
        ReadPrintedBlocks(files.printed.Text(), files.printed.path.string());
    if (!blocks)
      return kestrum::Problem{
          "the solver's printed output cannot be read to its end: " + blocks.problem().Describe(), {}, 0};
    model.files.push_back({model.datName, IdentityOfBytes(files.printed.Text())});
    model.printed = PrintedOutput::Sharing(std::move(files.printed.bytes), model.datName, std::move(*blocks));
  } else if (AsksForPrintedOutput(model.deck)) {
    return kestrum::Problem{"the solver's printed output is missing, though the deck asks for it",
                            files.printed.path.string(), 0};
  }
  model.files.push_back({model.deckName, IdentityOfBytes(files.deck.Text())});
  if (kestrum::Status paired = PairCases(model, modes); !paired) return paired.problem();
  model.mesh = ReadSolvedMesh(model.deck, model.results.mesh);
  return kestrum::Ok();
}

kestrum::Result<SolveModel> ReadSolveModel(SolveFiles files, const std::optional<AnlJob::ModeRange>& modes) {
  kestrum::Result<SolveModel> model = ReadSolveDeck(files);
  if (!model) return model.problem();
  if (kestrum::Status read = ReadSolveResults(*model, std::move(files), modes); !read) return read.problem();
  return model;
}

kestrum::Result<SolveModel> ReadSolveModel(const std::filesystem::path& base,
                                           const std::optional<AnlJob::ModeRange>& modes) {
  kestrum::Result<SolveFiles> files = ReadSolveFiles(base);
  if (!files) return files.problem();
  return ReadSolveModel(std::move(*files), modes);
}

}  // namespace fea_detail
