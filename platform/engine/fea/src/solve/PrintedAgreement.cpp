#include "solve/PrintedAgreement.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "solve/Balance.h"
#include "solve/FaceQuadrature.h"
#include "solve/PointStresses.h"

namespace fea_detail {

namespace {

std::string Figure(double value, const char* format = "%.4g") {
  char text[32];
  std::snprintf(text, sizeof text, format, std::abs(value) < 1e-300 ? 0.0 : value);
  return text;
}

kestrum::Problem Disagree(std::string why) { return {std::move(why), {}, 0}; }

bool Asks(const std::vector<std::string>& codes, const char* code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The heat cases and what the solver printed for each: the n-th printed step of a kind is the
// n-th heat case whose step prints it.
struct HeatCase {
  const SolvedCase* solved;
  const ElementValues* temperatures = nullptr;  // printed at the nodes, or none
  const ElementValues* flows = nullptr;         // the heat the nodes take, or none
};

// A heat step's temperature printed at a node of a shell is the mean through the thickness of the
// solver's nodes made for it: the two on its faces alone, or with the one in the middle of a
// quadratic shell's corner (Simpson's rule).
double ThroughThickness(const std::vector<double>& made) {
  if (made.size() == 3) return (made[0] + made[1] + 4 * made[2]) / 6;
  double sum = 0.0;
  for (double t : made) sum += t;
  return sum / static_cast<double>(made.size());
}

// Where the results file's temperatures differ from those printed (`printed`, node by node): the
// first node that differs in words, and how many do; empty when none does.
std::string PrintedTemperatureFault(const SolveModel& model, const FrdReader::NodalBlock& block,
                                    const ElementValues& printed) {
  std::unordered_map<long, double> given;
  const std::size_t width = static_cast<std::size_t>(block.components);
  for (std::size_t i = 0; i < block.ids.size() && width * i < block.values.size(); ++i)
    given.emplace(block.ids[i], block.values[width * i]);
  double scale = 0.0;
  for (double t : printed.values) scale = std::max(scale, std::abs(t));
  std::size_t differ = 0, weighed = 0;
  std::string first;
  for (std::size_t i = 0; i < printed.ids.size() && i < printed.values.size(); ++i) {
    const long node = printed.ids[i];
    const double value = printed.values[i];
    double got = NAN;
    std::string which = "node " + std::to_string(node);
    if (const auto made = model.mesh.madeFor.find(node); made != model.mesh.madeFor.end()) {
      std::vector<double> through;
      for (long id : made->second)
        if (const auto at = given.find(id); at != given.end()) through.push_back(at->second);
      if (through.size() != made->second.size()) continue;
      got = ThroughThickness(through);
      which += " (the mean through the shell of the nodes made for it)";
    } else if (const auto at = given.find(node); at != given.end()) {
      got = at->second;
    } else {
      // A node of no element may have no value: the blocks' wholeness is checked over the elements' nodes.
      continue;
    }
    ++weighed;
    if (std::abs(got - value) <= kTemperatureAgreement * scale) continue;
    if (differ++ == 0)
      first = which + " has " + Figure(got, "%.6g") + " where the solver printed " + Figure(value, "%.6g");
  }
  if (!differ) return {};
  return first + " (" + std::to_string(differ) + " of the " + std::to_string(weighed) + " nodes differ)";
}

// Half a unit of the last of `digits` significant digits of `value` as written: the most the value
// the solver held may differ from it.
double LastDigitRounding(double value, int digits) {
  if (value == 0.0 || !std::isfinite(value)) return 0.0;
  // The small lift keeps a written power of ten (1.00000E+03) in its own decade.
  const double decade = std::floor(std::log10(std::abs(value)) + 1e-12);
  return 0.5 * std::pow(10.0, decade - (digits - 1));
}

// A node's temperature as written, and the most the solver's may differ from it.
struct WrittenTemperature {
  double value = 0.0, rounding = 0.0;
};
using WrittenTemperatures = std::unordered_map<long, WrittenTemperature>;

// The results file's temperatures, each replaced by the printed one where the printed output
// (`printed`, null when it has none for the step) gives one: it keeps a digit more.
WrittenTemperatures TemperaturesAsWritten(const FrdReader::NodalBlock& block, const ElementValues* printed) {
  WrittenTemperatures written;
  const std::size_t width = static_cast<std::size_t>(block.components);
  for (std::size_t i = 0; i < block.ids.size() && width * i < block.values.size(); ++i)
    written[block.ids[i]] = {block.values[width * i], LastDigitRounding(block.values[width * i], kResultsFileDigits)};
  if (printed)
    for (std::size_t i = 0; i < printed->ids.size() && i < printed->values.size(); ++i)
      written[printed->ids[i]] = {printed->values[i], LastDigitRounding(printed->values[i], kPrintedDigits)};
  return written;
}

// The heat a face takes in, and the most that heat may be off for the rounding of the written
// temperatures it is worked out from.
struct FaceFlow {
  double heat = 0.0, rounding = 0.0;
};

// The heat a face takes in: a film's h (ambient - T) or a flux q, over the face. NaN when the face
// is not one the balance can weigh.
class FaceHeat {
 public:
  FaceHeat(const FerMesh& mesh, const WrittenTemperatures& temperatures) : mesh_(mesh), temperature_(temperatures) {
    for (std::size_t e = 0; e < mesh.elementIds.size(); ++e) element_.emplace(mesh.elementIds[e], e);
    for (std::size_t n = 0; n < mesh.nodeIds.size(); ++n) node_.emplace(mesh.nodeIds[n], n);
  }

  // With `film` the ambient temperature and coefficient; else `flux` over the face.
  FaceFlow In(std::pair<long, int> face, const std::pair<double, double>* film, double flux) const {
    constexpr FaceFlow kUnweighed{NAN, NAN};
    const auto e = element_.find(face.first);
    if (e == element_.end() || face.second < 1 || face.second > 4) return kUnweighed;
    const int type = mesh_.elementTypes[e->second];
    const int count = type == FerMesh::kTet4 ? 3 : type == FerMesh::kTet10 ? 6 : 0;
    if (!count) return kUnweighed;
    std::vector<CaeVector> at;
    std::vector<WrittenTemperature> t;
    for (int k = 0; k < count; ++k) {
      const long id = mesh_.elementNodes[mesh_.elementStarts[e->second] + kTetFaceNodes[face.second - 1][k]];
      const auto n = node_.find(id);
      const auto value = temperature_.find(id);
      if (n == node_.end() || value == temperature_.end()) return kUnweighed;
      const double* x = &mesh_.coordinates[3 * n->second];
      at.emplace_back(x[0], x[1], x[2]);
      t.push_back(value->second);
    }
    FaceFlow flow;
    std::array<double, kMaxFaceNodes> share{};  // each node's share of the face's area
    for (const FacePoint& point : FaceGaussPoints(at)) {
      double temperature = 0.0;
      for (int k = 0; k < count; ++k) {
        temperature += point.shape[k] * t[k].value;
        share[k] += point.shape[k] * point.area.Length();
      }
      flow.heat += (film ? film->second * (film->first - temperature) : flux) * point.area.Length();
    }
    // A film's heat follows the temperatures node by node through their shares of the area.
    if (film)
      for (int k = 0; k < count; ++k) flow.rounding += std::abs(film->second * share[k]) * t[k].rounding;
    return flow;
  }

 private:
  const FerMesh& mesh_;
  const WrittenTemperatures& temperature_;
  std::unordered_map<long, std::size_t> element_, node_;
};

// The diagonal of the box around the results file's nodes.
double MeshSize(const FerMesh& mesh) {
  if (mesh.coordinates.size() < 3) return 0.0;
  double low[3], high[3];
  for (int i = 0; i < 3; ++i) low[i] = high[i] = mesh.coordinates[i];
  for (std::size_t n = 0; n + 2 < mesh.coordinates.size(); n += 3)
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], mesh.coordinates[n + i]);
      high[i] = std::max(high[i], mesh.coordinates[n + i]);
    }
  return std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
}

