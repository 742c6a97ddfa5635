// The mesh the solver computed on, as its deck and its results file give it together: the solid
// elements of the deck as they are, and its shells as the wedges the solver expands them into
// (the results file's elements, numbered as the shells, on nodes the solver made on both faces and
// in the middle of each shell node). Each element has its material, and a shell the axes the
// solver prints its stresses in. The checks of a solve weigh the results on it: stresses again
// from the displacements, nodal stresses from the printed ones, body loads node by node.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fea/FerResult.h"
#include "solve/DeckReader.h"
#include "solve/SolverElements.h"

namespace fea_detail {

struct SolvedElement {
  long id = 0;
  SolverElement kind = SolverElement::Tet4;
  std::array<long, kMaxElementNodes> nodes{};  // the results file's nodes, in the solver's order
  const DeckMaterial* material = nullptr;
  bool shell = false;
  // A shell's own axes (1 and 2 in its plane, 3 its normal), in global components: the solver
  // prints a shell's stresses along them.
  std::array<Triple3, 3> axes{};
};

struct SolvedMesh {
  std::vector<SolvedElement> elements;
  // Where each node of the elements lies: the deck's position, or for a node the solver made the
  // results file's (six significant digits), `fromFile`.
  std::unordered_map<long, Triple3> positions;
  std::unordered_map<long, bool> fromFile;
  // The deck's node each node the solver made for a shell stands for; a deck node stands for itself.
  std::unordered_map<long, long> deckNode;
  // The nodes the solver made for each node of a shell: one on each face (on the side of the
  // shell's first face, then its second), then for a corner of a quadratic shell the one in the
  // middle.
  std::unordered_map<long, std::vector<long>> madeFor;
  // Every element of the results file is one of the solver's solids and shells above, made from
  // the deck's element of its number, its nodes placed: `placed`. And every element is of a section
  // whose material is isotropic and elastic: `whole`, what the checks of forces and stresses need.
  bool placed = false;
  bool whole = false;
  std::string notWhole;  // why not, in words: "element 7 is of a type the checks do not compute"
};

// The element of a results file's element type (FerMesh::kTet4, ...); none for another type.
std::optional<SolverElement> SolverElementOfFileType(int type);

// The mesh of `deck` and `file` (the results file's mesh), whole or not.
SolvedMesh ReadSolvedMesh(const SolverDeck& deck, const FerMesh& file);

// The temperature `step` holds a node of the mesh at (that of the deck's node it stands for), or
// with `initial` the node's initial temperature; false when the deck gives none.
bool NodeTemperature(const SolverDeck& deck, const DeckStep& step, const SolvedMesh& mesh, long node, bool initial,
                     double& temperature);

// The temperatures at a point of an element, now and at the start, from those of its nodes; false
// when the deck lacks one.
bool PointTemperatures(const SolverDeck& deck, const DeckStep& step, const SolvedMesh& mesh,
                       const SolvedElement& element, const ElementPoint& point, double& now, double& before);

// An isotropic material's law at a point: its modulus and Poisson's ratio, and the thermal strain
// of a heated step there.
struct IsotropicLaw {
  double modulus = 0.0, poisson = 0.0, thermal = 0.0;

  double Lambda() const { return modulus * poisson / ((1 + poisson) * (1 - 2 * poisson)); }
  double Mu() const { return modulus / (2 * (1 + poisson)); }
};

// The law of `element`'s material at a point, at the temperatures of `step` when the deck gives any
// (its first row's else), and when `heated` the thermal strain from the point's initial
// temperature to the step's (the solver's secant expansion about the material's zero, its tables
// interpolated as it interpolates them). False when a temperature or a value is missing.
bool LawAtPoint(const SolverDeck& deck, const DeckStep& step, const SolvedMesh& mesh, const SolvedElement& element,
                const ElementPoint& point, bool heated, IsotropicLaw& law);

// Half a unit in the last digit the results file keeps of `value` (six significant digits): how
// far the file's figure may lie from the solver's.
double FileRounding(double value);

// How far the results file's figure `written` of a value may lie from the value, `exact`: the file
// keeps six significant digits of the value as single precision holds it (the solver writes it
// through a float, 6e-8 of it), and a figure at the edge of a decade may round either way.
double WrittenRounding(double exact, double written);

// A tensor (XX YY ZZ XY YZ ZX) given along `axes` (in global components), in global axes.
std::array<double, kTensorComponents> TensorFromAxes(const std::array<Triple3, 3>& axes, const double* local);

}  // namespace fea_detail
