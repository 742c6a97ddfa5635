// Valid quadratic elements: the check of an element's Jacobian at its corners, mid-edges and centre,
// the straightening of inverted elements, and every shipped part meshed with curved and with
// straight edges.
#include <gtest/gtest.h>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "amg/CaeList.h"
#include "amg/CaeUnit.h"
#include "fea/AmgMesh.h"
#include "fea/MeshCarry.h"
#include "fea/MeshValidity.h"
#include "fea_fixture.h"
#include "mcadkernel/partfile.h"
#include "quadratic_tet.h"
#include "test_env.h"

namespace {

using Nodes = std::vector<std::array<double, 3>>;

// The solver's quadratic tetrahedron: corners 0-3, then the mid-edge nodes of 01, 12, 20, 03, 13, 23.
using kestrum::test::kQuadraticTetEdges;

// A quadratic tetrahedron on the given corners with straight edges.
Nodes StraightTet(const std::array<std::array<double, 3>, 4>& corners) {
  Nodes nodes(corners.begin(), corners.end());
  for (const auto& edge : kQuadraticTetEdges) {
    std::array<double, 3> mid{};
    for (int axis = 0; axis < 3; ++axis) mid[axis] = (corners[edge[0]][axis] + corners[edge[1]][axis]) / 2;
    nodes.push_back(mid);
  }
  return nodes;
}

const std::array<std::array<double, 3>, 4> kUnitCorners{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

using kestrum::test::QuadraticTetJacobianByDifferences;
using kestrum::test::QuadraticTetValid;

std::array<CaeVector, 10> Corners(const Nodes& nodes) {
  std::array<CaeVector, 10> x;
  for (int k = 0; k < 10; ++k) x[k] = CaeVector(nodes[k][0], nodes[k][1], nodes[k][2]);
  return x;
}

// Hand values: the unit tetrahedron's Jacobian is 1 everywhere, doubled in every direction 8; a
// mid-side node moved along its edge keeps the end's Jacobian positive up to the quarter point.
TEST(MeshValidity, TheJacobianOfHandMadeTetrahedra) {
  const std::array<CaeVector, 10> unit = Corners(StraightTet(kUnitCorners));
  EXPECT_NEAR(AmgQuadraticTetJacobian(unit, {1, 0, 0, 0}), 1.0, 1e-12);
  EXPECT_NEAR(AmgQuadraticTetJacobian(unit, {0.25, 0.25, 0.25, 0.25}), 1.0, 1e-12);
  std::array<CaeVector, 10> doubled;
  for (int k = 0; k < 10; ++k) doubled[k] = unit[k] * 2.0;
  EXPECT_NEAR(AmgQuadraticTetJacobian(doubled, {0, 0.5, 0.5, 0}), 8.0, 1e-12);
  // Node 4 (edge 0-1) at x = 0.8 of the edge: at corner 1 the Jacobian is 1 - 4 (0.8 - 0.5) = -0.2.
  std::array<CaeVector, 10> pushed = unit;
  pushed[4] = CaeVector(0.8, 0, 0);
  EXPECT_NEAR(AmgQuadraticTetJacobian(pushed, {0, 1, 0, 0}), -0.2, 1e-12);
  EXPECT_NEAR(AmgQuadraticTetJacobian(pushed, {0, 1, 0, 0}), QuadraticTetJacobianByDifferences(pushed, 1, 0, 0), 1e-6);
  EXPECT_FALSE(AmgQuadraticTetKeepsSign(pushed, 1.0));
  pushed[4] = CaeVector(0.7, 0, 0);
  EXPECT_TRUE(AmgQuadraticTetKeepsSign(pushed, 1.0));
}

// One element each: valid ones are left as they are, one whose mid-side node went past its edge's
// quarter point gets straight edges, one inverted by its corners cannot be helped and is named.
// The tetrahedra's Jacobians by hand: with one mid-side node moved by d from its edge's middle,
// x = X + d N(X) on the unit tetrahedron, so J = det(I + d grad N') = 1 + grad N . d, linear over
// the element: least at a corner. Node 4 (edge 0-1, N = 4 L0 L1) has grad N = (-4, -4, -4) at
// corner 1; node 5 (edge 1-2, N = 4 L1 L2) has (0, 4, 0) there. Corners 1 and 2 exchanged give -1.
TEST(MeshValidity, InvertedElementsAreStraightenedOrReported) {
  const struct Row {
    const char* name;
    int nodesPerElement;
    int moved;  // node moved, -1 none
    std::array<double, 3> to;
    bool swapCorners;  // corners 1 and 2 exchanged: inside out with straight edges
    int straightened, inverted;
    double leastJacobian;  // tetrahedra: by hand, at corner 1
  } rows[] = {
      {"straight tetrahedron", 10, -1, {}, false, 0, 0, 1.0},
      {"curved within the quarter point", 10, 4, {0.7, -0.1, 0}, false, 0, 0, 1 - 4 * (0.2 - 0.1)},
      {"mid-side node past the quarter point", 10, 4, {0.8, 0, 0}, false, 1, 0, 1 - 4 * 0.3},
      {"mid-side node through the element", 10, 5, {-0.4, -0.4, 0}, false, 1, 0, 1 + 4 * (-0.9)},
      {"corners inside out", 10, -1, {}, true, 0, 1, -1.0},
      {"triangle past the quarter point", 6, 3, {0.8, 0, 0}, false, 1, 0, 0},
      {"triangle curved within it", 6, 3, {0.6, 0.05, 0.1}, false, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::array<std::array<double, 3>, 4> corners = kUnitCorners;
    if (row.swapCorners) std::swap(corners[1], corners[2]);
    Nodes nodes = StraightTet(corners);
    std::vector<int> element{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    if (row.nodesPerElement == 6) {
      nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}};
      element = {0, 1, 2, 3, 4, 5};
    }
    if (row.moved >= 0) nodes[row.moved] = row.to;
    const Nodes before = nodes;
    const AmgValidity result = AmgStraightenInverted(nodes, element, row.nodesPerElement);
    EXPECT_EQ(result.straightened, row.straightened);
    EXPECT_EQ(result.inverted, row.inverted);
    if (row.straightened == 0) {
      EXPECT_EQ(nodes, before) << "a valid element is left as it was";
    }
    if (row.nodesPerElement == 10) {
      EXPECT_NEAR(AmgQuadraticTetJacobian(Corners(before), {0, 1, 0, 0}), row.leastJacobian, 1e-12) << "by hand";
      EXPECT_EQ(row.leastJacobian > 0, row.straightened == 0 && row.inverted == 0) << "a row that contradicts its hand";
    }
    for (int e = 0; row.straightened > 0 && e < (row.nodesPerElement == 10 ? 6 : 3); ++e) {
      const int a = row.nodesPerElement == 10 ? kQuadraticTetEdges[e][0] : e,
                b = row.nodesPerElement == 10 ? kQuadraticTetEdges[e][1] : (e + 1) % 3;
      const int corners = row.nodesPerElement == 10 ? 4 : 3;
      for (int axis = 0; axis < 3; ++axis)
        EXPECT_DOUBLE_EQ(nodes[corners + e][axis], (nodes[a][axis] + nodes[b][axis]) / 2) << "edge " << e;
    }
    for (int axis = 0; row.inverted > 0 && axis < 3; ++axis)
      EXPECT_NEAR(result.invertedAt[axis], 0.25, 1e-12) << "its corners' centre";
  }
}

// Two tetrahedra sharing the face 1-2-3 of the unit one, the second's apex at (1, 1, 1): the mid-side
// node of their shared edge 1-2 pulled across the first (its Jacobian at that mid-edge is
// 0.2^2 - 0.8^2 = -0.6). Straightening moves the node both use; both end valid.
TEST(MeshValidity, AStraightenedNodeIsStraightInEveryElementThatSharesIt) {
  Nodes nodes = StraightTet(kUnitCorners);
  nodes.push_back({1, 1, 1});  // 10
  auto mid = [&](int a, int b) {
    return std::array<double, 3>{(nodes[a][0] + nodes[b][0]) / 2, (nodes[a][1] + nodes[b][1]) / 2,
                                 (nodes[a][2] + nodes[b][2]) / 2};
  };
  nodes.push_back(mid(1, 10));  // 11
  nodes.push_back(mid(3, 10));  // 12
  nodes.push_back(mid(2, 10));  // 13
  // The second element (1, 2, 3, 10): edges 1-2 (5), 2-3 (9), 3-1 (8), 1-10 (11), 2-10 (13), 3-10 (12).
  const std::vector<int> connectivity{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 10, 5, 9, 8, 11, 13, 12};
  nodes[5] = {0.1, 0.1, 0.0};
  const AmgValidity result = AmgStraightenInverted(nodes, connectivity, 10);
  EXPECT_EQ(result.inverted, 0);
  EXPECT_GE(result.straightened, 1);
  EXPECT_EQ(nodes[5], mid(1, 2));
  for (int e = 0; e < 2; ++e) {
    std::array<CaeVector, 10> x;
    for (int k = 0; k < 10; ++k) {
      const auto& p = nodes[connectivity[e * 10 + k]];
      x[k] = CaeVector(p[0], p[1], p[2]);
    }
    EXPECT_TRUE(QuadraticTetValid(x)) << "element " << e;
  }
}

class ShippedPartMeshes : public FeaTest {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    millimetres_.SetUnit(CaeUtLength, CaeMillimeter);
    CaeUnitSystem::SetNativeSystem(&millimetres_);
  }
  void TearDown() override {
    CaeUnitSystem::SetNativeSystem(nullptr);
    FeaTest::TearDown();
  }

  // One body of each shipped shape, by name: the parts that stand alone, and the bracket placed in
  // the plate-and-bracket assembly. The assemblies' other components and the parts that need their
  // globals are those same plates again.
  static std::vector<std::pair<std::string, TopoDS_Shape>> ShippedBodies() {
    std::vector<std::pair<std::string, TopoDS_Shape>> bodies;
    for (const char* name : {"bracket.part", "cantilever_plate.part", "column.part", "plate_with_hole.part"}) {
      auto part = mcadkernel::parsePartFile(kestrum::test::sourcePath(std::string("data/parts/") + name));
      if (part) bodies.emplace_back(name, (*part)->shape());
    }
    const std::unique_ptr<mcadkernel::Assembly> assembly =
        mcadkernel::readAssemblyFile(kestrum::test::sourcePath("data/parts/plate_and_bracket.asm"));
    if (assembly) bodies.emplace_back("plate_and_bracket.asm arm", assembly->placedShape("arm"));
    return bodies;
  }

  // The elements of a mesh whose Jacobian, by differences, is not positive everywhere checked.
  static int InvertedElements(const AmgMesh& mesh) {
    CaeList<CaeElem> elements;
    mesh.Elements(elements);
    int inverted = 0;
    for (CaeElem* e : elements) {
      if (e->NumNodes() != 10) return -1;
      std::array<CaeVector, 10> x;
      for (int k = 0; k < 10; ++k) x[k] = e->Node(k)->Coordinate();
      if (!QuadraticTetValid(x)) ++inverted;
    }
    return inverted;
  }

  // The largest distance of a mid-side node from the middle of its edge's corners.
  static double LargestOffChord(const AmgMesh& mesh) {
    CaeList<CaeElem> elements;
    mesh.Elements(elements);
    double largest = 0.0;
    for (CaeElem* e : elements)
      for (int k = 0; k < 6; ++k) {
        const CaeVector middle =
            (e->Node(kQuadraticTetEdges[k][0])->Coordinate() + e->Node(kQuadraticTetEdges[k][1])->Coordinate()) * 0.5;
        largest = std::max(largest, (e->Node(4 + k)->Coordinate() - middle).Length());
      }
    return largest;
  }

  CaeUnitSystem millimetres_;
};

// Each shipped shape with the Add Mesh sheet's defaults (curved quadratic tetrahedra at the
// suggested size): no element is inside out anywhere checked, and the mesh stays curved onto the
// geometry. The bracket's default mesh from the sheet had three inverted tetrahedra on its 4 mm
// fillet. With the mesher's guards against it taken away (no straightening, no finer size on
// curved faces or on faces too coarse to curve onto), the bracket placed in the assembly still
// meshes with one; the bracket alone, at this size or half of it, and the other parts do not.
TEST_F(ShippedPartMeshes, CurvedMeshesHaveNoInvertedElement) {
  const auto bodies = ShippedBodies();
  ASSERT_EQ(bodies.size(), 5u) << "the shipped parts, and the bracket in the assembly";
  for (const auto& [name, shape] : bodies) {
    SCOPED_TRACE(name);
    AmgMesh mesh;
    mesh.SetShape(shape);
    double suggested = 0, smallest = 0, largest = 0;
    ASSERT_EQ(mesh.EstimateSize(suggested, smallest, largest), 1);
    // As the Add Mesh sheet sets them: the size and its range, no curvature scaling.
    mesh.SetCurvatureScaling(CaeOff);
    mesh.SetDefaultSize(suggested);
    mesh.SetMinSize(smallest);
    mesh.SetMaxSize(largest);
    ASSERT_EQ(mesh.MeshIt(), 1) << mesh.ErrorText().Text();
    EXPECT_EQ(InvertedElements(mesh), 0) << "of " << mesh.NumElements();
    if (name == "bracket.part" || name == "plate_with_hole.part") {
      EXPECT_GT(LargestOffChord(mesh), 0.01) << "mm: the round faces' mid-side nodes lie on them";
    }
  }
}

// "Straight" edges: every mid-side node of the bracket's mesh halfway between its corners, where
// curved ones follow the fillet and the holes.
TEST_F(ShippedPartMeshes, StraightEdgesPutEveryMidSideNodeOnItsChord) {
  const std::unique_ptr<mcadkernel::Part> part =
      mcadkernel::readPartFile(kestrum::test::sourcePath("data/parts/bracket.part"));
  AmgMesh straight;
  straight.SetShape(part->shape());
  straight.SetDefaultSize(8.0);
  straight.SetEdgeShape(CaeEdgeStraight);
  ASSERT_EQ(straight.MeshIt(), 1) << straight.ErrorText().Text();
  EXPECT_LT(LargestOffChord(straight), 1e-9);
  EXPECT_EQ(straight.Straightened(), 0) << "straight-sided elements need no straightening";
  EXPECT_EQ(InvertedElements(straight), 0);
}

// The bracket meshed at 8 mm with its minimum size at 8 mm too, so that its fillet, too coarse to
// curve onto, cannot be meshed finer: elements are straightened on it. Carried onto its own design (a shape
// optimisation that ends where it started), every node stays where it is; the carry used to curve those elements onto
// the fillet again and refuse: "an element would turn inside out".
TEST_F(ShippedPartMeshes, AMeshWithStraightenedElementsCarriesOntoItsOwnDesign) {
  const std::unique_ptr<mcadkernel::Part> part =
      mcadkernel::readPartFile(kestrum::test::sourcePath("data/parts/bracket.part"));
  AmgMesh mesh;
  mesh.SetShape(part->shape());
  mesh.SetCurvatureScaling(CaeOff);
  mesh.SetDefaultSize(8.0);
  mesh.SetMinSize(8.0);
  mesh.SetMaxSize(40.0);
  ASSERT_EQ(mesh.MeshIt(), 1) << mesh.ErrorText().Text();
  ASSERT_GT(mesh.Straightened(), 0) << "the fixture has straightened elements";
  const auto carried = AmgCarryMesh(mesh, part->shape(), part->shape());
  ASSERT_TRUE(carried) << carried.problem().Describe();
  CaeList<CaeNode> nodes;
  mesh.Nodes(nodes);
  std::size_t i = 0;
  double largest = 0.0;
  for (CaeNode* node : nodes) largest = std::max(largest, ((*carried)[i++] - node->Coordinate()).Length());
  EXPECT_LT(largest, 1e-6) << "mm";
}

}  // namespace
