/*
 * Runs a density-based concept optimisation of a model's solid elements. The free functions
 * collect the elements' centroids and volumes, apply freeze and priority controls, derive a filter
 * radius, rewrite the solver deck so each material group gets a modulus-scaled copy of its
 * material, and add a nodal density block to a results file. OptConceptJobRun starts a worker
 * thread that drives run_ through the Cycles evaluator, which writes, solves and reads one deck
 * per cycle. The host thread calls Advance repeatedly to start the worker and report finished
 * cycles. The two threads share stop_, ended_, cyclesDone_ and unsaidCycles_ under mutex_.
 */
#include "fea/OptConceptJob.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "amg/CaeList.h"
#include "amg/CaeMsgCall.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/CaeElem.h"
#include "fea/FeaMessages.h"
#include "fea/FrdReader.h"
#include "fea/OptModel.h"
#include "fea/OptRun.h"
#include "kestrum/atomic_file.h"
#include "kestrum/text.h"
#include "solve/DatReader.h"
#include "solve/DeckReader.h"

namespace {

// A problem that carries only a message, with an empty file field and zero for the last field.
kestrum::Problem Trouble(std::string message) { return {std::move(message), {}, 0}; }

// Splits text on '\n' and drops a trailing '\r', so CRLF decks give the same lines as LF ones; a
// final '\n' adds no empty entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A case-sensitive prefix test, since rfind at position 0 can only match at the start; the word
// "*" therefore matches every keyword and comment line.
bool Keyword(const std::string& line, const char* word) { return line.rfind(word, 0) == 0; }

// The value of "NAME=" in a keyword line, up to the next comma; empty without.
std::string Parameter(const std::string& line, const std::string& name) {
  const std::size_t at = line.find(name + "=");
  if (at == std::string::npos) return {};
  const std::size_t from = at + name.size() + 1;
  const std::size_t end = line.find(',', from);
  std::string value = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

// Up to nine significant digits, e.g. 105000 prints as "105000" and 2.1e11 prints as "2.1e+11".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The material's lines between its keyword line and its section, the modulus (the first field
// of each *ELASTIC row) scaled.
std::vector<std::string> ScaledMaterial(const std::vector<std::string>& body, double scale) {
  // Every line that starts with '*' is copied as is, and it decides whether the data rows after it
  // are scaled.
  std::vector<std::string> out;
  bool elastic = false;
  for (const std::string& line : body) {
    if (Keyword(line, "*")) {
      elastic = Keyword(line, "*ELASTIC");
      out.push_back(line);
      continue;
    }
    const std::size_t comma = line.find(',');
    if (!elastic || comma == std::string::npos || Keyword(line, "**")) {
      out.push_back(line);
      continue;
    }
    // Only the text before the first comma is parsed and scaled, e.g. "210000, 0.3" with scale 0.5
    // becomes "105000, 0.3"; rows without a comma are kept unscaled.
    out.push_back(Number(std::strtod(line.substr(0, comma).c_str(), nullptr) * scale) + line.substr(comma));
  }
  return out;
}

}  // namespace

// Skips erased submodels and meshes and keeps only solid elements with at least four nodes. The
// first four nodes are treated as a tetrahedron: the centroid is their mean and the volume is
// |(b-a)·((c-a)×(d-a))|/6, so the unit corner tetrahedron gives 1/6.
std::vector<OptConceptElement> OptConceptElements(AnlModel& model) {
  std::vector<OptConceptElement> out;
  for (int i = 0; i < model.NumSubModels(); ++i) {
    AnlSubModel* sub = model.GetSubModel(i);
    AmgMesh* mesh = sub && !sub->IsMarkedAsErased() ? sub->Mesh() : nullptr;
    if (!mesh || mesh->IsMarkedAsErased()) continue;
    CaeList<CaeElem> elements;
    mesh->Elements(elements);
    for (CaeElem* element : elements) {
      if (!element || element->Type() != CaeElemSolid || element->NumNodes() < 4) continue;
      const CaeVector a = element->Node(0)->Coordinate(), b = element->Node(1)->Coordinate(),
                      c = element->Node(2)->Coordinate(), d = element->Node(3)->Coordinate();
      OptConceptElement e;
      e.id = element->Id();
      e.centroid = (a + b + c + d) * 0.25;
      e.volume = std::fabs((b - a).Dot((c - a).Cross(d - a))) / 6.0;
      out.push_back(e);
    }
  }
  return out;
}

// Each control with a topology reference marks every listed element on that topology. Priority
// controls mark elements as removed and all other controls freeze them; elements missing from the
// list are ignored.
int OptConceptApplyControls(OptModel& model, AnlModel& simulation, std::vector<OptConceptElement>& elements) {
  std::unordered_map<long, OptConceptElement*> byId;
  for (OptConceptElement& e : elements) byId.emplace(e.id, &e);
  std::vector<OptConstraint*> controls;
  // The FirstConstraint/NextConstraint cursor is walked to its end once, before any mesh is
  // visited.
  for (OptConstraint* c = model.FirstConstraint(1); c; c = model.NextConstraint()) controls.push_back(c);
  const std::vector<AmgMesh*> meshes = simulation.LiveMeshes();
  std::unordered_set<long> marked;
  for (OptConstraint* control : controls) {
    CaeTopoRef* ref = control->GetTopoRef();
    if (!ref) continue;
    const bool freeze = control->GenericIVal() != OptConstraint::kPriority;
    for (AmgMesh* mesh : meshes)
      for (CaeElem* element = mesh->FirstElementOnTopo(ref); element; element = mesh->NextElementOnTopo(ref)) {
        const auto found = byId.find(element->Id());
        if (found == byId.end()) continue;
        OptConceptElement& e = *found->second;
        if (freeze)
          e.frozen = true;
        else
          e.removed = true;
        marked.insert(e.id);
      }
  }
  // Freeze wins over Priority.
  for (OptConceptElement& e : elements)
    if (e.frozen) e.removed = false;
  // Counts each element once, even when several controls touch it, and includes elements whose
  // removal a freeze overruled.
  return static_cast<int>(marked.size());
}

// Takes solid elements from every live mesh whose id is in kept, with node coordinates unchanged;
// repeated ids in kept count once.
int OptConceptCopyKept(AnlModel& model, const std::vector<long>& kept, AmgMesh& design) {
  const std::unordered_set<long> wanted(kept.begin(), kept.end());
  return design.CopyElements(
      model.LiveMeshes(),
      [&](const CaeElem& element) { return element.Type() == CaeElemSolid && wanted.count(element.Id()) > 0; },
      [](const CaeNode& node) { return node.Coordinate(); });
}

double OptConceptFilterRadius(const std::vector<OptConceptElement>& elements) {
  if (elements.empty()) return 0.0;
  double volume = 0.0;
  for (const OptConceptElement& e : elements) volume += e.volume;
  // Uses the edge of a regular tetrahedron with the mean element volume V, which is cbrt(6√2·V),
  // times 1.5. For V = 1/(6√2) the edge is 1 and the radius is 1.5.
  return 1.5 * std::cbrt(6.0 * std::sqrt(2.0) * volume / static_cast<double>(elements.size()));
}

// Copies the deck line by line and replaces each *SOLID SECTION line with one element set, one
// scaled material and one section per non-empty group. The material body is every line between the
// latest *MATERIAL line and the section.
kestrum::Result<std::string> OptConceptCycleDeck(const std::string& deck, const std::vector<long>& ids,
                                                 const std::vector<int>& group, const std::vector<double>& scales) {
  if (ids.size() != group.size()) return Trouble("the design's groups do not match its elements");
  std::unordered_map<long, int> groupOf;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Group indices must lie in [0, scales.size()), e.g. 0..2 for three scales; for a repeated id,
    // emplace keeps the first group.
    if (group[i] < 0 || group[i] >= static_cast<int>(scales.size()))
      return Trouble("element " + std::to_string(ids[i]) + " is in no material group");
    groupOf.emplace(ids[i], group[i]);
  }
  const std::vector<std::string> lines = Lines(deck);
  // Set members come from the deck reader and are looked up through DeckName of the section's
  // ELSET value.
  const std::map<std::string, std::vector<long>>& sets = fea_detail::ReadDeck(deck).elementSetMembers;
  std::string out;
  std::size_t materialStart = std::string::npos;
  bool grouped = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (Keyword(line, "*MATERIAL")) materialStart = i;
    if (!Keyword(line, "*SOLID SECTION")) {
      out += line + "\n";
      continue;
    }
    const std::string set = Parameter(line, "ELSET"), material = Parameter(line, "MATERIAL");
    const auto members = sets.find(fea_detail::DeckName(set));
    if (members == sets.end() || materialStart == std::string::npos)
      return Trouble("the deck's section of " + set + " has no elements or no material");
    // The body excludes the *MATERIAL line itself, whose NAME is replaced by the group's name.
    const std::vector<std::string> body(lines.begin() + static_cast<long>(materialStart) + 1,
                                        lines.begin() + static_cast<long>(i));
    std::vector<std::vector<long>> byGroup(scales.size());
    // Every member of the section's set must belong to the design; otherwise the whole deck is
    // refused.
    for (long id : members->second) {
      const auto found = groupOf.find(id);
      if (found == groupOf.end()) return Trouble("element " + std::to_string(id) + " of the deck is not in the design");
      byGroup[static_cast<std::size_t>(found->second)].push_back(id);
    }
    // The part's own material stays defined, unused: each group gets a scaled copy and a section.
    for (std::size_t k = 0; k < byGroup.size(); ++k) {
      if (byGroup[k].empty()) continue;
      // For set "EALL", material "STEEL" and group 2, this gives "EALLG2" and "STEELG2".
      const std::string name = set + "G" + std::to_string(k), materialName = material + "G" + std::to_string(k);
      out += "*ELSET, ELSET=" + name + "\n";
      for (std::size_t j = 0; j < byGroup[k].size(); ++j)
        out += std::to_string(byGroup[k][j]) + ((j + 1) % 16 == 0 || j + 1 == byGroup[k].size() ? "\n" : ",");
      out += "*MATERIAL, NAME=" + materialName + "\n";
      for (const std::string& row : ScaledMaterial(body, scales[k])) out += row + "\n";
      out += "*SOLID SECTION, ELSET=" + name + ", MATERIAL=" + materialName + "\n";
    }
    grouped = true;
    // Reset so that each later section needs its own *MATERIAL line before it.
    materialStart = std::string::npos;
  }
  if (!grouped) return Trouble("the deck has no solid section to optimise");
  return out;
}