// What a heat step's balance sums: the heat the held nodes take, the heat the loads bring, the
// heat that flows in and out (the model carries the larger), the most the films' heat may be off
// for the temperatures' rounding, and the largest magnitude of a temperature.
struct HeatSums {
  double held = 0.0, loads = 0.0, in = 0.0, out = 0.0, rounding = 0.0, hottest = 0.0;
  bool weighed = true;

  void Add(double heat, double& into) {
    into += heat;
    (heat > 0 ? in : out) += std::abs(heat);
  }
  void AddLoad(FaceFlow flow) {
    weighed = weighed && std::isfinite(flow.heat) && std::isfinite(flow.rounding);
    if (!weighed) return;
    Add(flow.heat, loads);
    rounding += flow.rounding;
  }
  double Carried() const { return std::max(in, out); }
};

// The elements a body flux names: a set of the deck, or one element by its number; false when the
// deck defines neither.
bool FluxElements(const SolverDeck& deck, const std::string& set, std::unordered_set<long>& ids) {
  const auto members = deck.elementSetMembers.find(set);
  if (members != deck.elementSetMembers.end() && !deck.membersUnknown.count(set)) {
    ids.insert(members->second.begin(), members->second.end());
    return true;
  }
  long id = 0;
  const auto [end, error] = std::from_chars(set.data(), set.data() + set.size(), id);
  if (error != std::errc() || end != set.data() + set.size() || !deck.elements.count(id)) return false;
  ids.insert(id);
  return true;
}

