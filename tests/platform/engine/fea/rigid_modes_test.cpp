// The rigid motions that a set of holds leaves a body free to make, against hand answers: a block
// 4 x 2 x 1 (nodes on a unit grid, x 0..4, y -1..1, z 0..1) with a pin hole of radius 0.25 about
// the vertical axis through (3, 0). And the distance from a face's nodes to another face's
// triangles, which says whether a mating relation ties anything.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "solve/FaceGap.h"
#include "solve/RigidModes.h"

namespace {

using fea_detail::DescribeFreedom;
using fea_detail::FaceTriangle;
using fea_detail::FreeRigidMotions;
using fea_detail::HeldDirection;
using fea_detail::RigidFreedom;
using fea_detail::Triple3;

constexpr double kPinRadius = 0.25;
const Triple3 kPinAxisPoint{3, 0, 0};

std::vector<Triple3> GridNodes() {
  std::vector<Triple3> nodes;
  for (int x = 0; x <= 4; ++x)
    for (int y = -1; y <= 1; ++y)
      for (int z = 0; z <= 1; ++z) nodes.push_back({double(x), double(y), double(z)});
  return nodes;
}

// Eight nodes around the hole at its top and bottom.
std::vector<Triple3> PinNodes() {
  std::vector<Triple3> nodes;
  for (int k = 0; k < 8; ++k)
    for (int z = 0; z <= 1; ++z) {
      const double angle = k * M_PI / 4;
      nodes.push_back({kPinAxisPoint[0] + kPinRadius * std::cos(angle), kPinRadius * std::sin(angle), double(z)});
    }
  return nodes;
}

std::vector<Triple3> BlockNodes() {
  std::vector<Triple3> nodes = GridNodes(), pin = PinNodes();
  nodes.insert(nodes.end(), pin.begin(), pin.end());
  return nodes;
}

// Each grid node where `on` holds, held along each of `directions`.
std::vector<HeldDirection> Hold(const std::function<bool(const Triple3&)>& on, const std::vector<Triple3>& directions) {
  std::vector<HeldDirection> held;
  for (const Triple3& node : GridNodes())
    if (on(node))
      for (const Triple3& d : directions) held.push_back({node, d});
  return held;
}

std::vector<HeldDirection> Joined(std::vector<std::vector<HeldDirection>> sets) {
  std::vector<HeldDirection> all;
  for (const auto& set : sets) all.insert(all.end(), set.begin(), set.end());
  return all;
}

const Triple3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

std::vector<HeldDirection> Clamped() {
  return Hold([](const Triple3& p) { return p[0] == 0; }, {kX, kY, kZ});
}
std::vector<HeldDirection> LeftRoller() {
  return Hold([](const Triple3& p) { return p[0] == 0; }, {kX});
}
std::vector<HeldDirection> RightRoller() {
  return Hold([](const Triple3& p) { return p[0] == 4; }, {kX});
}
std::vector<HeldDirection> BottomRoller() {
  return Hold([](const Triple3& p) { return p[2] == 0; }, {kZ});
}
std::vector<HeldDirection> FrontRoller() {
  return Hold([](const Triple3& p) { return p[1] == -1; }, {kY});
}

// The pin: each hole node held along its radius and along the axis, free to turn about it.
std::vector<HeldDirection> Pin() {
  std::vector<HeldDirection> held;
  for (const Triple3& node : PinNodes()) {
    const Triple3 radial{(node[0] - kPinAxisPoint[0]) / kPinRadius, node[1] / kPinRadius, 0};
    held.push_back({node, radial});
    held.push_back({node, kZ});
  }
  return held;
}

// Points written as the deck writer writes them, short.
std::string Point(const Triple3& p) {
  char text[64];
  const auto rounded = [](double v) { return std::abs(v) < 1e-9 ? 0.0 : v; };
  std::snprintf(text, sizeof text, "(%g, %g, %g)", rounded(p[0]), rounded(p[1]), rounded(p[2]));
  return text;
}

struct FreedomCase {
  const char* name;
  std::function<std::vector<HeldDirection>()> holds;
  const char* expected;  // in words; empty: held against every rigid motion
};

// Hand answers: a node held along d forbids the motions that move it along d; a roller on a face
// of normal n leaves the moves across n and the turn about n, and so on.
const FreedomCase kFreedomCases[] = {
    {"nothing_held", [] { return std::vector<HeldDirection>{}; },
     "free to move along X, Y and Z and to turn about X, Y and Z"},
    {"clamped_face", Clamped, ""},
    {"roller_on_one_face", LeftRoller, "free to move along Y and Z and to turn about X"},
    {"rollers_on_opposite_faces",
     [] {
       return Joined({LeftRoller(), RightRoller()});
     },
     "free to move along Y and Z and to turn about X"},
    {"rollers_on_three_faces_that_meet",
     [] {
       return Joined({LeftRoller(), BottomRoller(), FrontRoller()});
     },
     ""},
    {"rollers_on_two_faces_that_meet",
     [] {
       return Joined({LeftRoller(), BottomRoller()});
     },
     "free to move along Y"},
    {"pin_alone", Pin, "free to turn about Z through (3, 0, 0.5)"},
    {"pin_and_a_roller_off_its_axis",
     [] {
       return Joined({Pin(), LeftRoller()});
     },
     ""},
    // A hinge: the line x = 0, z = 0 held in every direction.
    {"hinge_line",
     [] {
       return Hold([](const Triple3& p) { return p[0] == 0 && p[2] == 0; }, {kX, kY, kZ});
     },
     "free to turn about Y through (0, 0, 0)"},
    // One corner held in every direction: a ball joint.
    {"one_corner",
     [] {
       return Hold([](const Triple3& p) { return p == Triple3{4, 1, 1}; }, {kX, kY, kZ});
     },
     "free to turn about X, Y and Z through (4, 1, 1)"},
    // Three holds along Z at three corners of the bottom, two along X at two of them, one along
    // Y: held, by no more than six holds.
    {"three_two_one",
     [] {
       const auto twoEnds = [](const Triple3& p) { return p[0] == 0 && p[1] != 0 && p[2] == 0; };
       return Joined({Hold(twoEnds, {kZ}),
                      Hold(
                          [](const Triple3& p) {
                            return p == Triple3{4, -1, 0};
                          },
                          {kZ}),
                      Hold(twoEnds, {kX}),
                      Hold(
                          [](const Triple3& p) {
                            return p == Triple3{0, -1, 0};
                          },
                          {kY})});
     },
     ""},
    // Shell nodes: the hinge line also held against turning about itself at one node.
    {"hinge_held_against_turning",
     [] {
       std::vector<HeldDirection> held = Hold([](const Triple3& p) { return p[0] == 0 && p[2] == 0; }, {kX, kY, kZ});
       held.push_back({{0, 0, 0}, kY, true});
       return held;
     },
     ""},
    // Shell nodes held against turning alone leave every move free.
    {"turns_alone",
     [] {
       return std::vector<HeldDirection>{{{0, 0, 0}, kX, true}, {{0, 0, 0}, kY, true}, {{0, 0, 0}, kZ, true}};
     },
     "free to move along X, Y and Z"},
};

class FreeMotions : public testing::TestWithParam<FreedomCase> {};

TEST_P(FreeMotions, AreTheOnesNoHoldForbids) {
  const RigidFreedom freedom = FreeRigidMotions(BlockNodes(), GetParam().holds());
  EXPECT_EQ(DescribeFreedom(freedom, Point), GetParam().expected);
  EXPECT_EQ(freedom.Held(), std::string(GetParam().expected).empty());
}

INSTANTIATE_TEST_SUITE_P(Holds, FreeMotions, testing::ValuesIn(kFreedomCases),
                         [](const testing::TestParamInfo<FreedomCase>& info) { return std::string(info.param.name); });

double Dot(const Triple3& a, const Triple3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A roller on a face off the global axes (the plane x + y = 3, normal (1, 1, 0) / sqrt 2): free
// along Z and along the face, (1, -1, 0) / sqrt 2, and to turn about the normal.
TEST(FreeMotionsOffTheAxes, AreNamedByTheirDirections) {
  const double r = 1 / std::sqrt(2.0);
  const std::vector<HeldDirection> held = Hold([](const Triple3& p) { return p[0] + p[1] == 3; }, {Triple3{r, r, 0}});
  ASSERT_EQ(held.size(), 6u);
  const RigidFreedom freedom = FreeRigidMotions(BlockNodes(), held);
  ASSERT_EQ(freedom.moves.size(), 2u);
  EXPECT_NEAR(std::abs(Dot(freedom.moves[0], kZ)), 1, 1e-9);
  EXPECT_NEAR(std::abs(Dot(freedom.moves[1], {r, -r, 0})), 1, 1e-9);
  ASSERT_EQ(freedom.turns.size(), 1u);
  EXPECT_NEAR(std::abs(Dot(freedom.turns[0].axis, {r, r, 0})), 1, 1e-9);
  EXPECT_TRUE(freedom.turns[0].atCentre);
  EXPECT_EQ(DescribeFreedom(freedom, Point),
            "free to move along Z and (0.707, -0.707, 0) and to turn about (0.707, 0.707, 0)");
}

// Two opposite corners of the bottom held: free to turn about the line through them,
// (2, 1, 0) / sqrt 5, which passes under the centre of the block's box (2, 0, 0.5), its point
// named the one nearest that centre, (2, 0, 0).
TEST(FreeMotionsOffTheAxes, AnAxisThroughTwoHeldCornersIsTheLineBetweenThem) {
  const Triple3 from{0, -1, 0}, to{4, 1, 0};
  const std::vector<HeldDirection> held = Hold([&](const Triple3& p) { return p == from || p == to; }, {kX, kY, kZ});
  const std::vector<Triple3> nodes = BlockNodes();
  const RigidFreedom freedom = FreeRigidMotions(nodes, held);
  EXPECT_TRUE(freedom.moves.empty());
  ASSERT_EQ(freedom.turns.size(), 1u);
  const double length = std::sqrt(5.0);
  const Triple3 along{2 / length, 1 / length, 0};
  EXPECT_NEAR(Dot(freedom.turns[0].axis, along), 1, 1e-9);
  const Triple3 p = freedom.turns[0].through;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], (Triple3{2, 0, 0}[i]), 1e-9) << i;
  EXPECT_FALSE(freedom.turns[0].atCentre);
  EXPECT_EQ(DescribeFreedom(freedom, Point), "free to turn about (0.894, 0.447, 0) through (2, 0, 0)");
}