// Inserts a nodal density block just before the file's last " 9999" end line. Each node's value is
// the volume-weighted mean density of the listed elements that use it, and nodes used by none of
// them get 0.
kestrum::Result<std::string> OptConceptResultsWithDensities(const std::filesystem::path& file,
                                                            const std::vector<OptConceptElement>& elements,
                                                            const std::vector<double>& densities) {
  if (densities.size() != elements.size()) return Trouble("the densities do not match the elements");
  auto text = kestrum::ReadWholeFile(file);
  if (!text) return text.problem();
  const std::string& frd = *text;
  const std::size_t end = frd.rfind("\n 9999");
  const std::vector<FrdReader::BlockSpan> blocks = FrdReader::ResultBlockSpans(frd);
  // Refused when the end line is missing, there are no result blocks, or the last block runs past
  // the end line.
  if (end == std::string::npos || blocks.empty() || blocks.back().end > end + 1)
    return kestrum::Problem{"the results file has no results to add the densities to", file.string(), 0};
  const std::size_t header = blocks.back().header;
  auto mesh = FrdReader::ReadMesh(file.string());
  if (!mesh) return mesh.problem();
  std::unordered_map<long, std::size_t> index;
  for (std::size_t e = 0; e < elements.size(); ++e) index.emplace(elements[e].id, e);
  std::unordered_map<long, std::pair<double, double>> sums;  // node: (density x volume, volume)
  for (int e = 0; e < mesh->NumElements(); ++e) {
    const auto found = index.find(mesh->elementIds[static_cast<std::size_t>(e)]);
    if (found == index.end()) continue;
    const double v = elements[found->second].volume, x = densities[found->second];
    // elementStarts holds one more entry than there are elements: the nodes of element e are
    // elementNodes[elementStarts[e]] up to, but not including, elementStarts[e+1].
    for (std::size_t k = mesh->elementStarts[static_cast<std::size_t>(e)];
         k < mesh->elementStarts[static_cast<std::size_t>(e) + 1]; ++k) {
      // For a node shared by volume 1 at density 1 and volume 3 at density 0.2, the sums give (1 +
      // 0.6) / 4 = 0.4.
      auto& sum = sums[mesh->elementNodes[k]];
      sum.first += x * v;
      sum.second += v;
    }
  }
  if (mesh->nodeIds.empty())
    return kestrum::Problem{"the results file has no mesh to add the densities to", file.string(), 0};
  // The last result header, announcing the density block's own node count.
  const std::string last = frd.substr(header, frd.find('\n', header) - header);
  if (last.size() < kFrdHeaderCountColumn)
    return kestrum::Problem{"the results file's last result header is incomplete", file.string(), 0};
  char count[32];
  std::snprintf(count, sizeof count, "%12zu", mesh->nodeIds.size());
  // Copies the last header, replaces its 12-column count field with the mesh's node count and
  // keeps what follows. A -4 line then names the block with one component, and a -5 line names
  // that component D.
  std::string block = last.substr(0, kFrdHeaderCountColumn) + count +
                      (last.size() > kFrdHeaderCountColumn + 12 ? last.substr(kFrdHeaderCountColumn + 12) : "") +
                      "\n -4  " + kOptConceptDensityBlock + "     1    1\n" + " -5  D           1    1    0    0\n";
  char line[64];
  for (long node : mesh->nodeIds) {
    const auto found = sums.find(node);
    const double value =
        found != sums.end() && found->second.second > 0 ? found->second.first / found->second.second : 0.0;
    // One -1 record per mesh node, with the id in 10 columns and the value in %12.5E, e.g. 0.4
    // gives " 4.00000E-01".
    std::snprintf(line, sizeof line, " -1%10ld%12.5E\n", node, value);
    block += line;
  }
  block += " -3\n";
  // end + 1 is just past the '\n' before " 9999", so the block goes between the last line and the
  // end line.
  return frd.substr(0, end + 1) + block + frd.substr(end + 1);
}

