#include "fea/FrdReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "amg/CaeProgress.h"
#include "amg/CaeUnit.h"
#include "fea/FerResult.h"
#include "kestrum/text.h"
#include "results/ResultChecks.h"
#include "solve/Balance.h"
#include "solve/DatReader.h"
#include "solve/DeckReader.h"
#include "solve/WholeFiles.h"

namespace {

// The solver's nodal forces: read for the balance check, never a result.
constexpr int kNodalForces = -1;

// The file's quantities that become results: block name, quantity, values in the file, unit.
struct Kind {
  std::string_view name;
  int quantity;
  int fileComponents;
  int unit;
};
constexpr Kind kKinds[] = {
    {"DISP", FerQtyDisplacement, 3, CaeUtLength}, {"STRESS", FerQtyStress, 6, CaeUtStress},
    {"TOSTRAIN", FerQtyStrain, 6, CaeUtStrain},   {"NDTEMP", FerQtyTemperature, 1, CaeUtTemperature},
    {"FLUX", FerQtyHeatFlux, 3, CaeUtHeatFlux},   {"ENER", FerQtyStrainEnergy, 1, CaeUtStress},
    {"ERROR", FerQtyErrorEstimate, 1, CaeUtNone}, {"FORC", kNodalForces, 3, CaeUtForce},
    {"DENSITY", FerQtyMaterial, 1, CaeUtNone},  // a Concept run's design
};

const Kind* FindKind(std::string_view name) {
  for (const Kind& k : kKinds)
    if (k.name == name) return &k;
  return nullptr;
}

// A block in words: "Displacement (DISP)".
std::string BlockName(std::string_view name) {
  const Kind* kind = FindKind(name);
  if (!kind) return std::string(name);
  const std::string quantity = kind->quantity == kNodalForces ? "nodal force" : FerQuantityName(kind->quantity);
  return quantity + " (" + std::string(name) + ")";
}

struct Block {
  const Kind* kind = nullptr;
  int components = 0;  // values per node in the file
  std::vector<long> ids;
  std::vector<double> values;
  long line = 0;  // of its "-4" line
};

struct Subset {
  long setNumber;
  double value;
  std::map<int, Block> blocks;  // by quantity
};

class Damaged {
 public:
  Damaged(long line, std::string why) : line_(line), why_(std::move(why)) {}
  long line_;
  std::string why_;
};

using kestrum::Trim;

std::vector<std::string_view> Tokens(std::string_view s) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\r') ++j;
    if (j > i) tokens.push_back(s.substr(i, j - i));
    i = j;
  }
  return tokens;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::vector<Subset> Parse() {
    bool ended = false;
    bool nodesRead = false, elementsRead = false;
    while (NextLine()) {
      if (Trim(line_) == "9999") {
        ended = true;
        break;
      }
      const std::string_view head = Trim(line_.substr(0, std::min<std::size_t>(line_.size(), 7)));
      if (head == "2C" && !nodesRead) {
        ReadNodes();
        nodesRead = true;
      } else if (head == "3C" && !elementsRead) {
        ReadElements();
        elementsRead = true;
      } else if (head == "2C" || head == "3C")
        SkipBlock();
      else if (head == "100CL")
        StartSubset();
      else if (line_.rfind(" -4", 0) == 0)
        ReadBlock();
    }
    if (!ended) throw Damaged(lineNumber_, "the file ends before its end record");
    // Whatever follows the end record would be read by no one; a writer that adds a block before
    // the end would put it after what the reader took.
    while (NextLine())
      if (!Trim(line_).empty()) throw Damaged(lineNumber_, "the file goes on after its end record");
    CheckElementNodes();
    CheckValueNodes();
    return std::move(subsets_);
  }

  // The file's mesh (file units), empty when the file has none.
  FerMesh TakeMesh() { return std::move(mesh_); }

 private:
  bool NextLine() {
    if (pos_ >= text_.size()) return false;
    CaeLongStep::Tick();
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line_ = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++lineNumber_;
    return true;
  }

  void SkipBlock() {
    while (NextLine())
      if (line_.rfind(" -3", 0) == 0) return;
    throw Damaged(lineNumber_, "a block is not closed");
  }

  // Room made up front for a block's ids, as far as a mesh of usual size: a damaged count takes
  // no more memory before its lines are read.
  static constexpr long kReservedAtMost = 1L << 20;

  // The count a node or element block's header ("    2C     148     1") announces after its name.
  long AnnouncedCount(const char* block) const {
    const std::vector<std::string_view> tokens = Tokens(line_.substr(std::min<std::size_t>(line_.size(), 7)));
    if (tokens.empty()) throw Damaged(lineNumber_, std::string("the ") + block + " block's header is incomplete");
    return Integer(tokens[0]);
  }

  // A block must hold what its header announces, each id once: a block with lines added or cut
  // out would give the results at other nodes or elements than the solver's.
  void CheckHeldAsAnnounced(const char* item, long announced, std::size_t held, long head) const {
    if (static_cast<long>(held) == announced) return;
    throw Damaged(head, std::string("the ") + item + " block announces " + std::to_string(announced) + " " + item +
                            (announced == 1 ? "" : "s") + " and holds " + std::to_string(held));
  }

  // " -1" + node (10 columns) + x, y, z (12 columns each), up to " -3".
  void ReadNodes() {
    const long head = lineNumber_;
    const long announced = AnnouncedCount("node");
    std::unordered_set<long> seen;
    seen.reserve(static_cast<std::size_t>(std::clamp(announced, 0L, kReservedAtMost)));
    while (NextLine()) {
      if (line_.rfind(" -3", 0) == 0) return CheckHeldAsAnnounced("node", announced, mesh_.nodeIds.size(), head);
      if (line_.rfind(" -1", 0) != 0 || line_.size() < 49) throw Damaged(lineNumber_, "a node line is cut short");
      const long id = Integer(line_.substr(3, 10));
      if (!seen.insert(id).second)
        throw Damaged(lineNumber_, "the node block gives node " + std::to_string(id) + " a second time");
      mesh_.nodeIds.push_back(id);
      for (int k = 0; k < 3; ++k) mesh_.coordinates.push_back(Finite(line_.substr(13 + 12 * k, 12)));
    }
    throw Damaged(lineNumber_, "a block is not closed");
  }

  // " -1" + element (10 columns) + type, group and material (5 columns each); then " -2" lines of
  // node numbers (10 columns each) until the type's node count is reached; up to " -3".
  void ReadElements() {
    const long head = lineNumber_;
    const long announced = AnnouncedCount("element");
    std::unordered_set<long> seen;
    seen.reserve(static_cast<std::size_t>(std::clamp(announced, 0L, kReservedAtMost)));
    mesh_.elementStarts.assign(1, 0);
    std::size_t pending = 0;
    while (NextLine()) {
      if (line_.rfind(" -3", 0) == 0) {
        if (pending) throw Damaged(lineNumber_, "an element's nodes are cut short");
        return CheckHeldAsAnnounced("element", announced, mesh_.elementIds.size(), head);
      }
      if (line_.rfind(" -1", 0) == 0) {
        if (pending) throw Damaged(lineNumber_, "an element's nodes are cut short");
        const std::vector<std::string_view> tokens = Tokens(line_.substr(3));
        if (tokens.size() < 2) throw Damaged(lineNumber_, "an element line is cut short");
        const long id = Integer(tokens[0]);
        if (!seen.insert(id).second)
          throw Damaged(lineNumber_, "the element block gives element " + std::to_string(id) + " a second time");
        const long type = Integer(tokens[1]);
        const int nodes = type > 0 && type < 100 ? FerMesh::NodesOf(static_cast<int>(type)) : 0;
        if (!nodes) throw Damaged(lineNumber_, "an element is of a type the reader does not know");
        mesh_.elementIds.push_back(id);
        mesh_.elementTypes.push_back(static_cast<int>(type));
        pending = static_cast<std::size_t>(nodes);
      } else if (line_.rfind(" -2", 0) == 0 && pending) {
        for (std::string_view token : Tokens(line_.substr(3))) {
          if (!pending) throw Damaged(lineNumber_, "an element has more nodes than its type");
          mesh_.elementNodes.push_back(Integer(token));
          --pending;
        }
        if (!pending) mesh_.elementStarts.push_back(mesh_.elementNodes.size());
      } else {
        throw Damaged(lineNumber_, "an unexpected line in the element block");
      }
    }
    throw Damaged(lineNumber_, "a block is not closed");
  }

  void CheckElementNodes() const {
    if (mesh_.elementNodes.empty()) return;
    std::unordered_map<long, int> known;
    known.reserve(mesh_.nodeIds.size());
    for (long id : mesh_.nodeIds) {
      CaeLongStep::Tick();
      known.emplace(id, 0);
    }
    for (long id : mesh_.elementNodes) {
      CaeLongStep::Tick();
      if (!known.count(id))
        throw Damaged(lineNumber_, "an element names node " + std::to_string(id) + ", which the file does not have");
    }
  }

  // Every block gives its values at nodes of the file's mesh, one each. How many is the block's
  // own header's to say (ReadBlock): the deck may ask for output on a node set only. A file
  // without a mesh still gives each node of a block one value.
  void CheckValueNodes() const {
    const std::optional<fea_detail::MeshNodes> mesh =
        mesh_.nodeIds.empty() ? std::nullopt : std::make_optional<fea_detail::MeshNodes>(mesh_.nodeIds);
    for (const Subset& s : subsets_)
      for (const auto& [quantity, block] : s.blocks) {
        std::optional<fea_detail::MeshNodes> ownNodes;
        const fea_detail::MeshNodes& nodes = mesh ? *mesh : ownNodes.emplace(block.ids);
        const std::string fault = fea_detail::CoverageFault(nodes.Cover(block.ids), nodes.Count(), false);
        if (!fault.empty())
          throw Damaged(block.line, "the " + BlockName(block.kind->name) + " block of result case " +
                                        std::to_string(s.setNumber) + " " + fault);
      }
  }

  double Finite(std::string_view field) const {
    const double value = Real(field);
    if (!std::isfinite(value)) throw Damaged(lineNumber_, "a coordinate is not a finite number");
    return value;
  }

  long Integer(std::string_view field) const {
    field = Trim(field);
    long value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || field.empty())
      throw Damaged(lineNumber_, "a whole number cannot be read");
    return value;
  }

  double Real(std::string_view field) const {
    field = Trim(field);
    double value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || field.empty())
      throw Damaged(lineNumber_, "a number cannot be read");
    return value;
  }

  // "  100CL  101 1.000000000  4 ...": the set number, its value and the node count of the block
  // that follows, the set number and the value read by their columns (kFrdHeaderCountColumn).
  static constexpr std::size_t kHeaderSetColumn = kFrdHeaderSetColumn, kHeaderValueColumn = kFrdHeaderValueColumn,
                               kHeaderCountColumn = kFrdHeaderCountColumn;
  void StartSubset() {
    if (line_.size() < kHeaderCountColumn) throw Damaged(lineNumber_, "a result header is incomplete");
    const long setNumber = Integer(line_.substr(kHeaderSetColumn, kHeaderValueColumn - kHeaderSetColumn));
    const double value = Real(line_.substr(kHeaderValueColumn, kHeaderCountColumn - kHeaderValueColumn));
    const std::vector<std::string_view> count = Tokens(line_.substr(kHeaderCountColumn));
    if (count.empty()) throw Damaged(lineNumber_, "a result header is incomplete");
    announced_ = Integer(count[0]);
    current_ = nullptr;
    for (Subset& s : subsets_)
      if (s.setNumber == setNumber) current_ = &s;
    if (!current_) {
      subsets_.push_back({setNumber, value, {}});
      current_ = &subsets_.back();
    }
  }

  void ReadBlock() {
    const std::vector<std::string_view> tokens = Tokens(line_);
    if (tokens.size() < 3 || !current_) throw Damaged(lineNumber_, "a result block has no header");
    const Kind* kind = FindKind(tokens[1]);
    const long head = lineNumber_;
    int components = 0;
    // Component lines: the ones named ALL describe the vector as a whole and carry no value.
    for (;;) {
      if (!NextLine()) throw Damaged(lineNumber_, "the file ends before its end record");
      if (line_.rfind(" -5", 0) != 0) break;
      const std::vector<std::string_view> c = Tokens(line_);
      if (c.size() < 2) throw Damaged(lineNumber_, "a component line is incomplete");
      if (c[1] != "ALL") ++components;
    }
    Block block;
    block.kind = kind;
    block.components = components;
    block.line = head;
    if (kind && components != kind->fileComponents)
      throw Damaged(lineNumber_, "a result block has an unexpected number of components");
    const long given = ReadValues(block);
    // A block cut short (or padded) between its header and its end is damaged, whatever it holds;
    // blocks the reader passes over are left alone.
    if (kind && given != announced_)
      throw Damaged(head, "the " + BlockName(tokens[1]) + " block of result case " +
                              std::to_string(current_->setNumber) + " gives values at " + std::to_string(given) +
                              (given == 1 ? " node" : " nodes") + " where its header announces " +
                              std::to_string(announced_));
    if (kind) current_->blocks[kind->quantity] = std::move(block);
  }

  // Value lines: " -1" + node (10 columns) + values of 12 columns; " -2" continues a node.
  // Answers the number of nodes given.
  long ReadValues(Block& block) {
    std::size_t pending = 0;
    long nodes = 0;
    do {
      if (line_.rfind(" -3", 0) == 0) {
        if (pending) throw Damaged(lineNumber_, "a node's values are cut short");
        return nodes;
      }
      std::size_t column = 13;
      if (line_.rfind(" -1", 0) == 0) {
        if (pending) throw Damaged(lineNumber_, "a node's values are cut short");
        if (line_.size() < 13) throw Damaged(lineNumber_, "a value line is cut short");
        ++nodes;
        if (block.kind) block.ids.push_back(Integer(line_.substr(3, 10)));
        pending = block.components;
      } else if (line_.rfind(" -2", 0) != 0 || !pending) {
        throw Damaged(lineNumber_, "an unexpected line in a result block");
      }
      while (pending && column < line_.size() && Trim(line_.substr(column)).size()) {
        if (line_.size() < column + 12) throw Damaged(lineNumber_, "a value is cut short");
        const double value = Real(line_.substr(column, 12));
        if (block.kind) block.values.push_back(value);
        column += 12;
        --pending;
      }
    } while (NextLine());
    throw Damaged(lineNumber_, "the file ends before its end record");
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string_view line_;
  long lineNumber_ = 0;
  std::vector<Subset> subsets_;
  Subset* current_ = nullptr;
  long announced_ = 0;  // the node count of the last result header
  FerMesh mesh_;
};