// A roller's directions as a mesh gives them, off by round-off: still free; and two nodes' three
// holds among the roller's hundred: held.
TEST(FreeMotionsNumerically, RoundOffFreesAndOneHoldAmongManyHolds) {
  std::vector<Triple3> nodes;
  std::vector<HeldDirection> held;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      for (int k = 0; k < 10; ++k) {
        nodes.push_back({i * 0.1, j * 0.1, k * 0.1});
        if (i == 0) held.push_back({nodes.back(), {1, 1e-15 * j, -1e-15 * k}});
      }
  EXPECT_EQ(DescribeFreedom(FreeRigidMotions(nodes, held), Point), "free to move along Y and Z and to turn about X");
  held.push_back({{0.9, 0.9, 0.9}, kY});
  held.push_back({{0.9, 0.9, 0.9}, kZ});
  held.push_back({{0.9, 0.0, 0.9}, kZ});
  EXPECT_TRUE(FreeRigidMotions(nodes, held).Held()) << DescribeFreedom(FreeRigidMotions(nodes, held), Point);
}

// Distances by hand: above the inside, beyond an edge, beyond a corner.
TEST(FaceGap, DistanceToATriangleByRegion) {
  const FaceTriangle t{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  struct {
    Triple3 p;
    double distance;
  } const cases[] = {
      {{0.5, 0.5, 1}, 1.0},           // above the inside
      {{1, -3, 4}, 5.0},              // beyond edge a-b: (0, -3, 4)
      {{-3, 1, 0}, 3.0},              // beyond edge a-c
      {{2, 2, 0}, std::sqrt(2.0)},    // beyond edge b-c, to (1, 1, 0)
      {{-1, -1, 0}, std::sqrt(2.0)},  // beyond corner a
      {{5, -4, 0}, 5.0},              // beyond corner b: (3, -4, 0)
      {{0, 3, 0}, 1.0},               // beyond corner c
  };
  for (const auto& c : cases) EXPECT_NEAR(fea_detail::DistanceToTriangle(c.p, t), c.distance, 1e-12) << Point(c.p);
}

// A face of two triangles (the unit square at z = 0) and nodes 1 above it: 1 apart; a node that
// touches is within any tolerance; a curved face's slack is taken off.
TEST(FaceGap, NearestDistanceBetweenFaces) {
  const std::vector<FaceTriangle> square = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  const std::vector<Triple3> above = {{0.2, 0.3, 1}, {0.7, 0.9, 1}, {3, 0.5, 1}};
  EXPECT_NEAR(fea_detail::NearestDistance(above, square, 1e-5), 1.0, 1e-12);
  std::vector<Triple3> touching = above;
  touching.push_back({0.5, 0.5, 1e-7});
  EXPECT_LE(fea_detail::NearestDistance(touching, square, 1e-5), 1e-5);
  std::vector<FaceTriangle> curved = square;
  for (FaceTriangle& t : curved) t.slack = 0.25;
  EXPECT_NEAR(fea_detail::NearestDistance(above, curved, 1e-5), 0.75, 1e-12);
  EXPECT_GT(fea_detail::NearestDistance({}, square, 1e-5), 1e300);
}

}  // namespace