// The heat the step's body fluxes generate at the nodes the step does not hold: each element's heat
// per volume spread over its nodes by their shape functions at the solver's points, on the mesh it
// computed on, and the most it may be off for the rounding of the positions the results file gives
// (a shell's nodes). The heat a held node takes, as the solver prints it, is net of its own share.
// NaN when a body flux names elements the deck does not define or the mesh cannot be made again.
FaceFlow GeneratedHeat(const SolverDeck& deck, const DeckStep& step, const SolvedMesh& mesh) {
  constexpr FaceFlow kUnweighed{NAN, NAN};
  FaceFlow heat;
  if (step.bodyFluxes.empty()) return heat;
  if (!mesh.placed) return kUnweighed;
  std::unordered_map<long, double> perVolume;
  for (const auto& [set, value] : step.bodyFluxes) {
    std::unordered_set<long> ids;
    if (!FluxElements(deck, set, ids)) return kUnweighed;
    for (long id : ids) perVolume[id] += value;
  }
  const std::map<long, double> held = HeldTemperatures(step);
  auto isHeld = [&](long node) {
    const auto source = mesh.deckNode.find(node);
    return held.count(source == mesh.deckNode.end() ? node : source->second) > 0;
  };
  std::vector<ElementPoint> points;
  for (const SolvedElement& element : mesh.elements) {
    const auto q = perVolume.find(element.id);
    if (q == perVolume.end()) continue;
    Triple3 x[kMaxElementNodes];
    std::array<double, 3> moved[kMaxElementNodes];
    const int count = NodeCount(element.kind);
    for (int k = 0; k < count; ++k) {
      x[k] = mesh.positions.at(element.nodes[k]);
      const bool written = mesh.fromFile.count(element.nodes[k]) && mesh.fromFile.at(element.nodes[k]);
      moved[k] = written ? std::array<double, 3>{FileRounding(x[k][0]), FileRounding(x[k][1]), FileRounding(x[k][2])}
                         : std::array<double, 3>{};
    }
    if (!ElementPoints(element.kind, x, points)) return kUnweighed;
    bool free[kMaxElementNodes];
    for (int k = 0; k < count; ++k) free[k] = !isHeld(element.nodes[k]);
    for (const ElementPoint& point : points) {
      double share = 0.0;  // of the free nodes' shape functions
      for (int k = 0; k < count; ++k) share += free[k] ? point.shape[k] : 0.0;
      heat.heat += q->second * point.volume * share;
      // A node moved along l changes the point's volume by the volume times its gradient there.
      for (int k = 0; k < count; ++k)
        for (int l = 0; l < 3; ++l)
          heat.rounding += std::abs(q->second * point.volume * share * point.gradient[k][l]) * moved[k][l];
    }
  }
  return heat;
}