// Principal values of a symmetric tensor, largest first (closed form for 3x3).
void Principal(const double s[6], double out[3]) {
  const double xx = s[0], yy = s[1], zz = s[2], xy = s[3], yz = s[4], zx = s[5];
  const double offDiagonal = xy * xy + yz * yz + zx * zx;
  const double mean = (xx + yy + zz) / 3;
  if (offDiagonal <= 1e-30 * (xx * xx + yy * yy + zz * zz + 1e-300)) {
    out[0] = xx, out[1] = yy, out[2] = zz;
  } else {
    const double a = xx - mean, b = yy - mean, c = zz - mean;
    const double p = std::sqrt((a * a + b * b + c * c + 2 * offDiagonal) / 6);
    const double det = a * (b * c - yz * yz) - xy * (xy * c - yz * zx) + zx * (xy * yz - b * zx);
    const double r = std::clamp(det / (2 * p * p * p), -1.0, 1.0);
    const double phi = std::acos(r) / 3;
    out[0] = mean + 2 * p * std::cos(phi);
    out[2] = mean + 2 * p * std::cos(phi + 2 * M_PI / 3);
    out[1] = 3 * mean - out[0] - out[2];
  }
  std::sort(out, out + 3, [](double x, double y) { return x > y; });
}

double VonMises(const double s[6]) {
  const double d = (s[0] - s[1]) * (s[0] - s[1]) + (s[1] - s[2]) * (s[1] - s[2]) + (s[2] - s[0]) * (s[2] - s[0]);
  return std::sqrt(0.5 * d + 3 * (s[3] * s[3] + s[4] * s[4] + s[5] * s[5]));
}