// Appends a suffix to the base path, e.g. "run/part" becomes "run/part_history.txt".
std::filesystem::path OptConceptHistoryFile(const std::filesystem::path& base) {
  return std::filesystem::path(base.string() + "_history.txt");
}

std::filesystem::path OptConceptCycleBase(const std::filesystem::path& base) {
  return std::filesystem::path(base.string() + "_cycle");
}

// The worker's side of the optimiser: each design written, solved and read on the worker.
class OptConceptJobRun::Cycles : public OptConceptEvaluator {
 public:
  // ids_ keeps the order of setup_.elements, so group, scales and energies line up index by index
  // with the elements.
  explicit Cycles(OptConceptJobRun& owner) : owner_(owner), stepBase_(OptConceptCycleBase(owner.setup_.base)) {
    for (const OptConceptElement& e : owner.setup_.elements) ids_.push_back(e.id);
  }

  // Every cycle reuses the same stepBase_ files (.inp, .frd, .dat), so each solve overwrites the
  // previous cycle's files. Any failure returns false and sets reason.
  bool Solve(const std::vector<int>& group, const std::vector<double>& scales, std::vector<double>& energies,
             std::vector<double>& compliance, std::string& reason) override {
    auto deck = OptConceptCycleDeck(owner_.setup_.deck, ids_, group, scales);
    if (!deck) return reason = deck.problem().message, false;
    std::string error;
    if (!kestrum::writeFileAtomically(stepBase_.string() + ".inp", *deck, &error))
      return reason = "the cycle's deck cannot be written: " + error, false;
    AnlJob step;
    step.Create(CaeString(stepBase_.string()));
    step.SetThreads(owner_.setup_.threads);
    step.SetOffHostThread(true);
    if (!step.Run()) return reason = step.FailureReason().Str(), false;
    // Polls every 5 ms; a stop request ends the wait early.
    for (step.Poll(); step.IsPending(); step.Poll()) {
      if (Interrupted()) return reason = "the run was stopped", false;  // the step's end stops the solver
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!step.HaveResults()) return reason = step.FailureReason().Str(), false;
    return Read(energies, compliance, reason);
  }