HeatSums SumHeat(const SolveModel& model, const DeckStep& step, const ElementValues& flow, const FerMesh& mesh,
                 const WrittenTemperatures& temperatures) {
  HeatSums sums;
  std::unordered_map<long, double> byNode;
  for (std::size_t i = 0; i < flow.ids.size() && i < flow.values.size(); ++i)
    byNode.emplace(flow.ids[i], flow.values[i]);
  for (const auto& [node, temperature] : HeldTemperatures(step)) {
    const auto at = byNode.find(node);
    sums.weighed = sums.weighed && at != byNode.end();
    if (at != byNode.end()) sums.Add(at->second, sums.held);
  }
  for (const auto& [node, heat] : step.heatFlows) sums.Add(heat, sums.loads);
  // A face given twice takes the last film given, as the solver does.
  std::map<std::pair<long, int>, std::pair<double, double>> films;
  for (const DeckFilm& film : step.films) films[{film.element, film.face}] = {film.sink, film.coefficient};
  const FaceHeat faces(mesh, temperatures);
  for (const auto& [face, film] : films) sums.AddLoad(faces.In(face, &film, 0.0));
  for (const auto& [face, flux] : step.surfaceFluxes) sums.AddLoad(faces.In(face, nullptr, flux));
  sums.AddLoad(GeneratedHeat(model.deck, step, model.mesh));
  for (const auto& [node, written] : temperatures) sums.hottest = std::max(sums.hottest, std::abs(written.value));
  return sums;
}

// Whether a heat solve is linear: no material's conductivity changes with temperature (films and
// heat generations from tables the balance does not weigh). The solver then ends its step at the
// first solve's answer, whose residual is its round-off.
bool LinearHeat(const SolverDeck& deck) {
  for (const auto& [name, material] : deck.materials)
    for (const std::vector<double>& row : material.conductivity.rows)
      if (!row.empty() && row.front() != material.conductivity.rows.front().front()) return false;
  return true;
}

// The heat cases of the model, each with what the solver printed for it.
kestrum::Result<std::vector<HeatCase>> HeatCases(const SolveModel& model,
                                                 const std::vector<ElementValues>*& temperatures,
                                                 const std::vector<ElementValues>*& flows) {
  std::vector<HeatCase> cases;
  for (const SolvedCase& solved : model.cases)
    if (model.Step(solved).procedure == "HEAT TRANSFER") cases.push_back({&solved});
  if (cases.empty() || !model.printed) return cases;
  const auto& readTemperatures = model.printed->NodeTemperatures();
  if (!readTemperatures) return readTemperatures.problem();
  const auto& readFlows = model.printed->NodeHeatFlows();
  if (!readFlows) return readFlows.problem();
  temperatures = &*readTemperatures;
  flows = &*readFlows;
  std::size_t nextTemperatures = 0, nextFlows = 0;
  for (HeatCase& heat : cases) {
    const DeckStep& step = model.Step(*heat.solved);
    if (Asks(step.nodePrints, "NT") && nextTemperatures < temperatures->size())
      heat.temperatures = &(*temperatures)[nextTemperatures++];
    if (Asks(step.nodePrints, "RFL") && nextFlows < flows->size()) heat.flows = &(*flows)[nextFlows++];
  }
  return cases;
}

bool SameValue(double a, double b, double scale) {
  return std::abs(a - b) <= kModeValueAgreement * std::max(std::abs(a), std::abs(b)) + 1e-9 * scale;
}

