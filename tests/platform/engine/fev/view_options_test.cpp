// What the results sheet asks of the results view, checked against values the data give by
// construction: the stored ranges and the number of bands, colour by value, components in a local
// or cylindrical frame, element and error values, the material factor of safety, deformation by
// one component with a coloured outline, symbols at nodes, centroids and faces, and the minimum
// and maximum a result reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "amg/CaeEngine.h"
#include "amg/CaeTransform.h"
#include "cube_fixture.h"
#include "fev/FerRender.h"

namespace {

using kestrum::raster::Point;
using kestrum::raster::Rgb;

using fevtest::At;
using fevtest::Colour;
using fevtest::kHeight;
using fevtest::kWidth;
using fevtest::Pixel;

// Stress: von Mises 100 x, sigma_xx = 10 y, sigma_yy = 20 x (the rest 0). Displacement
// u = (x, y, 0) (radial about the z axis) plus `lift` along z.
std::unique_ptr<FerResultSet> RadialCube(double lift = 0.0) {
  return fevtest::Cube([lift](const double c[3], double stress[10], std::array<double, 4>& displacement) {
    const double x = c[0], y = c[1];
    stress[0] = 100.0 * x;
    stress[4] = 10.0 * y;
    stress[5] = 20.0 * x;
    displacement = {x, y, lift, std::sqrt(x * x + y * y + lift * lift)};
  });
}

class ViewOptionsTest : public testing::Test {
 protected:
  void SetUp() override { CaeEngine::ResetState(); }
  void TearDown() override { CaeEngine::ResetState(); }
};

// Von Mises is 100 x: the band of a point on the top face follows from x and the range.
TEST_F(ViewOptionsTest, EachRangeTypeBandsItsOwnRange) {
  const std::unique_ptr<FerResultSet> set = RadialCube();
  struct Case {
    const char* name;
    int rangeType;
    double minimum, maximum, increment;
    int intervals;
    double low, high;  // the range drawn
  };
  const Case cases[] = {
      {"full range", 1, 20, 60, 5, 8, 0, 100},
      {"minimum and maximum", 2, 20, 60, 5, 8, 20, 60},
      {"maximum and increment", 3, 0, 80, 5, 8, 40, 80},
      {"minimum and increment", 4, 10, 0, 5, 8, 10, 50},
      {"an empty stored range is the full range", 2, 50, 50, 0, 8, 0, 100},
  };
  for (const Case& c : cases) {
    FerDispSettings settings = Colour(FerQtyStress, 1, c.intervals);
    FerColorSetting color = settings.GetColorSettings();
    color.SetRangeType(c.rangeType);
    color.SetRange(c.minimum, c.maximum, c.increment);
    color.SetColorStyle(1);
    settings.SetColorSettings(color);
    const FerPicture picture = FerRenderView(settings, set.get(), "", kWidth, kHeight);
    // The legend's minimum and maximum are the data's (von Mises 0 to 100); its band edges span
    // the range drawn.
    EXPECT_DOUBLE_EQ(picture.legend.minimum, 0.0) << c.name;
    EXPECT_DOUBLE_EQ(picture.legend.maximum, 100.0) << c.name;
    ASSERT_EQ(picture.legend.edges.size(), static_cast<std::size_t>(c.intervals) + 1) << c.name;
    EXPECT_DOUBLE_EQ(picture.legend.edges.front(), c.low) << c.name;
    EXPECT_DOUBLE_EQ(picture.legend.edges.back(), c.high) << c.name;
    const std::vector<Rgb> bands = FerBandColors(1, c.intervals);
    for (double x : {0.05, 0.3, 0.45, 0.55, 0.7, 0.95}) {
      const double value = 100.0 * x;
      const double t = (value - c.low) / (c.high - c.low) * c.intervals;
      const int band = std::clamp(static_cast<int>(std::floor(t)), 0, c.intervals - 1);
      if (std::fabs(t - std::round(t)) < 0.05) continue;  // too near an edge for a pixel to tell
      EXPECT_EQ(At(picture, Pixel(picture, x, 0.5, 1.0)), bands[band]) << c.name << " x " << x;
    }
  }
  // White to blue: the lowest band is white, the highest blue.
  const std::vector<Rgb> whiteBlue = FerBandColors(1, 8);
  EXPECT_EQ(whiteBlue.front(), (Rgb{255, 255, 255}));
  EXPECT_EQ(whiteBlue.back(), (Rgb{0, 0, 255}));
}

TEST_F(ViewOptionsTest, BandsRunFromTwoToOneHundredFiftyAndColourByValueIsARamp) {
  const std::unique_ptr<FerResultSet> set = RadialCube();
  for (auto [asked, drawn] : {std::pair{1, 2}, {2, 2}, {150, 150}, {400, 150}}) {
    const FerPicture picture = FerRenderView(Colour(FerQtyStress, 1, asked), set.get(), "", kWidth, kHeight);
    EXPECT_EQ(picture.legend.edges.size(), static_cast<std::size_t>(drawn) + 1) << asked;
  }
  FerDispSettings settings = Colour(FerQtyStress, 1);
  FerColorSetting color = settings.GetColorSettings();
  color.SetMethod(4);
  settings.SetColorSettings(color);
  const FerPicture picture = FerRenderView(settings, set.get(), "", kWidth, kHeight);
  EXPECT_TRUE(picture.legend.byValue);
  EXPECT_FALSE(picture.legend.banded);
  // Two points a tenth apart in x differ in colour: no band holds them both.
  EXPECT_NE(At(picture, Pixel(picture, 0.42, 0.5, 1.0)), At(picture, Pixel(picture, 0.52, 0.5, 1.0)));
  // The middle of the range has the middle of the ramp (within the pixel's width).
  const std::vector<Rgb> ramp = FerBandColors(0, 256);
  const Rgb middle = At(picture, Pixel(picture, 0.5, 0.5, 1.0));
  EXPECT_TRUE(std::find(ramp.begin() + 124, ramp.begin() + 132, middle) != ramp.begin() + 132);
}

// A frame turned 90 degrees about z: its x axis is the global y axis, so local x components are
// global y ones (u_x' = u_y, sigma_x'x' = sigma_yy); the triad is drawn.
TEST_F(ViewOptionsTest, ComponentsInALocalFrameAreTheGlobalOnesTurned) {
  const std::unique_ptr<FerResultSet> set = RadialCube();
  const CaeTransform turned(CaeVector(0, 1, 0), CaeVector(-1, 0, 0), CaeVector(0, 0, 1), CaeVector(0, 0, 0));
  struct Case {
    int quantity, localBit, globalBit;
  };
  for (const Case& c : {Case{FerQtyDisplacement, 1, 2}, Case{FerQtyStress, 1 << 4, 1 << 5}}) {
    FerDispSettings local = Colour(c.quantity, c.localBit);
    FerColorSetting color = local.GetColorSettings();
    color.SetCS(turned, 0);
    local.SetColorSettings(color);
    const FerPicture inFrame = FerRenderView(local, set.get(), "", kWidth, kHeight);
    const FerPicture global = FerRenderView(Colour(c.quantity, c.globalBit), set.get(), "", kWidth, kHeight);
    EXPECT_DOUBLE_EQ(inFrame.legend.minimum, global.legend.minimum) << c.quantity;
    EXPECT_DOUBLE_EQ(inFrame.legend.maximum, global.legend.maximum) << c.quantity;
    EXPECT_GT(inFrame.legend.maximum, inFrame.legend.minimum) << c.quantity;
    EXPECT_TRUE(inFrame.frameShown);
    EXPECT_FALSE(global.frameShown);
  }
}

// u = (x, y, 0) points away from the z axis: its radial component is the distance r, the
// tangential one 0.
TEST_F(ViewOptionsTest, CylindricalComponentsAreRadialAndTangential) {
  const std::unique_ptr<FerResultSet> set = RadialCube();
  for (auto [bit, low, high, name] : {std::tuple{1, 0.0, std::sqrt(2.0), "R"}, {2, 0.0, 0.0, "T"}}) {
    FerDispSettings settings = Colour(FerQtyDisplacement, bit);
    FerColorSetting color = settings.GetColorSettings();
    color.SetCS(CaeTransform(), 1);
    settings.SetColorSettings(color);
    const FerPicture picture = FerRenderView(settings, set.get(), "", kWidth, kHeight);
    EXPECT_EQ(picture.legend.component, name);
    EXPECT_NEAR(picture.legend.minimum, low, 1e-12) << name;
    EXPECT_NEAR(picture.legend.maximum, high, 1e-12) << name;
  }
}

// Unaveraged: each element is one colour, its own value; error values: the largest difference
// between a corner's averaged value and the element's.
TEST_F(ViewOptionsTest, ElementAndErrorValuesComeFromTheElementsOwnValue) {
  std::unique_ptr<FerResultSet> set = RadialCube();
  std::vector<double> element(10, 0.0);
  element[0] = 30.0;
  set->FindResult(FerQtyStress)->SetElementData(0, {1}, element);
  FerDispSettings settings = Colour(FerQtyStress, 1);
  const FerPicture averaged = FerRenderView(
      [&] {
        FerDispSettings s = settings;
        FerColorSetting c = s.GetColorSettings();
        c.Average(1);
        s.SetColorSettings(c);
        return s;
      }(),
      set.get(), "", kWidth, kHeight);
  EXPECT_DOUBLE_EQ(averaged.legend.maximum, 100.0);
  const FerPicture perElement = FerRenderView(settings, set.get(), "", kWidth, kHeight);
  EXPECT_DOUBLE_EQ(perElement.legend.minimum, 30.0);
  EXPECT_DOUBLE_EQ(perElement.legend.maximum, 30.0);
  EXPECT_EQ(At(perElement, Pixel(perElement, 0.1, 0.5, 1.0)), At(perElement, Pixel(perElement, 0.9, 0.5, 1.0)));
  FerColorSetting error = settings.GetColorSettings();
  error.Error(1);
  settings.SetColorSettings(error);
  const FerPicture errors = FerRenderView(settings, set.get(), "", kWidth, kHeight);
  EXPECT_DOUBLE_EQ(errors.legend.maximum, 70.0) << "corner 100 against the element's 30";
  EXPECT_EQ(errors.legend.component, "Von Mises error");
}

// The material factor of safety takes each body's own allowable at that body's nodes, whatever
// value the setting holds (400). Von Mises is 100 x: the nodes at x = 1 (ids 2, 3 at z = 0 and 6,
// 7 at z = 1) carry 100, those at x = 0 none (the safest drawn).
TEST_F(ViewOptionsTest, TheMaterialFactorOfSafetyTakesEachBodysOwnAllowable) {
  const std::unique_ptr<FerResultSet> set = RadialCube();
  const std::unordered_map<long, double> splitByZ = {{1, 1000}, {2, 1000}, {3, 1000}, {4, 1000},
                                                     {5, 50},   {6, 50},   {7, 50},   {8, 50}};
  struct Case {
    const char* name;
    FerAllowables bodies;
    double minimum, maximum;
    const char* against;
  };
  const Case cases[] = {
      {"one body owns every node", {{}, {}, 250.0, {{"Steel", 250.0}}}, 2.5, 2.5, "yield stress of Steel"},
      {"the lower body 1000, the upper 50",
       {splitByZ, {}, 0.0, {{"Strong", 1000.0}, {"Weak", 50.0}}},
       0.5,
       10.0,
       "against each body's yield stress: Strong 1000 "},
      {"nodes of no body have no factor",
       {{{1, 1000}, {2, 1000}, {3, 1000}, {4, 1000}}, {}, 0.0, {{"Strong", 1000.0}}},
       10.0,
       10.0,
       "yield stress of Strong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FerDispSettings settings = Colour(FerQtyStress, 1);
    FerColorSetting color = settings.GetColorSettings();
    color.UseFactorOfSafety(FerSafetyMaterialYield);
    color.SetFactorOfSafetyValue(400.0);
    settings.SetColorSettings(color);
    const FerPicture picture = FerRenderView(settings, set.get(), "", kWidth, kHeight, 1.0, c.bodies);
    EXPECT_EQ(picture.legend.quantity, "Factor of Safety");
    EXPECT_DOUBLE_EQ(picture.legend.minimum, c.minimum);
    EXPECT_DOUBLE_EQ(picture.legend.maximum, c.maximum);
    EXPECT_NE(picture.legend.against.find(c.against), std::string::npos) << picture.legend.against;
  }
}

// Factors of safety are banded from 0 to 2 with 1 on a band edge: every band below 1 is warm (red
// at the bottom to orange, never the yellow or green of a mere warning), every band above 1 cool
// (green to blue), whatever the data's range; a factor beyond 2 takes the top band, whose label
// says "2 and above". The cube is one element whose only stressed corners carry von Mises 100, so
// its factor is allowable / 100 throughout.
TEST_F(ViewOptionsTest, EveryBandBelowAFactorOfSafetyOfOneIsWarmAndTheTopBandIsOpen) {
  const std::unique_ptr<FerResultSet> set = RadialCube();
  struct Case {
    double allowable;
    int intervals;
    Rgb colour;  // empty: any warm colour below 1, any cool one above
  };
  const Case cases[] = {
      {10.0, 10, {255, 0, 0}},   // 0.1: yields, red
      {42.0, 10, {}},            // 0.42: the band 0.4 to 0.6 was yellow
      {90.0, 10, {}},            // 0.9: the band 0.8 to 1 was green
      {90.0, 5, {}},             // five bands asked for: six, 1 on an edge
      {150.0, 10, {}},           // 1.5: safe, a cool band above 1
      {500.0, 10, {0, 0, 255}},  // 5: more than twice as safe, blue, in the open top band
  };
  auto warm = [](Rgb c) { return c.r == 255 && c.b == 0 && c.g <= 160; };
  for (const Case& c : cases) {
    FerDispSettings settings = Colour(FerQtyStress, 1, c.intervals);
    FerColorSetting color = settings.GetColorSettings();
    color.UseFactorOfSafety(1);
    color.SetFactorOfSafetyValue(c.allowable);
    settings.SetColorSettings(color);
    const FerPicture picture = FerRenderView(settings, set.get(), "", kWidth, kHeight);
    const FerLegend& legend = picture.legend;
    ASSERT_GE(legend.edges.size(), 3u);
    const int count = static_cast<int>(legend.edges.size()) - 1;
    EXPECT_EQ(count % 2, 0) << "1 is a band edge";
    EXPECT_DOUBLE_EQ(legend.edges.front(), 0.0);
    EXPECT_DOUBLE_EQ(legend.edges.back(), 2.0);
    EXPECT_DOUBLE_EQ(legend.edges[static_cast<std::size_t>(count / 2)], 1.0);
    const double factor = c.allowable / 100.0;
    EXPECT_DOUBLE_EQ(legend.minimum, factor) << "the legend names the data's factor";
    const std::vector<Rgb> colours = FerLegendColors(legend, 0, count);
    for (int b = 0; b < count; ++b) {
      const Rgb band = colours[static_cast<std::size_t>(b)];
      if (b < count / 2) {
        EXPECT_TRUE(warm(band)) << "band " << b << " below 1: " << int(band.r) << "," << int(band.g) << ","
                                << int(band.b);
      } else {
        EXPECT_EQ(band.r, 0) << "band " << b << " above 1 has no warm colour";
      }
      if (b > 0) {
        EXPECT_NE(band, colours[static_cast<std::size_t>(b - 1)]) << "bands " << b - 1 << " and " << b;
      }
    }
    const int band = std::clamp(static_cast<int>(std::floor(factor / 2.0 * count)), 0, count - 1);
    const Rgb drawn = At(picture, Pixel(picture, 0.5, 0.5, 1.0));
    EXPECT_EQ(drawn, colours[static_cast<std::size_t>(band)]) << c.allowable;
    EXPECT_EQ(warm(drawn), factor < 1.0) << c.allowable;
    if (c.colour != Rgb{}) {
      EXPECT_EQ(drawn, c.colour) << c.allowable;
    }
    // The legend's text: the top edge is open only when the data reach beyond 2.
    std::string bands;
    for (const std::string& line : picture.Describe())
      if (line.rfind("Bands:", 0) == 0) bands = line;
    const bool open = factor > 2.0;
    EXPECT_EQ(bands.find(" 2 and above") != std::string::npos, open) << bands;
    EXPECT_EQ(legend.EdgeLabel(legend.edges.size() - 1), open ? "2 and above" : "2") << c.allowable;
    EXPECT_EQ(legend.EdgeLabel(0), "0") << "no factor lies below 0";
  }
}

// The doctor's error picture bands at the allowed error (0, 10, 20 %) while its legend names the
// data's own range and the unit: an error of 11 to 58 % is not told as "Max 20".
TEST_F(ViewOptionsTest, AnErrorPictureNamesTheDatasRangeInPercent) {
  const std::unique_ptr<FerResultSet> set = RadialCube();
  const std::vector<long>& ids = set->Mesh()->nodeIds;
  std::vector<double> percent(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i)
    percent[i] = 11.0 + 47.0 * static_cast<double>(i) / static_cast<double>(ids.size() - 1);
  auto* error = new FerResult(FerQtyErrorEstimate);
  error->SetFieldValue(1);
  error->SetNodalData(0, ids, percent);
  set->AddResult(error);
  FerDispSettings settings = Colour(FerQtyErrorEstimate, 1, 2);
  FerColorSetting color = settings.GetColorSettings();
  color.SetRangeType(2);
  color.SetRange(0.0, 20.0, 10.0);
  settings.SetColorSettings(color);
  const FerPicture picture = FerRenderView(settings, set.get(), "", kWidth, kHeight);
  EXPECT_EQ(picture.legend.unit, "%");
  EXPECT_DOUBLE_EQ(picture.legend.minimum, 11.0);
  EXPECT_DOUBLE_EQ(picture.legend.maximum, 58.0);
  EXPECT_EQ(picture.legend.edges, (std::vector<double>{0.0, 10.0, 20.0}));
  const std::vector<std::string> lines = picture.Describe();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Min 11  Max 58"), lines.end()) << lines.size();
  // Not "Stress Error": the doctor also estimates the error of mode shapes and heat flux.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Error Estimate [%]"), lines.end()) << lines.size();
}

// The outline is drawn in its colour; the deformation by one component moves only along it.
TEST_F(ViewOptionsTest, TheOutlineHasItsColourAndOneComponentDeformsAlongItsAxis) {
  const std::unique_ptr<FerResultSet> set = RadialCube(0.5);
  FerDispSettings settings = Colour(FerQtyStress, 1);
  FerDeformedSetting deformed;
  deformed.Visible(1);
  deformed.SetResult(FerQtyDisplacement);
  deformed.SetComponent(4);  // z only
  deformed.SetMethod(FerScaleFactor);
  deformed.SetFactor(2.0);
  deformed.ShowUndeformed(1);
  deformed.SetUndeformedColor(FerBlue);
  settings.SetDeformedSettings(deformed);
  const FerPicture picture = FerRenderView(settings, set.get(), "", kWidth, kHeight);
  // The top face moved by 2 x 0.5 along z only (x and y would have widened it).
  const Point top = Pixel(picture, 0.5, 0.5, 2.0);
  EXPECT_NE(At(picture, top), (Rgb{33, 40, 48}));
  bool blue = false;
  const Point edge = Pixel(picture, 0.5, 0.0, 0.0);
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      blue = blue || picture.image.At(static_cast<int>(edge.x) + dx, static_cast<int>(edge.y) + dy) == Rgb{0, 0, 255};
  EXPECT_TRUE(blue) << "the undeformed bottom front edge is blue";
}

// Arrows at the nodes: one per surface node, from the node along its displacement, the largest
// as long as the size asked for (a fixed length, or a percentage of the model's diagonal).
TEST_F(ViewOptionsTest, ArrowsSitAtTheNodesAndPointAlongTheVector) {
  const std::unique_ptr<FerResultSet> set = RadialCube();
  FerDispSettings settings;
  settings.SetResultSet(CaeString("Cube"));
  FerSymbolSetting symbol;
  symbol.Visible(1);
  symbol.SetResult(FerQtyDisplacement);
  symbol.SetComponent(8);
  symbol.SetLocation(2);  // displacement is nodal only: at nodes whatever is asked
  symbol.SetMethod(0);
  symbol.SetFixedSize(0.5);
  symbol.SetColor(FerRed);
  settings.SetSymbolSettings(symbol);
  EXPECT_EQ(symbol.NodalOnly(), 1);
  const FerPicture picture = FerRenderView(settings, set.get(), "", kWidth, kHeight);
  ASSERT_EQ(picture.symbols.size(), 8u);
  for (const FerSymbol& s : picture.symbols) {
    EXPECT_TRUE(s.arrow);
    const double x = s.at[0], y = s.at[1], r = std::hypot(x, y);
    // u = (x, y, 0) over the largest |u| = sqrt 2, times 0.5.
    EXPECT_NEAR(s.tip[0] - x, 0.5 * x / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(s.tip[1] - y, 0.5 * y / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(s.tip[2], s.at[2], 1e-12);
    if (r > 0) {
      // The arrow is red at its middle.
      const double middle[3] = {(s.at[0] + s.tip[0]) / 2, (s.at[1] + s.tip[1]) / 2, (s.at[2] + s.tip[2]) / 2};
      const Point p = picture.mapping.ToPixel(middle);
      bool red = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          red = red || picture.image.At(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy) == Rgb{255, 0, 0};
      EXPECT_TRUE(red) << x << " " << y;
    }
  }
  symbol.SetMethod(2);
  symbol.SetPercent(10.0);
  settings.SetSymbolSettings(symbol);
  const FerPicture percent = FerRenderView(settings, set.get(), "", kWidth, kHeight);
  double longest = 0;
  for (const FerSymbol& s : percent.symbols)
    longest = std::max(longest, std::hypot(s.tip[0] - s.at[0], s.tip[1] - s.at[1], s.tip[2] - s.at[2]));
  EXPECT_NEAR(longest, 0.1 * std::sqrt(3.0), 1e-12);
}

// A quadratic face's loads sit at its mid-side nodes, which are no corners of the outer faces: the
// applied loads' arrows sit at the loaded nodes alone, each along its force, the largest as long
// as asked. The deformed shape does not move them: it comes from the displacements.
// One quadratic tetrahedron, set "Tet" with one subset: corners 1-4, then the mid-side nodes of
// edges 1-2, 2-3, 3-1, 1-4, 2-4, 3-4.
void QuadraticTet(FerResultSet& set) {
  auto mesh = std::make_shared<FerMesh>();
  const double nodes[10][3] = {{0, 0, 0},     {1, 0, 0},   {0, 1, 0},   {0, 0, 1},     {0.5, 0, 0},
                               {0.5, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
  for (int i = 0; i < 10; ++i) {
    mesh->nodeIds.push_back(i + 1);
    mesh->coordinates.insert(mesh->coordinates.end(), nodes[i], nodes[i] + 3);
  }
  mesh->elementIds = {1};
  mesh->elementTypes = {FerMesh::kTet10};
  mesh->elementStarts = {0, 10};
  mesh->elementNodes = mesh->nodeIds;
  set.SetMesh(mesh);
  set.AddSubSet(new FerResultSubSet(1.0));
}

TEST_F(ViewOptionsTest, AppliedLoadArrowsSitAtTheLoadedMidSideNodes) {
  FerResultSet set(CaeString("Tet"));
  QuadraticTet(set);
  // The face z = 0 pushed down: its three mid-side nodes, the first with twice the others' share.
  auto* applied = new FerResult(FerQtyAppliedLoad);
  applied->SetNodalData(0, {5, 6, 7}, {0, 0, -2, 2, 0, 0, -1, 1, 0, 0, -1, 1});
  set.AddResult(applied);
  EXPECT_FALSE(applied->CanShowAsColors());
  FerDispSettings settings;
  settings.SetResultSet(CaeString("Tet"));
  FerSymbolSetting symbol;
  symbol.Visible(1);
  symbol.SetResult(FerQtyAppliedLoad);
  symbol.SetComponent(8);
  symbol.SetMethod(0);
  symbol.SetFixedSize(0.4);
  settings.SetSymbolSettings(symbol);
  const FerPicture picture = FerRenderView(settings, &set, "", kWidth, kHeight);
  ASSERT_EQ(picture.symbols.size(), 3u);
  for (const FerSymbol& s : picture.symbols) {
    EXPECT_TRUE(s.arrow);
    EXPECT_DOUBLE_EQ(s.at[2], 0.0);
    const bool first = s.at[0] == 0.5 && s.at[1] == 0.0;
    EXPECT_TRUE(first || (s.at[0] == 0.5 && s.at[1] == 0.5) || (s.at[0] == 0.0 && s.at[1] == 0.5))
        << s.at[0] << " " << s.at[1];
    EXPECT_DOUBLE_EQ(s.tip[0], s.at[0]);
    EXPECT_DOUBLE_EQ(s.tip[1], s.at[1]);
    EXPECT_NEAR(s.tip[2], first ? -0.4 : -0.2, 1e-12);
  }
}

// Reactions are given at the restrained nodes alone, mid-side nodes too: the slanted face
// x + y + z = 1 held, its corners pulled back less than its mid-side nodes, as on a quadratic face
// under an even load. Their arrows sit at those six nodes, sized by their values; their colours
// span the six magnitudes, and the face is coloured through its mid-side nodes: its middle, between
// them, is in the top band (its corners alone would give it the bottom one).
TEST_F(ViewOptionsTest, ReactionsAreArrowsAtTheRestrainedNodesAndColoursThroughTheMidSideNodes) {
  FerResultSet set(CaeString("Tet"));
  QuadraticTet(set);
  auto* reactions = new FerResult(FerQtyReactionForce);
  const std::vector<long> held = {2, 3, 4, 6, 9, 10};
  std::vector<double> values;
  for (long id : held) {
    const double f = id <= 4 ? 0.5 : 2.0;
    values.insert(values.end(), {0, 0, f, f});
  }
  reactions->SetNodalData(0, held, values);
  set.AddResult(reactions);
  EXPECT_TRUE(reactions->CanShowAsColors());
  EXPECT_TRUE(reactions->CanShowAsSymbol());
  EXPECT_FALSE(reactions->CanAverage());

  FerDispSettings settings = Colour(FerQtyReactionForce, 8);
  settings.SetResultSet(CaeString("Tet"));
  FerSymbolSetting symbol;
  symbol.Visible(1);
  symbol.SetResult(FerQtyReactionForce);
  symbol.SetComponent(8);
  symbol.SetMethod(0);
  symbol.SetFixedSize(0.4);
  settings.SetSymbolSettings(symbol);
  const FerPicture picture = FerRenderView(settings, &set, "", kWidth, kHeight);
  EXPECT_EQ(picture.legend.quantity, "Reaction Force");
  EXPECT_EQ(picture.legend.component, "Magnitude");
  EXPECT_DOUBLE_EQ(picture.legend.minimum, 0.5);
  EXPECT_DOUBLE_EQ(picture.legend.maximum, 2.0);
  EXPECT_EQ(At(picture, Pixel(picture, 1.0 / 3, 1.0 / 3, 1.0 / 3)), FerBandColors(0, 10).back());
  ASSERT_EQ(picture.symbols.size(), held.size());
  for (const FerSymbol& s : picture.symbols) {
    EXPECT_TRUE(s.arrow);
    EXPECT_NEAR(s.at[0] + s.at[1] + s.at[2], 1.0, 1e-12) << "on the held face";
    const bool midSide = s.at[0] == 0.5 || s.at[1] == 0.5 || s.at[2] == 0.5;
    EXPECT_NEAR(s.tip[2] - s.at[2], midSide ? 0.4 : 0.1, 1e-12);
  }
}

// Stress has element values: its marks can sit at element centroids or at the outer faces'.
TEST_F(ViewOptionsTest, MarksSitAtCentroidsOrFaceCentres) {
  const std::unique_ptr<FerResultSet> set = RadialCube();
  FerDispSettings settings;
  settings.SetResultSet(CaeString("Cube"));
  FerSymbolSetting symbol;
  symbol.Visible(1);
  symbol.SetResult(FerQtyStress);
  symbol.SetComponent(1);
  EXPECT_EQ(symbol.NodalOnly(), 0);
  for (auto [location, count] : {std::pair{1, 8u}, {2, 1u}, {3, 6u}}) {
    symbol.SetLocation(location);
    settings.SetSymbolSettings(symbol);
    const FerPicture picture = FerRenderView(settings, set.get(), "", kWidth, kHeight);
    ASSERT_EQ(picture.symbols.size(), count) << location;
    EXPECT_FALSE(picture.symbols.front().arrow);
    if (location == 2) {
      EXPECT_DOUBLE_EQ(picture.symbols.front().at[0], 0.5);
      EXPECT_DOUBLE_EQ(picture.symbols.front().at[2], 0.5);
    }
  }
}

TEST_F(ViewOptionsTest, GetInfoGivesTheMinimumThenTheMaximumWithTheirNodes) {
  const std::unique_ptr<FerResultSet> set = RadialCube();
  FerDataSetting data;
  data.component = 1 << 5;  // sigma_yy = 20 x
  FerInfo info;
  ASSERT_EQ(set->FindResult(FerQtyStress)->GetInfo(info, FerResult::kInfoMinMax, 0, data, 1, 2.0), 2);
  const FerInfoData* minimum = info.FirstItem();
  const FerInfoData* maximum = info.NextItem();
  ASSERT_TRUE(minimum && maximum);
  EXPECT_DOUBLE_EQ(minimum->Value(), 0.0);
  EXPECT_DOUBLE_EQ(maximum->Value(), 40.0) << "20 at x = 1, times the scale 2";
  EXPECT_EQ(maximum->Id(), 2) << "the first node at x = 1";
  EXPECT_EQ(info.NextItem(), nullptr);
  EXPECT_EQ(set->FindResult(FerQtyStress)->GetInfo(info, FerResult::kInfoMinMax, 0, data, 2, 1.0), 0) << "no subset 2";
  EXPECT_EQ(set->FindResult(FerQtyStress)->GetInfo(info, 1, 0, data, 1, 1.0), 0) << "another type";
}

}  // namespace