  bool Interrupted() override {
    // Locked because Stop sets stop_ from the host thread.
    std::lock_guard lock(owner_.mutex_);
    return owner_.stop_;
  }

  // The cycle's results become the job's, with the densities analysed in it.
  void CycleDone(const OptConceptCycle& cycle) override {
    // The history file is started at cycle 0. Each line's objective is the compliance summed over
    // steps, and its constraint is the volume fraction. Errors from writing the history and the
    // results are ignored.
    const std::filesystem::path history = OptConceptHistoryFile(owner_.setup_.base);
    if (cycle.index == 0) (void)opt_history::Start(history, 0, 1);
    OptCycle line;
    line.index = cycle.index;
    for (double c : cycle.compliance) line.objective += c;
    line.constraints = {cycle.volumeFraction};
    (void)opt_history::Append(history, line);
    // The densities are those run_ holds when this cycle is reported; if adding them fails,
    // base.frd is left as it was.
    if (auto with = OptConceptResultsWithDensities(stepBase_.string() + ".frd", owner_.setup_.elements,
                                                   owner_.run_.Densities()))
      (void)kestrum::writeFileAtomically(owner_.setup_.base.string() + ".frd", *with);
    std::lock_guard lock(owner_.mutex_);
    // Cycle index 4 means five cycles are done.
    owner_.cyclesDone_ = cycle.index + 1;
    owner_.unsaidCycles_.push_back(cycle);
  }