std::string ValueList(const std::vector<double>& values) {
  constexpr std::size_t kShown = 6;
  std::string list;
  for (std::size_t i = 0; i < values.size() && i < kShown; ++i) list += (i ? ", " : "") + Figure(values[i], "%.6g");
  return values.size() > kShown ? list + ", ..." : list;
}

// The frequencies of the results file must be printed ones, in a run: the file may hold the modes
// of a range alone.
kestrum::Status CompareFrequencies(const std::vector<double>& file, const std::vector<double>& printed,
                                   const std::string& frdName, const std::string& datName) {
  double scale = 0.0;
  for (double f : printed) scale = std::max(scale, std::abs(f));
  std::size_t start = 0;
  while (start < printed.size() && !(file.empty() || SameValue(file[0], printed[start], scale))) ++start;
  bool agree = start < printed.size() && start + file.size() <= printed.size();
  for (std::size_t k = 0; agree && k < file.size(); ++k) agree = SameValue(file[k], printed[start + k], scale);
  if (agree || file.empty()) return kestrum::Ok();
  return Disagree("the frequencies of " + frdName + " are not those the solver printed in " + datName +
                  ": the results file has " + ValueList(file) + " where the printed output has " + ValueList(printed));
}

kestrum::Status CompareBucklingFactors(std::vector<double> file, const std::vector<double>& printed,
                                       const std::string& frdName, const std::string& datName) {
  // The state under the applied loads comes before the modes, with no factor.
  if (file.size() == printed.size() + 1 && file.front() == 0.0) file.erase(file.begin());
  double scale = 0.0;
  for (double f : printed) scale = std::max(scale, std::abs(f));
  bool agree = file.size() == printed.size();
  for (std::size_t k = 0; agree && k < file.size(); ++k) agree = SameValue(file[k], printed[k], scale);
  if (agree) return kestrum::Ok();
  return Disagree("the buckling factors of " + frdName + " are not those the solver printed in " + datName +
                  ": the results file has " + ValueList(file) + " where the printed output has " + ValueList(printed));
}

// The restraint whose total differs most between the results file's nodal forces and those the
// printed stresses make, each total as the summary of the reactions shows it (the solver's force
// at each held node less what it carries besides, along the moves held), in words: "; the total of
// restraint Fixed reads ... where ...". Empty when the deck asks for no reactions or they agree.
std::string RestraintTotals(const SolveModel& model, const SolvedCase& solved, const FrdReader::NodalBlock& forces,
                            const FrdReader::NodalVectors& made) {
  const auto requests = ReactionRequests(model.deck, model.results.mesh);
  if (!requests || solved.step >= requests->size() || !(*requests)[solved.step].asked) return {};
  const ReactionRequest& request = (*requests)[solved.step];
  FrdReader::NodalVectors file;
  const std::size_t width = static_cast<std::size_t>(forces.components);
  for (std::size_t i = 0; i < forces.ids.size() && width * i + 2 < forces.values.size(); ++i) {
    file.ids.push_back(forces.ids[i]);
    file.values.insert(file.values.end(), &forces.values[width * i], &forces.values[width * i] + 3);
  }
  const auto fromFile = ReactionsOf(request, file.ids, file.values);
  const auto fromStresses = ReactionsOf(request, made.ids, made.values);
  if (!fromFile || !fromStresses) return {};
  std::size_t worst = request.restraints.size();
  double largest = 0.0;
  for (std::size_t r = 0; r < request.restraints.size(); ++r) {
    const Triple3& a = fromFile->totals[r];
    const Triple3& b = fromStresses->totals[r];
    const double gap = Length(Minus(a, b));
    if (gap > 1e-4 * std::max(Length(a), Length(b)) && gap > largest) largest = gap, worst = r;
  }
  if (worst == request.restraints.size()) return {};
  auto words = [](const Triple3& v) { return "(" + Figure(v[0]) + ", " + Figure(v[1]) + ", " + Figure(v[2]) + ") N"; };
  return "; the total of restraint " + request.restraints[worst] + " reads " + words(fromFile->totals[worst]) +
         " from the results file where the printed stresses give " + words(fromStresses->totals[worst]);
}

