#include "solve/SolvedMesh.h"

#include <cmath>
#include <optional>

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

// Whether the results file's position of a node is the deck's, rounded as the file rounds it.
bool SamePosition(const Triple3& deck, const Triple3& written) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(deck[i] - written[i]) > 1.01 * FileRounding(deck[i]) + 1e-300) return false;
  return true;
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

std::optional<SolverElement> SolverElementOfFileType(int type) {
  switch (type) {
    case FerMesh::kTet4: return SolverElement::Tet4;
    case FerMesh::kTet10: return SolverElement::Tet10;
    case FerMesh::kWedge6: return SolverElement::Wedge6;
    case FerMesh::kWedge15: return SolverElement::Wedge15;
    default: return std::nullopt;
  }
}

double FileRounding(double value) {
  if (value == 0.0 || !std::isfinite(value)) return 0.0;
  // The file writes d.ddddd E+xx: the unit of the last digit is 1e-5 of the leading digit's.
  int exponent = static_cast<int>(std::floor(std::log10(std::abs(value))));
  if (std::abs(value) >= 9.999995 * std::pow(10.0, exponent)) ++exponent;
  return 0.5 * std::pow(10.0, exponent - 5);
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
  for (const auto& [set, section] : deck.sections) {
    const auto members = deck.elementSetMembers.find(set);
    if (members == deck.elementSetMembers.end() || deck.membersUnknown.count(set)) continue;
    for (long id : members->second) sectionOf[id] = section.material;
  }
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
      // The deck's position where the file's is its rounding; the file's where the solver moved
      // the node or made it, and where it may have moved it by less than the file's rounding (a
      // tied face's nodes onto the face they are tied to).
      const bool mayHaveMoved = deck.tiedUnknown || deck.tiedNodes.count(id);
      const bool moved = shell || mayHaveMoved || inDeck == deck.nodes.end() || !SamePosition(inDeck->second, written);
      mesh.positions[id] = moved ? written : inDeck->second;
      mesh.fromFile[id] = moved;
    }
    mesh.elements.push_back(element);
  }
  if (whole && mesh.elements.empty()) whole = false, mesh.notWhole = "the results file holds no elements";
  if (!whole && mesh.notWhole.empty()) mesh.notWhole = "a node of the results file's elements is in neither file";
  mesh.placed = whole;
  mesh.whole = whole && elastic;
  return mesh;
}

}  // namespace fea_detail