// Equivalent strain of the deviatoric strain (tensor shear components).
double EquivalentStrain(const double e[6]) {
  const double mean = (e[0] + e[1] + e[2]) / 3;
  const double a = e[0] - mean, b = e[1] - mean, c = e[2] - mean;
  return std::sqrt(2.0 / 3.0 * (a * a + b * b + c * c + 2 * (e[3] * e[3] + e[4] * e[4] + e[5] * e[5])));
}

// The result's components per node from the file's values, converted to native units. A step goes
// on per node: filling a 250k-node set took seconds in a sanitized build.
std::vector<double> Expand(const Block& block, const CaeUnitSystem& units) {
  const int in = block.components;
  const std::size_t count = block.ids.size();
  std::vector<double> out;
  auto native = [&](double v) { return CaeUnit::Convert(block.kind->unit, v, &units, nullptr); };
  if (in == 1) {
    out.reserve(count);
    for (double v : block.values) {
      CaeLongStep::Tick();
      out.push_back(native(v));
    }
    return out;
  }
  if (in == 3) {
    out.reserve(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
      CaeLongStep::Tick();
      const double* v = &block.values[i * 3];
      const double x = native(v[0]), y = native(v[1]), z = native(v[2]);
      out.insert(out.end(), {x, y, z, std::sqrt(x * x + y * y + z * z)});
    }
    return out;
  }
  out.reserve(count * 10);
  const bool stress = block.kind->quantity == FerQtyStress;
  for (std::size_t i = 0; i < count; ++i) {
    CaeLongStep::Tick();
    double s[6];
    for (int k = 0; k < 6; ++k) s[k] = native(block.values[i * 6 + k]);
    double p[3];
    Principal(s, p);
    out.insert(out.end(),
               {stress ? VonMises(s) : EquivalentStrain(s), p[0], p[1], p[2], s[0], s[1], s[2], s[3], s[4], s[5]});
  }
  return out;
}