// Whether a step prints the stresses at the points of its elements.
bool PrintsStresses(const DeckStep& step) {
  for (const auto& [set, kinds] : step.prints)
    if (std::find(kinds.begin(), kinds.end(), PrintedKind::Stresses) != kinds.end()) return true;
  return false;
}

}  // namespace

kestrum::Status CheckPrintedTemperatures(const SolveModel& model, SolveFindings& findings) {
  const std::vector<ElementValues>*temperatures = nullptr, *flows = nullptr;
  const kestrum::Result<std::vector<HeatCase>> cases = HeatCases(model, temperatures, flows);
  if (!cases) return cases.problem();
  for (const HeatCase& heat : *cases) {
    const FrdReader::NodalBlock* block = model.Block(*heat.solved, "NDTEMP");
    if (!block || block->components < 1) continue;
    if (!heat.temperatures) {
      findings.Skip("the temperatures of " + heat.solved->name + " against those printed",
                    "the deck does not print the temperatures at the nodes");
      continue;
    }
    if (model.deck.shells && !model.mesh.placed) {
      findings.Skip("the temperatures of " + heat.solved->name + " against those printed",
                    "the nodes the solver made for the shells are placed on its mesh, and " + model.mesh.notWhole);
      continue;
    }
    if (const std::string fault = PrintedTemperatureFault(model, *block, *heat.temperatures); !fault.empty())
      return Disagree("the temperatures of " + model.frdName + " are not those the solver printed in " + model.datName +
                      ": in " + heat.solved->name + " " + fault);
  }
  return kestrum::Ok();
}

kestrum::Status CheckHeatBalance(const SolveModel& model, SolveFindings& findings) {
  const std::vector<ElementValues>*temperatures = nullptr, *flows = nullptr;
  const kestrum::Result<std::vector<HeatCase>> cases = HeatCases(model, temperatures, flows);
  if (!cases) return cases.problem();
  const double size = MeshSize(model.results.mesh);
  for (const HeatCase& heat : *cases) {
    const SolvedCase& solved = *heat.solved;
    const DeckStep& step = model.Step(solved);
    const std::string check = "the heat balance of " + solved.name;
    const FrdReader::NodalBlock* block = model.Block(solved, "NDTEMP");
    if (!heat.flows) {
      findings.Skip(check, "the deck does not print the heat the held nodes take");
      continue;
    }
    if (!block) {
      findings.Skip(check, "the deck does not ask the results file for the temperatures the films take");
      continue;
    }
    if (!step.heatLoadsWeighed) {
      findings.Skip(check, "the step has a heat load the checks do not integrate (a table, a load on a set)");
      continue;
    }
    const HeatSums sums =
        SumHeat(model, step, *heat.flows, model.results.mesh, TemperaturesAsWritten(*block, heat.temperatures));
    if (!sums.weighed) {
      findings.Skip(check,
                    "a heat load lies on a face of an element other than a tetrahedron, on a node the printed "
                    "output does not give, or in elements the checks cannot make again");
      continue;
    }
    const double roundOff = kSolverRoundOff * model.deck.conductivity * size * sums.hottest;
    const double tolerance = LinearHeat(model.deck) ? kLinearHeatBalanceTolerance : kHeatBalanceTolerance;
    const double share = tolerance * sums.Carried();
    const double allowed = share + sums.rounding + roundOff;
    const double left = std::abs(sums.held + sums.loads);
    if (left <= allowed) continue;
    return Disagree("the heat of " + model.frdName + " does not balance: in " + solved.name + " the held nodes take " +
                    Figure(sums.held) + " W (printed in " + model.datName + ") where the loads bring " +
                    Figure(sums.loads) + " W at the temperatures " +
                    (heat.temperatures ? "printed there" : "of the results file") + "; they differ by " + Figure(left) +
                    " W where at most " + Figure(allowed) + " W is accepted (" + Figure(share) + " W, " +
                    Figure(tolerance * 100) + " % of the " + Figure(sums.Carried()) + " W the model carries, " +
                    Figure(sums.rounding) + " W for the rounding of the temperatures and " + Figure(roundOff) +
                    " W for the solver's round-off)");
  }
  return kestrum::Ok();
}

