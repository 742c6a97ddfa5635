#include "solve/SolvedMesh.h"

#include <cmath>
#include <optional>
#include <vector>

namespace fea_detail {

namespace {

// The solid each type of deck element is computed as: itself, or the wedge a shell becomes.
std::optional<SolverElement> SolidOfDeckType(const std::string& type, bool& shell) {
  shell = type == "S3" || type == "S6";
  if (type == "C3D4") return SolverElement::Tet4;
  if (type == "C3D10") return SolverElement::Tet10;
  if (type == "S3") return SolverElement::Wedge6;
  if (type == "S6") return SolverElement::Wedge15;
  return std::nullopt;
}

// The wedge's nodes (solver order) the solver made for each node of the shell: a corner k gives
// the corners k and k + 3 of the faces and, in a quadratic wedge, the mid-height node 12 + k; a
// mid-side node m (after the three corners) the mid-side nodes of the faces, 6 + m and 9 + m.
std::vector<int> MadeFor(SolverElement wedge, int shellNode) {
  if (shellNode < 3)
    return wedge == SolverElement::Wedge15 ? std::vector<int>{shellNode, shellNode + 3, 12 + shellNode}
                                           : std::vector<int>{shellNode, shellNode + 3};
  return {6 + shellNode - 3, 9 + shellNode - 3};
}

// The axes the solver gives a shell: its normal at its first corner (from the shell's corners and
// mid-side nodes), 1 the global x axis laid into its plane (the z axis when x is all but the
// normal), 2 the normal times 1.
bool ShellAxes(const std::vector<Triple3>& corners, std::array<Triple3, 3>& axes) {
  Triple3 alongXi{}, alongEta{};
  if (corners.size() == 3) {
    alongXi = Minus(corners[1], corners[0]);
    alongEta = Minus(corners[2], corners[0]);
  } else {
    // The derivatives of the six shape functions at the first corner: -3, -1, 0, 4, 0, 0 along xi
    // and -3, 0, -1, 0, 0, 4 along eta.
    alongXi = Plus(Plus(Scaled(corners[0], -3), Scaled(corners[1], -1)), Scaled(corners[3], 4));
    alongEta = Plus(Plus(Scaled(corners[0], -3), Scaled(corners[2], -1)), Scaled(corners[5], 4));
  }
  Triple3 normal = Cross(alongXi, alongEta);
  const double length = Length(normal);
  if (!(length > 0.0)) return false;
  normal = Scaled(normal, 1.0 / length);
  constexpr double kNearlyNormal = 0.999999999536;  // the solver's bound on the cosine
  const bool xAlongNormal = std::abs(normal[0]) > kNearlyNormal;
  const Triple3 axis = xAlongNormal ? Triple3{0, 0, 1} : Triple3{1, 0, 0};
  Triple3 first = Minus(axis, Scaled(normal, Dot(axis, normal)));
  first = Scaled(first, 1.0 / Length(first));
  axes = {first, Cross(normal, first), normal};
  return true;
}

// Places the nodes the solver made for each shell node whole where it can: on either face at half
// the thickness along the node's normal, and in a quadratic corner's middle at the node. The solver
// takes the node's normal from the shells at it; where every one of them is flat and all have one
// normal, that is the normal, and the positions made so are the solver's to its round-off, where
// the file keeps six digits (at 1 m, 5e-6 m, which through a 10 mm thickness moved a strip's heat
// flux by 30 W/m^2 of 4144). Taken only where the file's positions agree with them to their digits;
// elsewhere the file's stay. `shellsAt`: the shells at each deck node (in mesh.elements),
// `thickness` each shell's.
void PlaceMadeNodes(const SolverDeck& deck, const std::unordered_map<long, std::vector<std::size_t>>& shellsAt,
                    const std::unordered_map<long, double>& thickness, SolvedMesh& mesh) {
  auto flat = [&](const SolvedElement& element) {
    const std::vector<long>& nodes = deck.elements.at(element.id).nodes;
    const Triple3& first = deck.nodes.at(nodes[0]);
    double size = 0.0, off = 0.0;
    for (long id : nodes) {
      const Triple3 d = Minus(deck.nodes.at(id), first);
      size = std::max(size, Length(d));
      off = std::max(off, std::abs(Dot(d, element.axes[2])));
    }
    return off <= 1e-12 * size;
  };
  for (const auto& [node, made] : mesh.madeFor) {
    const auto shells = shellsAt.find(node);
    if (shells == shellsAt.end() || made.size() < 2) continue;
    const SolvedElement& one = mesh.elements[shells->second.front()];
    const Triple3 normal = one.axes[2];
    const double t = thickness.at(one.id);
    bool same = true;
    for (std::size_t e : shells->second) {
      const SolvedElement& element = mesh.elements[e];
      same = same && flat(element) && Length(Minus(element.axes[2], normal)) <= 1e-12 && thickness.at(element.id) == t;
    }
    if (!same) continue;
    const Triple3& at = deck.nodes.at(node);
    const double side = Dot(Minus(mesh.positions.at(made[0]), at), normal) < 0 ? -1.0 : 1.0;
    std::vector<Triple3> placed = {Plus(at, Scaled(normal, side * t / 2)), Plus(at, Scaled(normal, -side * t / 2))};
    if (made.size() > 2) placed.push_back(at);
    bool agree = true;
    for (std::size_t k = 0; k < made.size() && agree; ++k)
      for (int i = 0; i < 3 && agree; ++i)
        agree = std::abs(placed[k][i] - mesh.positions.at(made[k])[i]) <=
                WrittenRounding(placed[k][i], mesh.positions.at(made[k])[i]) + 1e-300;
    if (!agree) continue;
    for (std::size_t k = 0; k < made.size(); ++k) {
      mesh.positions[made[k]] = placed[k];
      mesh.fromFile[made[k]] = false;
    }
  }
}

}  // namespace

bool NodeTemperature(const SolverDeck& deck, const DeckStep& step, const SolvedMesh& mesh, long node, bool initial,
                     double& temperature) {
  const auto source = mesh.deckNode.find(node);
  const long id = source == mesh.deckNode.end() ? node : source->second;
  if (!initial)
    if (const auto held = step.temperatures.find(id); held != step.temperatures.end()) {
      temperature = held->second;
      return true;
    }
  const auto start = deck.initialTemperatures.find(id);
  if (start == deck.initialTemperatures.end()) return false;
  temperature = start->second;
  return true;
}

bool PointTemperatures(const SolverDeck& deck, const DeckStep& step, const SolvedMesh& mesh,
                       const SolvedElement& element, const ElementPoint& point, double& now, double& before) {
  now = before = 0.0;
  for (int k = 0; k < NodeCount(element.kind); ++k) {
    double t1 = 0.0, t0 = 0.0;
    if (!NodeTemperature(deck, step, mesh, element.nodes[k], false, t1) ||
        !NodeTemperature(deck, step, mesh, element.nodes[k], true, t0))
      return false;
    now += point.shape[k] * t1;
    before += point.shape[k] * t0;
  }
  return true;
}

bool LawAtPoint(const SolverDeck& deck, const DeckStep& step, const SolvedMesh& mesh, const SolvedElement& element,
                const ElementPoint& point, bool heated, IsotropicLaw& law) {
  if (!element.material) return false;
  const DeckMaterial& material = *element.material;
  const bool thermal = deck.thermal;
  double t1 = 0.0, t0 = 0.0;
  if (thermal && !PointTemperatures(deck, step, mesh, element, point, t1, t0)) return false;
  law.modulus = material.elastic.At(0, thermal ? &t1 : nullptr);
  law.poisson = material.elastic.At(1, thermal ? &t1 : nullptr);
  law.thermal = 0.0;
  if (thermal && heated && !material.expansion.rows.empty()) {
    const double zero = material.expansionZero;
    law.thermal = material.expansion.At(0, &t1) * (t1 - zero) - material.expansion.At(0, &t0) * (t0 - zero);
  }
  return std::isfinite(law.modulus) && std::isfinite(law.poisson) && std::isfinite(law.thermal);
}

std::optional<SolverElement> SolverElementOfFileType(int type) {
  switch (type) {
    case FerMesh::kTet4: return SolverElement::Tet4;
    case FerMesh::kTet10: return SolverElement::Tet10;
    case FerMesh::kWedge6: return SolverElement::Wedge6;
    case FerMesh::kWedge15: return SolverElement::Wedge15;
    default: return std::nullopt;
  }
}

namespace {

// 10 to the power `exponent`, as std::pow gives it, from a table made once: the checks round
// every value of a results file.
double PowerOfTen(int exponent) {
  constexpr int kLeast = -340, kMost = 320;
  static const std::vector<double> table = [] {
    std::vector<double> powers;
    for (int k = kLeast; k <= kMost; ++k) powers.push_back(std::pow(10.0, k));
    return powers;
  }();
  if (exponent < kLeast || exponent > kMost) return std::pow(10.0, exponent);
  return table[static_cast<std::size_t>(exponent - kLeast)];
}

}  // namespace

double FileRounding(double value) {
  if (value == 0.0 || !std::isfinite(value)) return 0.0;
  // The file writes d.ddddd E+xx: the unit of the last digit is 1e-5 of the leading digit's.
  int exponent = static_cast<int>(std::floor(std::log10(std::abs(value))));
  if (std::abs(value) >= 9.999995 * PowerOfTen(exponent)) ++exponent;
  return 0.5 * PowerOfTen(exponent - 5);
}

double WrittenRounding(double exact, double written) {
  constexpr double kFloatRounding = 6e-8;  // half a unit of a float's last bit, 2^-24
  return 1.01 * std::max(FileRounding(exact), FileRounding(written)) + kFloatRounding * std::abs(exact);
}

std::array<double, kTensorComponents> TensorFromAxes(const std::array<Triple3, 3>& axes, const double* local) {
  const double t[3][3] = {
      {local[0], local[3], local[5]}, {local[3], local[1], local[4]}, {local[5], local[4], local[2]}};
  double g[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) g[i][j] += axes[a][i] * t[a][b] * axes[b][j];
  return {g[0][0], g[1][1], g[2][2], g[0][1], g[1][2], g[2][0]};
}

SolvedMesh ReadSolvedMesh(const SolverDeck& deck, const FerMesh& file) {
  SolvedMesh mesh;
  std::unordered_map<long, std::size_t> fileNode;
  for (std::size_t i = 0; i < file.nodeIds.size() && 3 * i + 2 < file.coordinates.size(); ++i)
    fileNode.emplace(file.nodeIds[i], i);
  bool whole = deck.readable && !file.elementIds.empty() && file.elementTypes.size() == file.elementIds.size() &&
               file.elementStarts.size() == file.elementIds.size() + 1 &&
               file.elementStarts.back() <= file.elementNodes.size();
  if (!whole) mesh.notWhole = "the results file holds no elements, or the deck cannot be read";
  // Each element's material: that of the section of a set that holds it (a part's elements may be
  // given their sections in groups of their own).
  std::unordered_map<long, std::string> sectionOf;
  std::unordered_map<long, double> thickness;
  for (const auto& [set, section] : deck.sections) {
    const auto members = deck.elementSetMembers.find(set);
    if (members == deck.elementSetMembers.end() || deck.membersUnknown.count(set)) continue;
    for (long id : members->second) sectionOf[id] = section.material, thickness[id] = section.thickness;
  }
  std::unordered_map<long, std::vector<std::size_t>> shellsAt;
  bool elastic = true;
  for (std::size_t e = 0; whole && e < file.elementIds.size(); ++e) {
    SolvedElement element;
    element.id = file.elementIds[e];
    const auto source = deck.elements.find(element.id);
    const std::optional<SolverElement> kind = SolverElementOfFileType(file.elementTypes[e]);
    bool shell = false;
    const std::optional<SolverElement> expected =
        source == deck.elements.end() ? std::nullopt : SolidOfDeckType(source->second.type, shell);
    const std::size_t from = file.elementStarts[e], to = file.elementStarts[e + 1];
    whole = kind && kind == expected && from <= to && to <= file.elementNodes.size() &&
            to - from == static_cast<std::size_t>(NodeCount(*kind));
    if (!whole) {
      mesh.notWhole =
          "element " + std::to_string(element.id) + " is " +
          (source == deck.elements.end() ? std::string("not in the deck") : "of type " + source->second.type) +
          ", which the checks do not compute as the solver does";
      break;
    }
    const auto section = sectionOf.find(element.id);
    const auto material = section == sectionOf.end() ? deck.materials.end() : deck.materials.find(section->second);
    if (material == deck.materials.end() || !material->second.isotropic || material->second.elastic.columns != 2) {
      if (elastic)
        mesh.notWhole = "the material of element " + std::to_string(element.id) +
                        " is not one of isotropic elasticity, which the checks weigh";
      elastic = false;
    }
    element.kind = *kind;
    element.material = material == deck.materials.end() ? nullptr : &material->second;
    element.shell = shell;
    for (int k = 0; k < NodeCount(*kind); ++k)
      element.nodes[k] = file.elementNodes[from + FilePositionOfNode(*kind, k)];
    const std::vector<long>& deckNodes = source->second.nodes;
    if (shell) {
      std::vector<Triple3> corners;
      for (long id : deckNodes) {
        const auto at = deck.nodes.find(id);
        whole = whole && at != deck.nodes.end();
        if (whole) corners.push_back(at->second);
      }
      whole =
          whole && corners.size() == (*kind == SolverElement::Wedge15 ? 6u : 3u) && ShellAxes(corners, element.axes);
      for (std::size_t n = 0; whole && n < deckNodes.size(); ++n) {
        shellsAt[deckNodes[n]].push_back(mesh.elements.size());
        std::vector<long>& made = mesh.madeFor[deckNodes[n]];
        for (int k : MadeFor(*kind, static_cast<int>(n))) {
          mesh.deckNode[element.nodes[k]] = deckNodes[n];
          if (made.size() < MadeFor(*kind, static_cast<int>(n)).size()) made.push_back(element.nodes[k]);
        }
      }
      if (!whole) mesh.notWhole = "shell element " + std::to_string(element.id) + " has no axes the checks can make";
    } else {
      whole = deckNodes.size() == static_cast<std::size_t>(NodeCount(*kind));
      for (int k = 0; whole && k < NodeCount(*kind); ++k) whole = element.nodes[k] == deckNodes[k];
    }
    for (int k = 0; whole && k < NodeCount(*kind); ++k) {
      const long id = element.nodes[k];
      if (mesh.positions.count(id)) continue;
      const auto inDeck = deck.nodes.find(id);
      const auto inFile = fileNode.find(id);
      if (!shell) mesh.deckNode[id] = id;
      if (inFile == fileNode.end()) {
        whole = !shell && inDeck != deck.nodes.end();
        if (whole) mesh.positions[id] = inDeck->second, mesh.fromFile[id] = false;
        continue;
      }
      const double* x = &file.coordinates[3 * inFile->second];
      const Triple3 written{x[0], x[1], x[2]};
      // The deck's position, whole; the file's where the solver made the node, or may have moved
      // it (a tied face's nodes onto the face they are tied to, by less than the file's rounding
      // too). That every other node of the file is where the deck puts it is checked apart
      // (CheckNodePositions, solve/HeldValues.h).
      const bool mayHaveMoved = deck.tiedUnknown || deck.tiedNodes.count(id);
      const bool moved = shell || mayHaveMoved || inDeck == deck.nodes.end();
      mesh.positions[id] = moved ? written : inDeck->second;
      mesh.fromFile[id] = moved;
    }
    mesh.elements.push_back(element);
  }
  if (whole && !shellsAt.empty()) PlaceMadeNodes(deck, shellsAt, thickness, mesh);
  if (whole && mesh.elements.empty()) whole = false, mesh.notWhole = "the results file holds no elements";
  if (!whole && mesh.notWhole.empty()) mesh.notWhole = "a node of the results file's elements is in neither file";
  mesh.placed = whole;
  mesh.whole = whole && elastic;
  return mesh;
}

}  // namespace fea_detail