// The solver gives each node's error as the spread of the first principal stress over its
// elements relative to that principal stress, which makes every low-stress region look poor;
// relative to the subset's largest von Mises stress instead, the figure says how much the error
// matters to the design. The spread is recovered with the same principal stress it was divided by:
// where that stress is near zero but the von Mises stress is not (the compressed flanks of a hole),
// scaling by the von Mises stress would inflate a small spread into the largest error.
void ScaleErrorsToPeakStress(Subset& s) {
  const auto error = s.blocks.find(FerQtyErrorEstimate);
  const auto stress = s.blocks.find(FerQtyStress);
  if (error == s.blocks.end() || stress == s.blocks.end()) return;
  const Block& st = stress->second;
  std::unordered_map<long, double> firstPrincipal;
  double peak = 0.0;
  for (std::size_t i = 0; i < st.ids.size(); ++i) {
    CaeLongStep::Tick();
    double p[3];
    Principal(&st.values[i * 6], p);
    firstPrincipal[st.ids[i]] = std::fabs(p[0]);
    peak = std::max(peak, VonMises(&st.values[i * 6]));
  }
  Block& e = error->second;
  for (std::size_t i = 0; i < e.ids.size(); ++i) {
    CaeLongStep::Tick();
    const auto found = firstPrincipal.find(e.ids[i]);
    e.values[i] = peak > 0 && found != firstPrincipal.end() ? e.values[i] * found->second / peak : 0.0;
  }
}

const char* TypeName(AnlType type) {
  switch (type) {
    case AnlVibration: return "Vibration";
    case AnlBuckling: return "Buckling";
    case AnlHeatTransfer: return "Heat Transfer";
    default: return "Stress";
  }
}