 private:
  // Each element's energy is summed over all steps in the .dat file. Each step's compliance is
  // twice that step's total strain energy. Every design element must end with a finite energy.
  bool Read(std::vector<double>& energies, std::vector<double>& compliance, std::string& reason) {
    const std::string file = stepBase_.string() + ".dat";
    auto text = kestrum::ReadWholeFile(file);
    if (!text) return reason = text.problem().Describe(), false;
    auto steps = fea_detail::ReadElementEnergies(*text, file);
    if (!steps) return reason = steps.problem().Describe(), false;
    std::unordered_map<long, double> byId;
    compliance.clear();
    for (const fea_detail::ElementValues& s : *steps) {
      double total = 0.0;
      // Stops at the shorter of ids and values if their lengths differ.
      for (std::size_t i = 0; i < s.ids.size() && i < s.values.size(); ++i) {
        byId[s.ids[i]] += s.values[i];
        total += 2.0 * s.values[i];
      }
      compliance.push_back(total);
    }
    energies.clear();
    for (long id : ids_) {
      const auto found = byId.find(id);
      if (found == byId.end() || !std::isfinite(found->second))
        return reason = "the solver printed no strain energy for element " + std::to_string(id), false;
      energies.push_back(found->second);
    }
    return true;
  }

  // A Cycles object lives only inside Work on the worker thread, which the owner's destructor
  // joins, so the owner outlives it.
  OptConceptJobRun& owner_;
  std::filesystem::path stepBase_;
  std::vector<long> ids_;
};