kestrum::Status CheckModeValues(const SolveModel& model, SolveFindings&) {
  if (model.cases.empty() || !model.printed) return kestrum::Ok();
  const std::string& procedure = model.Step(model.cases.front()).procedure;
  if (procedure != "FREQUENCY" && procedure != "BUCKLE") return kestrum::Ok();
  std::vector<double> file;
  for (const SolvedCase& solved : model.cases) file.push_back(model.results.sets[solved.set].value);
  if (procedure == "FREQUENCY") {
    const auto& frequencies = model.printed->Frequencies();
    if (!frequencies) return frequencies.problem();
    return CompareFrequencies(file, *frequencies, model.frdName, model.datName);
  }
  const auto& factors = model.printed->BucklingFactors();
  if (!factors) return factors.problem();
  return CompareBucklingFactors(std::move(file), *factors, model.frdName, model.datName);
}

kestrum::Status CheckStresses(const SolveModel& model, SolveFindings& findings) {
  if (!model.printed) return kestrum::Ok();
  // Each case whose step prints its stresses, in order: the n-th printed step of stresses is the
  // n-th such case's (a buckling step prints its state under the loads, then each mode).
  std::vector<const SolvedCase*> weighed;
  for (const SolvedCase& solved : model.cases) {
    const DeckStep& step = model.Step(solved);
    if (step.procedure == "HEAT TRANSFER") continue;
    if (!PrintsStresses(step)) {
      if (model.Block(solved, "STRESS"))
        findings.Skip("the stresses and displacements of " + solved.name + " against the stresses printed",
                      "the deck does not print the stresses at the points");
      continue;
    }
    weighed.push_back(&solved);
  }
  if (weighed.empty()) return kestrum::Ok();
  if (!model.mesh.whole) {
    findings.Skip("the stresses and displacements against the stresses printed", model.mesh.notWhole);
    return kestrum::Ok();
  }
  const auto& points = model.printed->Tensors(ElementTensor::Stress);
  if (!points) return points.problem();
  PointStressChecks checks(model.mesh, model.Geometry());
  for (std::size_t next = 0; next < weighed.size(); ++next) {
    const SolvedCase& solved = *weighed[next];
    if (next >= points->size())
      return Disagree("the printed output " + model.datName + " holds no stresses at the points for " + solved.name +
                      ", which the deck asks for: it ends before them");
    const DeckStep& step = model.Step(solved);
    const PointTensors& shown = (*points)[next];
    const StressSource source{solved.name, model.frdName, model.datName};
    if (const FrdReader::NodalBlock* stresses = model.Block(solved, "STRESS"))
      if (kestrum::Status same = checks.CompareNodalStresses(shown, *stresses, source); !same) return same;
    if (const FrdReader::NodalBlock* displacements = model.Block(solved, "DISP"))
      if (kestrum::Status same = checks.CompareDisplacementStresses(model.deck, step, model.UnderLoads(solved), shown,
                                                                    *displacements, source);
          !same)
        return same;
    const FrdReader::NodalBlock* forces = model.Block(solved, "FORC");
    if (!forces) continue;
    FrdReader::NodalVectors made;
    if (kestrum::Status same = checks.CompareNodalForces(shown, *forces, source, made); !same)
      return Disagree(same.problem().message + RestraintTotals(model, solved, *forces, made));
  }
  return kestrum::Ok();
}

}  // namespace fea_detail
