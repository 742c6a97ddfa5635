// The least factor a solid's mesh can give, known before meshing, against the factors the solver
// program weighed (CHOLMOD's analysis, "the factorisation needs N MB" in its log) for meshes gmsh
// made of shipped parts and of a sheet, a cube and a finned block, at the sizes given. The bound
// must stay under every one, from the estimate before meshing and from the mesh's own nodes; the
// estimate of nodes must stay under the nodes made.
#include <gtest/gtest.h>

#include <cmath>

#include "solve/FactorBound.h"
#include "solve/SolverFactor.h"

namespace {

// The least factor of a quadratic solid mesh's nodes, three equations each.
double LeastFactorBytes(double nodes, double thicknessInElements) {
  return SolverLeastFactorBytes(nodes, SOLVER_SOLID_NODE_EQUATIONS, thicknessInElements);
}

struct Measured {
  const char* body;
  double volume, area;  // mm^3, mm^2, by hand from the part's dimensions
  double size;          // element size, mm
  double nodes;         // of the quadratic mesh made
  double factorMB;      // the solver program's figure for its factorisation
};

// A regular tetrahedron's volume at an element size: the engine's estimate of elements divides by it.
double Tetrahedron(double size) { return size * size * size / (6.0 * std::sqrt(2.0)); }

constexpr double kPlateVolume = 200 * 100 * 10 - M_PI * 15 * 15 * 10, kPlateArea = 45528;
constexpr double kColumnVolume = 20 * 20 * 1000, kColumnArea = 4 * 20 * 1000 + 2 * 20 * 20;
constexpr double kBracketVolume = 41246, kBracketArea = 13448;
constexpr double kCantileverVolume = 200 * 40 * 16, kCantileverArea = 2 * (200 * 40 + 200 * 16 + 40 * 16);
constexpr double kSheetVolume = 300 * 300 * 2, kSheetArea = 2 * 300 * 300 + 4 * 300 * 2;
constexpr double kCubeVolume = 60 * 60 * 60, kCubeArea = 6 * 60 * 60;
// A 60 x 60 x 5 base with six fins 1.5 mm thick and 25 mm tall along it.
constexpr double kFinsVolume = 60 * 60 * 5 + 6 * 60 * 1.5 * 25, kFinsArea = 26850;

TEST(FactorBound, StaysUnderEveryFactorMeasured) {
  const Measured rows[] = {
      {"plate", kPlateVolume, kPlateArea, 6, 10572, 102.1},
      {"plate", kPlateVolume, kPlateArea, 4, 27027, 330.6},
      {"plate", kPlateVolume, kPlateArea, 2.5, 97015, 1864.1},
      {"plate", kPlateVolume, kPlateArea, 1.8, 249726, 6981.0},
      {"column", kColumnVolume, kColumnArea, 4, 55035, 670.1},
      {"column", kColumnVolume, kColumnArea, 2, 364463, 8820.6},
      {"column", kColumnVolume, kColumnArea, 1.6, 678634, 20685.3},
      {"bracket", kBracketVolume, kBracketArea, 3, 16049, 158.9},
      {"bracket", kBracketVolume, kBracketArea, 1.2, 176333, 4584.2},
      {"cantilever", kCantileverVolume, kCantileverArea, 4, 17665, 248.3},
      {"cantilever", kCantileverVolume, kCantileverArea, 1.6, 216030, 7764.0},
      {"sheet", kSheetVolume, kSheetArea, 2, 327375, 4484.0},
      {"sheet", kSheetVolume, kSheetArea, 1.5, 564529, 8279.2},
      {"cube", kCubeVolume, kCubeArea, 3, 54735, 1843.3},
      {"cube", kCubeVolume, kCubeArea, 2, 176288, 9619.8},
      {"fins", kFinsVolume, kFinsArea, 1, 266327, 5748.5},
      {"fins", kFinsVolume, kFinsArea, 0.7, 754105, 23481.2},
  };
  for (const Measured& r : rows) {
    const double factor = r.factorMB * 1024 * 1024;
    const double thickness = 2 * r.volume / r.area / r.size;
    const double estimated = fea_detail::FewestQuadraticNodes(r.volume / Tetrahedron(r.size));
    EXPECT_LE(estimated, r.nodes) << r.body << " at " << r.size;
    EXPECT_LE(LeastFactorBytes(estimated, thickness), factor) << r.body << " at " << r.size;
    const double fromNodes = LeastFactorBytes(r.nodes, thickness);
    EXPECT_LE(fromNodes, factor) << r.body << " at " << r.size;
    // A bound worth having: within a factor of four of the factor, from the mesh's nodes.
    EXPECT_GE(fromNodes, factor / 4) << r.body << " at " << r.size;
  }
}

// A heat system has one equation a node, whose factor holds about a ninth of the values of a
// solid's three: the least factor of a vertex of one equation, counted a ninth of three's, stays
// under the heat factors the solver program weighed for boxes meshed by the study tool (copper held
// at 373.15 K at one end, a film at the other; its own equations, the nodes less those held).
TEST(FactorBound, AVertexOfOneEquationStaysUnderHeatFactors) {
  struct Heat {
    const char* body;
    double equations;
    double factorMB;
  };
  const Heat rows[] = {
      {"box 200 x 100 x 100 mm at 6 mm", 65711, 283.5},
      {"sheet 300 x 300 x 4 mm at 3 mm", 145410, 227.2},
  };
  for (const Heat& r : rows) {
    EXPECT_LE(SolverLeastFactorBytes(r.equations, 1, 1), r.factorMB * 1024 * 1024) << r.body;
  }
}

// No factor of n nodes' equations is larger than the dense one of their 3n unknowns, n (3n + 1) / 2
// values of 8 bytes, so no least factor is either. One quadratic tetrahedron is dense by hand: its
// 10 nodes share the element, and its 30 unknowns factor into 465 values, 3720 bytes.
TEST(FactorBound, StaysUnderTheDenseFactorOfItsNodes) {
  const auto dense = [](double nodes) { return 3 * nodes * (3 * nodes + 1) / 2 * sizeof(double); };
  ASSERT_EQ(dense(10), 3720);
  for (const double nodes : {2.0, 3.0, 4.0, 10.0, 14.0, 40.0, 1000.0}) {
    EXPECT_LE(LeastFactorBytes(nodes, 1), dense(nodes)) << nodes << " nodes";
    EXPECT_LE(LeastFactorBytes(nodes, 3), dense(nodes)) << nodes << " nodes, 3 elements thick";
  }
  // Far from dense, a mesh worth weighing keeps its own figure.
  EXPECT_LT(LeastFactorBytes(10000, 1), dense(10000) / 100);
  EXPECT_GT(LeastFactorBytes(10000, 1), LeastFactorBytes(5000, 1));
}

TEST(FactorBound, NothingToWeighGivesNothing) {
  EXPECT_EQ(fea_detail::FewestQuadraticNodes(0), 0);
  EXPECT_EQ(fea_detail::FewestQuadraticNodes(-5), 0);
  EXPECT_EQ(fea_detail::FewestQuadraticNodes(std::nan("")), 0);
  EXPECT_EQ(LeastFactorBytes(0, 3), 0);
  EXPECT_EQ(LeastFactorBytes(1, 3), 0);
  EXPECT_EQ(LeastFactorBytes(std::nan(""), 3), 0);
  // A body thinner than an element is still one element thick.
  EXPECT_EQ(LeastFactorBytes(1024, 0.2), LeastFactorBytes(1024, 1));
  EXPECT_EQ(LeastFactorBytes(1024, std::nan("")), LeastFactorBytes(1024, 1));
}

}  // namespace