OptConceptJobRun::OptConceptJobRun(OptConceptJobSetup setup)
    : setup_(std::move(setup)), run_(setup_.elements, setup_.settings) {}

// Requests a stop, then waits for the worker so that no cycle outlives the object.
OptConceptJobRun::~OptConceptJobRun() {
  Stop();
  if (worker_.joinable()) worker_.join();
}

void OptConceptJobRun::Start() {
  // Repeat calls do nothing once the worker thread exists.
  if (worker_.joinable()) return;
  worker_ = std::thread([this] { Work(); });
}

void OptConceptJobRun::Work() {
  Cycles cycles(*this);
  run_.Run(cycles);
  std::lock_guard lock(mutex_);
  // Set only after run_.Run has returned, so every CycleDone call has already queued its cycle.
  ended_ = true;
}

void OptConceptJobRun::Stop() {
  std::lock_guard lock(mutex_);
  // Only sets the flag; a solve in progress sees it at its next poll.
  stop_ = true;
}

bool OptConceptJobRun::Ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

bool OptConceptJobRun::Advance() {
  Start();
  // Asked first: a run seen ended has recorded all its cycles, and all of them are said.
  const bool ended = Ended();
  SayCycles();
  return ended;
}

// On the host's thread, where the engine's messages go to the command line: one line per cycle,
// as a shape run prints its cycles.
void OptConceptJobRun::SayCycles() {
  std::vector<OptConceptCycle> cycles;
  {
    std::lock_guard lock(mutex_);
    // Swapping takes the pending cycles under the lock, and the messages are sent after it is
    // released, so the worker can keep appending meanwhile.
    cycles.swap(unsaidCycles_);
  }
  for (const OptConceptCycle& cycle : cycles) {
    double compliance = 0.0;
    for (double c : cycle.compliance) compliance += c;
    // The arguments are the index, the volume as a percentage (0.354 gives "35.4"), the summed
    // compliance and the change.
    CaeMsgCall::Message(0, kFeaMsgConceptCycle,
                        {CaeString::Format("%d", cycle.index), CaeString::Format("%.1f", 100.0 * cycle.volumeFraction),
                         CaeString::Format("%.6g", compliance), CaeString::Format("%.3g", cycle.change)});
  }
}

// E.g. "cycle 3" after three cycles.
std::string OptConceptJobRun::Activity() const { return "cycle " + std::to_string(CyclesDone()); }

bool OptConceptJobRun::Usable() const { return OptConceptUsable(run_.ExitCode(), setup_.base); }

std::string OptConceptJobRun::Failure() const { return OptConceptFailure(run_.ExitMessage()); }

std::string OptConceptJobRun::Shortfall() const {
  std::lock_guard lock(mutex_);
  // Returns the run's message only when the run stopped by itself; it is empty after a Stop
  // request or any other exit code.
  return run_.ExitCode() == OptExitStopped && !stop_ ? run_.ExitMessage() : std::string();
}

bool OptConceptUsable(int exitCode, const std::filesystem::path& base) {
  std::error_code error;
  // A converged, last-design or stopped run is usable only if base.frd exists; the error_code form
  // makes a filesystem error count as absent instead of throwing.
  return (exitCode == OptExitConverged || exitCode == OptExitLastDesign || exitCode == OptExitStopped) &&
         std::filesystem::exists(base.string() + ".frd", error);
}

std::string OptConceptFailure(const std::string& message) {
  return "the Concept optimisation ended without a usable design: " + message;
}

int OptConceptJobRun::CyclesDone() const {
  std::lock_guard lock(mutex_);
  return cyclesDone_;
}