void Fill(FerResultSet& set, AnlType type, std::vector<Subset>& subsets, const CaeUnitSystem& units) {
  // A buckling run first writes the state under the applied loads (factor 0), then the modes:
  // the subsets are the modes.
  if (type == AnlBuckling && subsets.size() > 1 && subsets.front().value == 0.0) subsets.erase(subsets.begin());
  set.SetAnalType(type);
  set.SetAnlTypName(CaeString(TypeName(type)));
  set.Modal(type == AnlVibration || type == AnlBuckling);
  set.SetSubSetName(CaeString(type == AnlVibration ? "Mode" : type == AnlBuckling ? "Buckling Mode" : "Load Case"));
  set.SetSubSetUnits(type == AnlVibration ? CaeUtFrequency : CaeUtNone);
  std::map<int, std::unique_ptr<FerResult>> results;
  for (std::size_t i = 0; i < subsets.size(); ++i) {
    Subset& s = subsets[i];
    double value = static_cast<double>(i + 1);
    if (type == AnlVibration) value = CaeUnit::Convert(CaeUtFrequency, s.value, &units, nullptr);
    if (type == AnlBuckling) value = s.value;
    set.AddSubSet(new FerResultSubSet(value));
    ScaleErrorsToPeakStress(s);
    for (auto& [quantity, block] : s.blocks) {
      if (quantity == kNodalForces) continue;
      auto& result = results[quantity];
      if (!result) {
        result = std::make_unique<FerResult>(quantity);
        result->SetFieldValue(1);
      }
      // Expand reads the ids: it must run before they are moved away.
      std::vector<double> values = Expand(block, units);
      result->SetNodalData(static_cast<int>(i), std::move(block.ids), std::move(values));
    }
  }
  for (auto& [quantity, result] : results) set.AddResult(result.release());
}

std::shared_ptr<const FerMesh> NativeMesh(FerMesh mesh, const CaeUnitSystem& units) {
  for (double& v : mesh.coordinates) {
    CaeLongStep::Tick();
    v = CaeUnit::Convert(CaeUtLength, v, &units, nullptr);
  }
  return std::make_shared<const FerMesh>(std::move(mesh));
}

// What the printed output gives by element, step by step.
struct PrintedOutput {
  std::vector<fea_detail::ElementValues> energies;
  std::vector<fea_detail::ElementValues> stresses;  // averaged over each element's points
  std::vector<fea_detail::ElementValues> strains;
};

std::string PrintedBeside(const std::string& frdPath) {
  return std::filesystem::path(frdPath).replace_extension(".dat").string();
}

// The text of the printed output beside the results file (same name, ".dat"), when there is one.
kestrum::Result<std::optional<std::string>> ReadPrintedText(const std::string& frdPath) {
  const std::filesystem::path dat = PrintedBeside(frdPath);
  std::error_code missing;
  if (!std::filesystem::exists(dat, missing)) return std::optional<std::string>();
  kestrum::Result<std::string> text = kestrum::ReadWholeFile(dat, kestrum::kMaxReadFileBytes, &CaeLongStep::Tick);
  if (!text) return text.problem();
  return std::optional<std::string>(std::move(*text));
}

// What the printed output `text` gives, none when there is no printed output. It must hold every
// block the deck it was printed for asks for.
kestrum::Result<PrintedOutput> ReadPrintedOutput(const std::optional<std::string>& text, const std::string& frdPath,
                                                 const fea_detail::SolverDeck& deck) {
  PrintedOutput printed;
  if (!text) return printed;
  const std::string dat = PrintedBeside(frdPath);
  if (auto whole = fea_detail::CheckPrintedOutput(*text, dat, deck); !whole) return whole.problem();
  auto energies = fea_detail::ReadElementEnergies(*text, dat);
  if (!energies) return energies.problem();
  auto stresses = fea_detail::ReadElementTensors(*text, fea_detail::ElementTensor::Stress, dat);
  if (!stresses) return stresses.problem();
  auto strains = fea_detail::ReadElementTensors(*text, fea_detail::ElementTensor::Strain, dat);
  if (!strains) return strains.problem();
  printed.energies = std::move(*energies);
  printed.stresses = std::move(*stresses);
  printed.strains = std::move(*strains);
  return printed;
}

std::unique_ptr<FerResult> ElementEnergy(std::vector<fea_detail::ElementValues>& steps, const CaeUnitSystem& units) {
  auto result = std::make_unique<FerResult>(FerQtyElementEnergy);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    for (double& v : steps[i].values) {
      CaeLongStep::Tick();
      v = CaeUnit::Convert(CaeUtEnergy, v, &units, nullptr);
    }
    result->SetElementData(static_cast<int>(i), std::move(steps[i].ids), std::move(steps[i].values));
  }
  return result;
}

