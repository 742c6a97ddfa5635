#include "solve/PrintedAgreement.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "amg/CaeProgress.h"
#include "kestrum/text.h"
#include "solve/Balance.h"
#include "solve/DatReader.h"
#include "solve/DeckReader.h"
#include "solve/FaceQuadrature.h"
#include "solve/FieldAgreement.h"
#include "solve/PointStresses.h"
#include "solve/SolvedMesh.h"

namespace fea_detail {

namespace {

using kestrum::Trim;

// The output codes of *NODE FILE and *EL FILE whose blocks the results file must hold, the
// block's name there and its words.
struct AskedBlock {
  std::string_view code, block, words;
};
constexpr AskedBlock kAskedBlocks[] = {
    {"U", "DISP", "displacement"},      {"RF", "FORC", "nodal force"}, {"NT", "NDTEMP", "temperature"},
    {"S", "STRESS", "stress"},          {"E", "TOSTRAIN", "strain"},   {"ENER", "ENER", "strain energy"},
    {"ERR", "ERROR", "error estimate"}, {"HFL", "FLUX", "heat flux"},
};

const AskedBlock* FindAsked(std::string_view code) {
  for (const AskedBlock& asked : kAskedBlocks)
    if (asked.code == code) return &asked;
  return nullptr;
}

// The procedures whose steps each write one result set.
bool OneSetPerStep(const std::string& procedure) { return procedure == "STATIC" || procedure == "HEAT TRANSFER"; }

// What a step of the deck asks of the results file and what it holds its nodes at.
struct StepAsks {
  std::string procedure;                  // the step's first keyword: STATIC, FREQUENCY, ...
  std::vector<const AskedBlock*> blocks;  // each once
  bool onNodeSet = false;                 // asked on a node set: the blocks cover that set alone
  std::map<long, double> temperatures;    // node -> prescribed temperature
  bool temperaturesKnown = true;          // false when a hold names a node set
  // The heat loads of a heat step: concentrated at nodes, and by element face (element, face
  // number) a film's ambient temperature and coefficient and a surface flux. False when the step
  // has loads the balance does not weigh (a table, a body flux, a set).
  std::map<long, double> concentrated;
  std::map<std::pair<long, int>, std::pair<double, double>> films;
  std::map<std::pair<long, int>, double> surfaceFluxes;
  bool heatLoadsKnown = true;
};

std::string Upper(std::string_view text) {
  std::string out(Trim(text));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t comma = line.find(',');
    fields.push_back(Trim(line.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    line = line.substr(comma + 1);
  }
}

template <typename T>
bool Parse(std::string_view field, T& value) {
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return !field.empty() && error == std::errc() && end == field.data() + field.size();
}

// A *BOUNDARY line "node, first, last, value" holding the temperature (degree of freedom 11).
void ReadHold(std::string_view line, StepAsks& step) {
  constexpr long kTemperatureDof = 11;
  const std::vector<std::string_view> f = Fields(line);
  long first = 0, last = 0;
  if (f.size() < 2 || !Parse(f[1], first)) return;
  if (f.size() < 3 || f[2].empty() || !Parse(f[2], last)) last = first;
  if (first > kTemperatureDof || last < kTemperatureDof) return;
  long node = 0;
  double value = 0.0;
  if (!Parse(f[0], node)) {
    step.temperaturesKnown = false;
    return;
  }
  if (f.size() > 3 && Parse(f[3], value)) step.temperatures[node] = value;
}

// "F3" or "S3" (`letter` then a face number): the number; 0 for any other label.
int FaceNumber(std::string_view label, char letter) {
  int face = 0;
  if (label.size() != 2 || std::toupper(static_cast<unsigned char>(label[0])) != letter ||
      !Parse(label.substr(1), face))
    return 0;
  return face;
}

enum class In { Other, Files, Holds, Concentrated, Films, Fluxes, Conductivity };

// What the deck asks step by step, and the largest conductivity of its materials (0 when it gives
// none): the scale of the heat its elements carry.
struct DeckAsks {
  std::vector<StepAsks> steps;
  double conductivity = 0.0;
};

// A *CONDUCTIVITY line "k[, temperature]" (or the first of an anisotropic material's values).
void ReadConductivity(std::string_view line, DeckAsks& asks) {
  double k = 0.0;
  if (Parse(Fields(line)[0], k) && std::isfinite(k)) asks.conductivity = std::max(asks.conductivity, std::abs(k));
}

// A line of *CFLUX ("node, 11, heat"), *FILM ("element, Fn, ambient, coefficient") or *DFLUX
// ("element, Sn, flux").
void ReadHeatLoad(std::string_view line, In in, StepAsks& step) {
  const std::vector<std::string_view> f = Fields(line);
  long id = 0;
  double a = 0.0, b = 0.0;
  bool known = f.size() >= 3 && Parse(f[0], id) && Parse(f[2], a);
  if (known && in == In::Concentrated) {
    int dof = 0;
    known = Parse(f[1], dof) && dof == 11;
    if (known) step.concentrated[id] = a;
  } else if (known && in == In::Films) {
    const int face = FaceNumber(f[1], 'F');
    known = face > 0 && f.size() >= 4 && Parse(f[3], b);
    if (known) step.films[{id, face}] = {a, b};
  } else if (known && in == In::Fluxes) {
    const int face = FaceNumber(f[1], 'S');
    known = face > 0;
    if (known) step.surfaceFluxes[{id, face}] = a;
  }
  if (!known) step.heatLoadsKnown = false;
}

// The deck's steps: their procedure, the blocks they ask of the results file and the
// temperatures they hold. A hold given before the first step holds in every step; one given in a
// step holds in the next ones too unless that step renews them (OP=NEW).
DeckAsks ScanDeck(std::string_view deck) {
  DeckAsks asks;
  std::vector<StepAsks>& steps = asks.steps;
  StepAsks model;  // the holds before the first step
  In in = In::Other;
  bool inStep = false, procedurePending = false;
  while (!deck.empty()) {
    const std::size_t end = deck.find('\n');
    const std::string_view line = Trim(deck.substr(0, end));
    deck = end == std::string_view::npos ? std::string_view() : deck.substr(end + 1);
    if (line.empty() || line.rfind("**", 0) == 0) continue;
    StepAsks& current = inStep ? steps.back() : model;
    if (line.front() != '*') {
      if (in == In::Holds) ReadHold(line, current);
      if (in == In::Concentrated || in == In::Films || in == In::Fluxes) ReadHeatLoad(line, in, current);
      if (in == In::Conductivity) ReadConductivity(line, asks);
      if (in == In::Files && inStep)
        for (std::string_view code : Fields(line))
          if (const AskedBlock* asked = FindAsked(Upper(code)))
            if (std::find(current.blocks.begin(), current.blocks.end(), asked) == current.blocks.end())
              current.blocks.push_back(asked);
      continue;
    }
    const std::size_t comma = line.find(',');
    const std::string keyword = Upper(line.substr(1, comma == std::string_view::npos ? comma : comma - 1));
    const std::string parameters = comma == std::string_view::npos ? std::string() : Upper(line.substr(comma + 1));
    in = In::Other;
    if (keyword == "STEP") {
      // What the step before held and loaded holds on until the step renews it.
      StepAsks next = steps.empty() ? model : steps.back();
      next.procedure.clear();
      next.blocks.clear();
      next.onNodeSet = false;
      steps.push_back(std::move(next));
      inStep = procedurePending = true;
      continue;
    }
    if (keyword == "END STEP") {
      inStep = false;
      continue;
    }
    if (inStep && procedurePending) {
      steps.back().procedure = keyword;
      procedurePending = false;
    }
    if (keyword == "NODE FILE" || keyword == "EL FILE") {
      in = In::Files;
      if (inStep && parameters.find("NSET=") != std::string::npos) current.onNodeSet = true;
    }
    const bool renew = parameters.find("OP=NEW") != std::string::npos;
    if (keyword == "BOUNDARY") {
      in = In::Holds;
      if (renew) {
        current.temperatures.clear();
        current.temperaturesKnown = true;
      }
    }
    if (keyword == "CFLUX") {
      in = In::Concentrated;
      if (renew) current.concentrated.clear();
    }
    if (keyword == "FILM") {
      in = In::Films;
      if (renew) current.films.clear();
    }
    if (keyword == "DFLUX") {
      in = In::Fluxes;
      if (renew) current.surfaceFluxes.clear();
    }
    if (keyword == "CONDUCTIVITY") in = In::Conductivity;
  }
  return asks;
}

std::string Figure(double value, const char* format = "%.4g") {
  char text[32];
  std::snprintf(text, sizeof text, format, std::abs(value) < 1e-300 ? 0.0 : value);
  return text;
}

kestrum::Problem Disagree(std::string why) { return {std::move(why), {}, 0}; }

// A step of the deck and the result sets it wrote, in the file's order.
struct StepSets {
  const StepAsks* step;
  std::vector<std::size_t> sets;
};

// Each step that asks for blocks with its sets: one set each for static and heat steps, every set
// for a deck of one frequency or buckling step (a buckling step's first set is the state under
// its loads); none for other decks, whose sets cannot be told apart. A problem when the file
// holds fewer result cases than the deck's steps ask for.
kestrum::Result<std::vector<StepSets>> SetsOfSteps(const std::vector<StepAsks>& steps,
                                                   const FrdReader::ResultFile& results, const std::string& frdName) {
  std::vector<StepSets> paired;
  std::vector<const StepAsks*> writing;  // the steps that ask for blocks
  for (const StepAsks& step : steps)
    if (!step.blocks.empty()) writing.push_back(&step);
  if (writing.empty()) return paired;
  const bool oneEach =
      std::all_of(writing.begin(), writing.end(), [](const StepAsks* step) { return OneSetPerStep(step->procedure); });
  if (oneEach) {
    if (results.sets.size() < writing.size())
      return Disagree(frdName + " holds " + std::to_string(results.sets.size()) + " result case(s) where the deck " +
                      "asks for " + std::to_string(writing.size()) + ": the results file is not whole");
    for (std::size_t k = 0; k < writing.size(); ++k) paired.push_back({writing[k], {k}});
    return paired;
  }
  if (writing.size() == 1 && (writing[0]->procedure == "FREQUENCY" || writing[0]->procedure == "BUCKLE")) {
    StepSets all{writing[0], {}};
    for (std::size_t k = 0; k < results.sets.size(); ++k) all.sets.push_back(k);
    paired.push_back(std::move(all));
  }
  return paired;
}

// The nodes the file's elements are made of.
std::vector<long> ElementNodes(const FerMesh& mesh) {
  std::vector<long> nodes(mesh.elementNodes);
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  return nodes;
}

std::string CaseName(const StepAsks& step, std::size_t set) {
  return (OneSetPerStep(step.procedure) ? "result case " : "mode ") + std::to_string(set + 1);
}

// Each block the step asks for is in each of its sets, with a value at every node of the elements
// unless the step asks for it on a node set.
kestrum::Status CheckBlocksWhole(const std::vector<StepSets>& paired, const FrdReader::ResultFile& results,
                                 const std::string& frdName) {
  const std::vector<long> nodes = ElementNodes(results.mesh);
  for (const StepSets& step : paired)
    for (std::size_t set : step.sets)
      for (const AskedBlock* asked : step.step->blocks) {
        const std::string what =
            "the " + std::string(asked->words) + " (" + std::string(asked->block) + ") of " + CaseName(*step.step, set);
        const auto block = results.sets[set].blocks.find(std::string(asked->block));
        if (block == results.sets[set].blocks.end())
          return Disagree(frdName + " holds no " + what.substr(4) + ", which the deck asks for: the results file is " +
                          "not whole");
        if (step.step->onNodeSet) continue;
        std::unordered_set<long> given(block->second.ids.begin(), block->second.ids.end());
        std::size_t missing = 0;
        long first = 0;
        for (long node : nodes)
          if (!given.count(node) && missing++ == 0) first = node;
        if (missing)
          return Disagree(frdName + " gives " + what + " at " + std::to_string(nodes.size() - missing) + " of the " +
                          std::to_string(nodes.size()) + " nodes of its elements (node " + std::to_string(first) +
                          " among those missing): the results file is not whole");
      }
  return kestrum::Ok();
}

// Each result set's stresses and displacements against the stresses printed at the points, on
// the mesh the solver computed on (solve/PointStresses.h). The printed blocks come in the order
// of the result sets that hold stresses. A deck whose mesh the checks cannot make again (elements
// or materials of other kinds) is passed over.
kestrum::Status CheckStresses(const SolverDeck& deck, const std::vector<StepAsks>& steps,
                              const std::vector<StepSets>& paired, const FrdReader::ResultFile& results,
                              const std::vector<PrintedBlock>& printed, const std::string& frdName,
                              const std::string& datName) {
  if (paired.empty() || paired.front().step->procedure == "BUCKLE" || paired.front().step->procedure == "HEAT TRANSFER")
    return kestrum::Ok();
  auto points = PointTensorsOf(printed, ElementTensor::Stress, datName);
  if (!points) return points.problem();
  const SolvedMesh mesh = ReadSolvedMesh(deck, results.mesh);
  if (!mesh.whole || deck.steps.size() != steps.size()) return kestrum::Ok();
  PointStressChecks checks(mesh);
  std::size_t next = 0;
  for (const StepSets& step : paired) {
    const DeckStep& deckStep = deck.steps[static_cast<std::size_t>(step.step - steps.data())];
    for (std::size_t set : step.sets) {
      const auto& blocks = results.sets[set].blocks;
      const auto stresses = blocks.find("STRESS");
      if (stresses == blocks.end()) continue;
      if (next >= points->size()) return kestrum::Ok();
      const PointTensors& shown = (*points)[next++];
      const StressSource source{CaseName(*step.step, set), frdName, datName};
      if (kestrum::Status same = checks.CompareNodalStresses(shown, stresses->second, source); !same) return same;
      const auto displacements = blocks.find("DISP");
      if (displacements == blocks.end()) continue;
      if (kestrum::Status same = checks.CompareDisplacementStresses(deck, deckStep, deckStep.isStatic, shown,
                                                                    displacements->second, source);
          !same)
        return same;
    }
  }
  return kestrum::Ok();
}

// Where a block of temperatures differs from `reference` (node -> temperature): the first node
// that differs in words, and how many do; empty when none does.
std::string TemperatureFault(const FrdReader::NodalBlock& block, const std::map<long, double>& reference,
                             const char* referenceWords) {
  double scale = 0.0;
  for (const auto& [node, value] : reference) scale = std::max(scale, std::abs(value));
  std::unordered_map<long, double> given;
  for (std::size_t i = 0; i < block.ids.size(); ++i) given.emplace(block.ids[i], block.values[i]);
  std::size_t differ = 0;
  std::string first;
  // A node of no element may have no value: the blocks' wholeness is checked over the elements' nodes.
  for (const auto& [node, value] : reference) {
    const auto at = given.find(node);
    if (at == given.end() || std::abs(at->second - value) <= kTemperatureAgreement * scale) continue;
    if (differ++ == 0)
      first = "node " + std::to_string(node) + " has " + Figure(at->second, "%.6g") + " where " + referenceWords + " " +
              Figure(value, "%.6g");
  }
  if (!differ) return {};
  return first + " (" + std::to_string(differ) + " of the " + std::to_string(reference.size()) + " nodes differ)";
}

// A heat solve's temperatures are those the deck holds, and those the solver printed (*NODE PRINT
// NT; `printedSteps`, one per heat step), step by step.
kestrum::Status CheckTemperatures(const std::vector<StepSets>& paired, const FrdReader::ResultFile& results,
                                  const std::vector<ElementValues>& printedSteps, const std::string& frdName,
                                  const std::string& datName) {
  std::size_t next = 0;  // the printed step of the next heat set
  for (const StepSets& step : paired) {
    if (step.step->procedure != "HEAT TRANSFER") continue;
    for (std::size_t set : step.sets) {
      const auto block = results.sets[set].blocks.find("NDTEMP");
      if (block == results.sets[set].blocks.end() || block->second.components != 1) continue;
      const std::string where = CaseName(*step.step, set);
      if (step.step->temperaturesKnown)
        if (const std::string fault = TemperatureFault(block->second, step.step->temperatures, "the deck holds it at");
            !fault.empty())
          return Disagree("the temperatures of " + frdName + " are not those the deck prescribes: in " + where + " " +
                          fault);
      if (next >= printedSteps.size()) continue;
      const ElementValues& shown = printedSteps[next++];
      std::map<long, double> reference;
      for (std::size_t i = 0; i < shown.ids.size(); ++i) reference.emplace(shown.ids[i], shown.values[i]);
      if (const std::string fault = TemperatureFault(block->second, reference, "the solver printed"); !fault.empty())
        return Disagree("the temperatures of " + frdName + " are not those the solver printed in " + datName + ": in " +
                        where + " " + fault);
    }
  }
  return kestrum::Ok();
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
  for (std::size_t i = 0; i < block.ids.size() && i < block.values.size(); ++i)
    written[block.ids[i]] = {block.values[i], LastDigitRounding(block.values[i], kResultsFileDigits)};
  if (printed)
    for (std::size_t i = 0; i < printed->ids.size() && i < printed->values.size(); ++i)
      written[printed->ids[i]] = {printed->values[i], LastDigitRounding(printed->values[i], kPrintedDigits)};
  return written;
}

// The nodes of face `face` (1 to 4) of a tetrahedron, as the face quadrature takes them: corners,
// then the mid-side nodes of edges 0-1, 1-2 and 2-0 for a quadratic one. Positions within the
// element's nodes (corners 0-3; mid-sides 4: 0-1, 5: 1-2, 6: 2-0, 7: 0-3, 8: 1-3, 9: 2-3).
constexpr int kTetFaces[4][6] = {{0, 1, 2, 4, 5, 6}, {0, 3, 1, 7, 8, 4}, {1, 3, 2, 8, 9, 5}, {2, 3, 0, 9, 7, 6}};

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
      const long id = mesh_.elementNodes[mesh_.elementStarts[e->second] + kTetFaces[face.second - 1][k]];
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

// What a heat step's balance sums: the heat the held nodes take, the heat the loads bring, the sum
// of the magnitudes of both, the most the films' heat may be off for the temperatures' rounding,
// and the largest magnitude of a temperature.
struct HeatSums {
  double held = 0.0, loads = 0.0, scale = 0.0, rounding = 0.0, hottest = 0.0;
  bool weighed = true;

  void AddLoad(FaceFlow flow) {
    weighed = weighed && std::isfinite(flow.heat) && std::isfinite(flow.rounding);
    loads += flow.heat, scale += std::abs(flow.heat), rounding += flow.rounding;
  }
};

HeatSums SumHeat(const StepAsks& step, const ElementValues& flow, const FerMesh& mesh,
                 const WrittenTemperatures& temperatures) {
  HeatSums sums;
  std::unordered_map<long, double> byNode;
  for (std::size_t i = 0; i < flow.ids.size() && i < flow.values.size(); ++i)
    byNode.emplace(flow.ids[i], flow.values[i]);
  for (const auto& [node, temperature] : step.temperatures) {
    const auto at = byNode.find(node);
    sums.weighed = sums.weighed && at != byNode.end();
    if (at != byNode.end()) sums.held += at->second, sums.scale += std::abs(at->second);
  }
  for (const auto& [node, heat] : step.concentrated) sums.loads += heat, sums.scale += std::abs(heat);
  const FaceHeat faces(mesh, temperatures);
  for (const auto& [face, film] : step.films) sums.AddLoad(faces.In(face, &film, 0.0));
  for (const auto& [face, flux] : step.surfaceFluxes) sums.AddLoad(faces.In(face, nullptr, flux));
  for (const auto& [node, written] : temperatures) sums.hottest = std::max(sums.hottest, std::abs(written.value));
  return sums;
}

// A heat step's balance: the heat the held nodes take (printed) and the heat its loads bring
// (films at the printed temperatures, or the results file's where none are printed) add up to
// nothing. Weighed for steps whose loads are concentrated, films and surface fluxes of constant
// values on tetrahedra; not for body fluxes, tables or shells. Accepted: the solver's share
// kHeatBalanceTolerance of the flows; what the last written digit of the temperatures leaves open
// of each film's heat; and the round-off of flows that are all round-off (a model held at one
// temperature), a share kSolverRoundOff of the heat the largest conductivity carries across the
// model at its largest temperature.
kestrum::Status CheckHeatBalance(const std::vector<StepSets>& paired, const FrdReader::ResultFile& results,
                                 const std::string& printed, const std::vector<ElementValues>& printedTemperatures,
                                 double conductivity, const std::string& frdName, const std::string& datName) {
  auto flows = ReadNodeHeatFlows(printed, datName);
  if (!flows) return flows.problem();
  const double size = MeshSize(results.mesh);
  std::size_t next = 0;  // the printed step of the next heat set
  for (const StepSets& step : paired) {
    if (step.step->procedure != "HEAT TRANSFER") continue;
    for (std::size_t set : step.sets) {
      if (next >= flows->size()) return kestrum::Ok();
      const ElementValues* shown = next < printedTemperatures.size() ? &printedTemperatures[next] : nullptr;
      const ElementValues& flow = (*flows)[next++];
      const auto block = results.sets[set].blocks.find("NDTEMP");
      if (!step.step->heatLoadsKnown || !step.step->temperaturesKnown || block == results.sets[set].blocks.end())
        continue;
      const HeatSums sums = SumHeat(*step.step, flow, results.mesh, TemperaturesAsWritten(block->second, shown));
      const double roundOff = kSolverRoundOff * conductivity * size * sums.hottest;
      const double allowed = kHeatBalanceTolerance * sums.scale + sums.rounding + roundOff;
      if (!sums.weighed || std::abs(sums.held + sums.loads) <= allowed) continue;
      return Disagree("the heat of " + frdName + " does not balance: in " + CaseName(*step.step, set) +
                      " the held nodes take " + Figure(sums.held) + " (printed in " + datName +
                      ") where the loads bring " + Figure(sums.loads) + " at the temperatures " +
                      (shown ? "printed there" : "of the results file") + "; they differ by " +
                      Figure(std::abs(sums.held + sums.loads)) + " where at most " + Figure(allowed) + " (" +
                      Figure(kHeatBalanceTolerance * 100) + " % of the flows, and " + Figure(sums.rounding) +
                      " for the rounding of the temperatures) is accepted");
    }
  }
  return kestrum::Ok();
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

kestrum::Status CheckModeValues(const std::vector<StepSets>& paired, const FrdReader::ResultFile& results,
                                const std::string& printed, const std::string& frdName, const std::string& datName) {
  if (paired.size() != 1) return kestrum::Ok();
  const std::string& procedure = paired.front().step->procedure;
  std::vector<double> file;
  for (std::size_t set : paired.front().sets) file.push_back(results.sets[set].value);
  if (procedure == "FREQUENCY") {
    auto frequencies = ReadFrequencies(printed, datName);
    if (!frequencies) return frequencies.problem();
    return CompareFrequencies(file, *frequencies, frdName, datName);
  }
  if (procedure == "BUCKLE") {
    auto factors = ReadBucklingFactors(printed, datName);
    if (!factors) return factors.problem();
    return CompareBucklingFactors(std::move(file), *factors, frdName, datName);
  }
  return kestrum::Ok();
}

}  // namespace

kestrum::Status CheckResultsAgreement(std::string_view deckText, const SolverDeck& deck,
                                      const FrdReader::ResultFile& results, const PrintedOutput* printed,
                                      const std::string& frdName, const std::string& datName) {
  const DeckAsks asks = ScanDeck(deckText);
  const kestrum::Result<std::vector<StepSets>> paired = SetsOfSteps(asks.steps, results, frdName);
  if (!paired) return paired.problem();
  if (kestrum::Status whole = CheckBlocksWhole(*paired, results, frdName); !whole) return whole;
  // Shells are expanded by the solver into nodes of its own, whose temperatures it prints.
  const bool shells = Upper(deckText).find("*SHELL SECTION") != std::string::npos;
  std::vector<ElementValues> printedTemperatures;
  if (printed && !shells) {
    auto read = ReadNodeTemperatures(printed->text, datName);
    if (!read) return read.problem();
    printedTemperatures = std::move(*read);
  }
  if (kestrum::Status held = CheckTemperatures(*paired, results, printedTemperatures, frdName, datName); !held)
    return held;
  // The blocks the solver works out from other fields, against those fields, last.
  std::vector<SetOfStep> fieldSets;
  if (asks.steps.size() == deck.steps.size())
    for (const StepSets& step : *paired)
      for (std::size_t set : step.sets)
        fieldSets.push_back({set, static_cast<std::size_t>(step.step - asks.steps.data()), CaseName(*step.step, set)});
  auto fields = [&] {
    return CheckFieldBlocks(deck, results, fieldSets, printed ? &printed->text : nullptr,
                            printed ? &printed->blocks : nullptr, frdName, datName);
  };
  if (!printed) return fields();
  if (kestrum::Status modes = CheckModeValues(*paired, results, printed->text, frdName, datName); !modes) return modes;
  if (!shells)
    if (kestrum::Status balance =
            CheckHeatBalance(*paired, results, printed->text, printedTemperatures, asks.conductivity, frdName, datName);
        !balance)
      return balance;
  if (kestrum::Status stresses = CheckStresses(deck, asks.steps, *paired, results, printed->blocks, frdName, datName);
      !stresses)
    return stresses;
  return fields();
}

}  // namespace fea_detail