// Element stresses or strains join the quantity's result (made when the results file had no
// nodal values of it), with the same components and units as the nodal values.
void AddElementTensors(FerResultSet& set, const char* kindName, std::vector<fea_detail::ElementValues>& steps,
                       const CaeUnitSystem& units) {
  if (steps.empty()) return;
  const Kind* kind = FindKind(kindName);
  FerResult* result = set.FindResult(kind->quantity);
  if (!result) {
    result = new FerResult(kind->quantity);
    result->SetFieldValue(1);
    set.AddResult(result);
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Block block;
    block.kind = kind;
    block.components = 6;
    block.ids = std::move(steps[i].ids);
    block.values = std::move(steps[i].values);
    std::vector<double> values = Expand(block, units);
    result->SetElementData(static_cast<int>(i), std::move(block.ids), std::move(values));
  }
}

std::string DeckBeside(const std::string& frdPath) {
  return std::filesystem::path(frdPath).replace_extension(".inp").string();
}

// The deck beside the results file (same name, ".inp"), its text and what it holds, read once for
// every use; no text when there is none.
struct JobDeck {
  std::string text;
  fea_detail::SolverDeck read;
};

kestrum::Result<JobDeck> ReadDeckBeside(const std::string& frdPath) {
  const std::filesystem::path path = DeckBeside(frdPath);
  JobDeck deck;
  std::error_code missing;
  if (std::filesystem::exists(path, missing)) {
    kestrum::Result<std::string> text = kestrum::ReadWholeFile(path, kestrum::kMaxReadFileBytes, &CaeLongStep::Tick);
    if (!text) return text.problem();
    deck.text = std::move(*text);
  }
  deck.read = fea_detail::ReadDeck(deck.text);
  return deck;
}

// The deck gives the loads of the steps that ask for them to be shown; none without a deck or a
// step that asks.
kestrum::Result<std::vector<fea_detail::StepAppliedLoads>> ReadAppliedLoads(const JobDeck& deck,
                                                                            const std::string& frdPath) {
  auto loads = fea_detail::AppliedLoads(deck.read);
  if (!loads)
    return kestrum::Problem{"the applied loads asked for cannot be read from the deck: " + loads.problem().message,
                            DeckBeside(frdPath), 0};
  return loads;
}

// The applied-loads result: each subset the loads of the deck's step it was computed from. A
// static run writes one subset per step; a buckling run's modes all come from its one step.
void AddAppliedLoads(FerResultSet& set, AnlType type, std::vector<fea_detail::StepAppliedLoads>& steps,
                     const CaeUnitSystem& units) {
  if (steps.empty() || (type != AnlStress && type != AnlBuckling)) return;
  if (type == AnlBuckling && steps.size() != 1) return;
  auto result = std::make_unique<FerResult>(FerQtyAppliedLoad);
  result->SetFieldValue(1);
  bool any = false;
  for (int subset = 0; subset < set.NumSubSets(); ++subset) {
    const std::size_t step = type == AnlBuckling ? 0 : static_cast<std::size_t>(subset);
    if (step >= steps.size() || !steps[step].asked) continue;
    Block block;
    block.kind = FindKind("FORC");
    block.components = 3;
    block.ids = steps[step].forces.ids;
    block.values = steps[step].forces.values;
    std::vector<double> values = Expand(block, units);
    result->SetNodalData(subset, std::move(block.ids), std::move(values));
    any = true;
  }
  if (any) set.AddResult(result.release());
}

// The solver's nodal forces of each case stay with the set where half their work on the
// displacements is the elements' strain energy: its data file then carries them, and the file's
// reader checks the displacements against them again. Elsewhere (temperature loads, a material
// that is not linear elastic, energies not printed for every element) they are left out, as there
// is nothing they could be checked against.
void KeepCheckedForces(FerResultSet& set, std::vector<Subset>& subsets, const CaeUnitSystem& units) {
  const FerMesh* mesh = set.Mesh();
  const FerResult* u = set.FindResult(FerQtyDisplacement);
  const FerResult* energy = set.FindResult(FerQtyElementEnergy);
  if (!mesh || !u || !energy || energy->NumElementSubsets() != static_cast<int>(subsets.size())) return;
  for (std::size_t i = 0; i < subsets.size(); ++i) {
    const auto found = subsets[i].blocks.find(kNodalForces);
    if (found == subsets[i].blocks.end()) continue;
    FerResultSet::NodalForces forces{std::move(found->second.ids), std::move(found->second.values)};
    for (double& v : forces.values) {
      CaeLongStep::Tick();
      v = CaeUnit::Convert(CaeUtForce, v, &units, nullptr);
    }
    const int s = static_cast<int>(i);
    const fea_detail::EnergyComparison comparison = fea_detail::CompareWorkWithEnergy(
        {u->NodeIds(s), u->NodeValues(s), static_cast<std::size_t>(u->NumComponents())}, {forces.ids, forces.values, 3},
        energy->ElementIds(s), energy->ElementValues(s), *mesh);
    if (comparison.Agrees()) set.SetNodalForces(s, std::move(forces));
  }
}

// The reaction-force result of a static run and each restraint's total, subset by subset; no
// result when no step asks.
struct Reactions {
  std::unique_ptr<FerResult> result;
  std::vector<std::vector<FerResultSet::RestraintReaction>> totals;  // by subset
};

// From the solver's nodal forces of each step that asks, less what the held nodes carry besides
// (the loads there and the share of the body loads the solver spread on them, over the results
// file's `mesh`), split by the restraints the deck names (ReactionsOf). Made before the set is touched: a step whose
// forces miss a restrained node is a problem, and the set stays as it was.
kestrum::Result<Reactions> MakeReactions(AnlType type, const JobDeck& deck, const std::vector<Subset>& subsets,
                                         const FerMesh& mesh, const CaeUnitSystem& units, const std::string& frdPath) {
  Reactions made;
  if (type != AnlStress) return made;
  auto problem = [&](const std::string& why) {
    return kestrum::Problem{"the reaction forces asked for cannot be made: " + why, DeckBeside(frdPath), 0};
  };
  auto requests = fea_detail::ReactionRequests(deck.read, mesh);
  if (!requests) return problem(requests.problem().message);
  const Kind* forceKind = FindKind("FORC");
  auto native = [&](double v) { return CaeUnit::Convert(forceKind->unit, v, &units, nullptr); };
  for (std::size_t step = 0; step < requests->size() && step < subsets.size(); ++step) {
    const fea_detail::ReactionRequest& request = (*requests)[step];
    if (!request.asked) continue;
    const auto forces = subsets[step].blocks.find(kNodalForces);
    if (forces == subsets[step].blocks.end())
      return problem("the results file holds no nodal forces of result case " + std::to_string(step + 1));
    auto reactions = fea_detail::ReactionsOf(request, forces->second.ids, forces->second.values);
    if (!reactions) return problem(reactions.problem().message + " (result case " + std::to_string(step + 1) + ")");
    if (!made.result) {
      made.result = std::make_unique<FerResult>(FerQtyReactionForce);
      made.result->SetFieldValue(1);
    }
    Block block;
    block.kind = forceKind;
    block.components = 3;
    block.ids = std::move(reactions->forces.ids);
    block.values = std::move(reactions->forces.values);
    std::vector<double> values = Expand(block, units);
    made.result->SetNodalData(static_cast<int>(step), std::move(block.ids), std::move(values));
    std::vector<FerResultSet::RestraintReaction> totals;
    for (std::size_t r = 0; r < request.restraints.size(); ++r) {
      const fea_detail::Triple3& total = reactions->totals[r];
      totals.push_back({CaeString(request.restraints[r]), {native(total[0]), native(total[1]), native(total[2])}});
    }
    if (made.totals.size() <= step) made.totals.resize(step + 1);
    made.totals[step] = std::move(totals);
  }
  return made;
}

void AddReactions(FerResultSet& set, Reactions& reactions) {
  if (!reactions.result) return;
  set.AddResult(reactions.result.release());
  for (std::size_t s = 0; s < reactions.totals.size(); ++s)
    set.SetReactionTotals(static_cast<int>(s), std::move(reactions.totals[s]));
}

struct Parsed {
  std::vector<Subset> subsets;
  FerMesh mesh;  // file units
};

// Every subset of a results file and its mesh, or where the file is damaged.
kestrum::Result<Parsed> ParseText(std::string_view text, const std::string& path) {
  try {
    Parser parser(text);
    Parsed parsed;
    parsed.subsets = parser.Parse();
    parsed.mesh = parser.TakeMesh();
    return parsed;
  } catch (const Damaged& damaged) {
    return kestrum::Problem{"the results file is damaged: " + damaged.why_, path, static_cast<int>(damaged.line_)};
  }
}

kestrum::Result<Parsed> ParseFile(const std::string& path) {
  const kestrum::Result<std::string> text =
      kestrum::ReadWholeFile(path, kestrum::kMaxReadFileBytes, &CaeLongStep::Tick);
  if (!text) return text.problem();
  return ParseText(*text, path);
}

// A results file to be read into a result set: opened, whole, and holding results.
kestrum::Result<Parsed> ParseResults(const std::string& path) {
  // Looked at, not opened: a named pipe would wait for a writer.
  if (const std::string why = kestrum::NotAFileReason(path); !why.empty())
    return kestrum::Problem{"the results file cannot be opened: " + why, path, 0};
  kestrum::Result<Parsed> parsed = ParseFile(path);
  if (parsed && parsed->subsets.empty()) return kestrum::Problem{"the results file holds no results", path, 0};
  return parsed;
}

}  // namespace

namespace FrdReader {

std::vector<BlockSpan> ResultBlockSpans(std::string_view text) {
  constexpr std::string_view kHeader = "  100C", kParameter = "    1P", kEnd = " -3";
  const auto startsWith = [](std::string_view line, std::string_view head) {
    return line.substr(0, head.size()) == head;
  };
  std::vector<BlockSpan> blocks;
  std::size_t parameters = std::string_view::npos;  // where the parameter lines before a header start
  bool inBlock = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lineEnd = text.find('\n', at);
    const std::size_t next = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    const std::string_view line = text.substr(at, next - at);
    if (inBlock) {
      if (startsWith(line, kEnd)) blocks.back().end = next, inBlock = false;
    } else if (startsWith(line, kParameter)) {
      if (parameters == std::string_view::npos) parameters = at;
    } else if (startsWith(line, kHeader)) {
      BlockSpan& block = blocks.emplace_back();
      block.begin = parameters == std::string_view::npos ? at : parameters;
      block.header = at;
      const std::string_view set = kestrum::Trim(
          line.substr(std::min(line.size(), kFrdHeaderSetColumn), kFrdHeaderValueColumn - kFrdHeaderSetColumn));
      block.setNumber = std::string(set);
      inBlock = true;
      parameters = std::string_view::npos;
    } else {
      parameters = std::string_view::npos;
    }
    at = next;
  }
  if (inBlock) blocks.back().end = text.size();
  return blocks;
}

kestrum::Result<ResultFile> ReadResultFile(const std::string& path) {
  const kestrum::Result<std::string> text =
      kestrum::ReadWholeFile(path, kestrum::kMaxReadFileBytes, &CaeLongStep::Tick);
  if (!text) return text.problem();
  return ReadResultText(*text, path);
}

kestrum::Result<ResultFile> ReadResultText(std::string_view text, const std::string& path) {
  kestrum::Result<Parsed> parsed = ParseText(text, path);
  if (!parsed) return parsed.problem();
  ResultFile file;
  file.mesh = std::move(parsed->mesh);
  for (Subset& s : parsed->subsets) {
    ResultSetBlocks set;
    set.value = s.value;
    for (auto& [quantity, block] : s.blocks)
      set.blocks[std::string(block.kind->name)] = {block.components, std::move(block.ids), std::move(block.values)};
    file.sets.push_back(std::move(set));
  }
  return file;
}

std::vector<StepVectors> NodalVectorsOf(const ResultFile& file) {
  std::vector<StepVectors> steps;
  for (const ResultSetBlocks& set : file.sets) {
    StepVectors step;
    auto take = [&set](const char* name, NodalVectors& into) {
      const auto found = set.blocks.find(name);
      if (found == set.blocks.end()) return;
      into.ids = found->second.ids;
      into.values = found->second.values;
    };
    take("DISP", step.displacements);
    take("FORC", step.forces);
    steps.push_back(std::move(step));
  }
  return steps;
}

kestrum::Result<std::vector<StepVectors>> ReadNodalVectors(const std::string& path) {
  kestrum::Result<ResultFile> file = ReadResultFile(path);
  if (!file) return file.problem();
  return NodalVectorsOf(*file);
}

kestrum::Result<FerMesh> ReadMesh(const std::string& path) {
  kestrum::Result<Parsed> parsed = ParseFile(path);
  if (!parsed) return parsed.problem();
  return std::move(parsed->mesh);
}

kestrum::Status Read(const std::string& path, AnlType type, const CaeUnitSystem& fileUnits,
                     const std::function<FerResultSet*()>& target) {
  kestrum::Result<Parsed> parsed = ParseResults(path);
  if (!parsed) return parsed.problem();
  std::vector<Subset>& subsets = parsed->subsets;
  const kestrum::Result<std::optional<std::string>> printedText = ReadPrintedText(path);
  if (!printedText) return printedText.problem();
  const kestrum::Result<JobDeck> deck = ReadDeckBeside(path);
  if (!deck) return deck.problem();
  kestrum::Result<PrintedOutput> read = ReadPrintedOutput(*printedText, path, deck->read);
  if (!read) return read.problem();
  PrintedOutput& printed = *read;
  kestrum::Result<std::vector<fea_detail::StepAppliedLoads>> applied = ReadAppliedLoads(*deck, path);
  if (!applied) return applied.problem();
  kestrum::Result<Reactions> reactions = MakeReactions(type, *deck, subsets, parsed->mesh, fileUnits, path);
  if (!reactions) return reactions.problem();
  FerResultSet* set = target();
  if (!set) return kestrum::Problem{"no result set was given for the results", path, 0};
  Fill(*set, type, subsets, fileUnits);
  if (parsed->mesh.NumNodes()) set->SetMesh(NativeMesh(std::move(parsed->mesh), fileUnits));
  if (!printed.energies.empty()) set->AddResult(ElementEnergy(printed.energies, fileUnits).release());
  AddElementTensors(*set, "STRESS", printed.stresses, fileUnits);
  AddElementTensors(*set, "TOSTRAIN", printed.strains, fileUnits);
  AddAppliedLoads(*set, type, *applied, fileUnits);
  AddReactions(*set, *reactions);
  KeepCheckedForces(*set, subsets, fileUnits);
  return kestrum::Ok();
}

kestrum::Status Read(const std::string& path, AnlType type, const CaeUnitSystem& fileUnits, FerResultSet& set) {
  return Read(path, type, fileUnits, [&set] { return &set; });
}

kestrum::Status ReadNodal(const std::string& path, AnlType type, const CaeUnitSystem& fileUnits, FerResultSet& set) {
  kestrum::Result<Parsed> parsed = ParseResults(path);
  if (!parsed) return parsed.problem();
  Fill(set, type, parsed->subsets, fileUnits);
  return kestrum::Ok();
}

}  // namespace FrdReader
