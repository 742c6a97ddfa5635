// The VRML export of the results view: every version and animation method parses cleanly (our
// grammar check and tovrmlx3d), the vertices carry the window's colours at the window's
// positions, the frames are the window's animation frames, and bad requests write nothing.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "amg/CaeEngine.h"
#include "amg/CaeMsgCall.h"
#include "fea/FerState.h"
#include "fev/FerRender.h"
#include "fev/FerVrml.h"
#include "fev/FerWndOGLDisp.h"
#include "test_env.h"
#include "vrml_check.h"

namespace {

using kestrum::raster::Bands;
using kestrum::raster::Rgb;
using kestrum::test::ReadVrml;
using kestrum::test::TempDir;
using kestrum::test::VrmlFrame;
using kestrum::test::VrmlFramesOf;
using kestrum::test::VrmlScene;

constexpr int kBands = 10;
constexpr double kFactor = 3.0;  // the deformed shape's scale factor

// Von Mises stress over the bar by subset s (1-based): s * (20 + 31 x' + 5 y + 3 z), x' = x in odd
// subsets and 2 - x in even ones, so that no corner sits on a band edge and the bands of
// neighbouring subsets differ; displacement along z: 0.05 x (a bending shape).
double Stress(int subset, double x, double y, double z) {
  const double along = subset % 2 == 1 ? x : 2 - x;
  return subset * (20 + 31 * along + 5 * y + 3 * z);
}
double Lift(double x) { return 0.05 * x; }

// A bar of two unit hexahedra along x (12 nodes, 10 outer faces), with `subsets` subsets.
std::unique_ptr<FerResultSet> Bar(int subsets, bool modal) {
  auto set = std::make_unique<FerResultSet>(CaeString("Bar"));
  set->Modal(modal ? 1 : 0);
  auto mesh = std::make_shared<FerMesh>();
  std::vector<long> ids;
  for (int i = 0; i < 12; ++i) {
    const int column = i % 3, corner = i / 3;  // corners of the y-z square
    const double xyz[3] = {static_cast<double>(column), corner == 1 || corner == 2 ? 1.0 : 0.0,
                           corner >= 2 ? 1.0 : 0.0};
    ids.push_back(i + 1);
    mesh->nodeIds.push_back(i + 1);
    mesh->coordinates.insert(mesh->coordinates.end(), xyz, xyz + 3);
  }
  // Node of column c, corner k: 3 k + c + 1.
  auto node = [](int column, int corner) { return 3L * corner + column + 1; };
  for (int e = 0; e < 2; ++e) {
    mesh->elementIds.push_back(e + 1);
    mesh->elementTypes.push_back(FerMesh::kHex8);
    mesh->elementStarts.push_back(mesh->elementNodes.size());
    const long corners[8] = {node(e, 0), node(e + 1, 0), node(e + 1, 1), node(e, 1),
                             node(e, 3), node(e + 1, 3), node(e + 1, 2), node(e, 2)};
    mesh->elementNodes.insert(mesh->elementNodes.end(), corners, corners + 8);
  }
  mesh->elementStarts.push_back(mesh->elementNodes.size());
  auto* stress = new FerResult(FerQtyStress);
  auto* displacement = new FerResult(FerQtyDisplacement);
  for (int s = 0; s < subsets; ++s) {
    set->AddSubSet(new FerResultSubSet(1.0 + s));
    std::vector<double> sv, dv;
    for (int i = 0; i < 12; ++i) {
      const double* p = &mesh->coordinates[static_cast<std::size_t>(i) * 3];
      std::vector<double> components(10, 0.0);
      components[0] = Stress(s + 1, p[0], p[1], p[2]);
      sv.insert(sv.end(), components.begin(), components.end());
      dv.insert(dv.end(), {0.0, 0.0, Lift(p[0]), Lift(p[0])});
    }
    stress->SetNodalData(s, ids, sv);
    displacement->SetNodalData(s, ids, dv);
  }
  set->SetMesh(mesh);
  set->AddResult(stress);
  set->AddResult(displacement);
  return set;
}

FerDispSettings ContourSettings(int frames) {
  FerDispSettings settings;
  settings.SetResultSet(CaeString("Bar"));
  settings.SetResultSubSet(1);
  FerColorSetting color;
  color.SetResult(FerQtyStress);
  color.SetComponent(1);
  color.Visible(1);
  color.SetNumberIntervals(kBands);
  settings.SetColorSettings(color);
  FerDeformedSetting deformed;
  deformed.SetResult(FerQtyDisplacement);
  deformed.Visible(1);
  deformed.SetMethod(FerScaleFactor);
  deformed.SetFactor(kFactor);
  settings.SetDeformedSettings(deformed);
  FerAnimationSetting animation;
  animation.SetNumberFrames(frames);
  settings.SetAnimationSettings(animation);
  return settings;
}

std::vector<std::string> g_vrmlMessages;

// A results state with the bar displayed in a results window.
class VrmlTest : public testing::Test {
 protected:
  void SetUp() override {
    CaeEngine::ResetState();
    g_vrmlMessages.clear();
    CaeMsgCall::SetMsgRoutine([](int, const CaeString& text) { g_vrmlMessages.push_back(text.Str()); });
    FerState::SetState(&state_);
    state_.SetInterface(&interface_);
    FerDisplay::SetCurrent(&window_);
  }
  void TearDown() override { CaeEngine::ResetState(); }

  void Show(std::unique_ptr<FerResultSet> set, int frames = 8) {
    window_.SetSettings(ContourSettings(frames));
    state_.KeepResultSet(std::move(set));
  }
  VrmlScene Export(const std::filesystem::path& file, int animate, int method, int frames, int version1) {
    EXPECT_EQ(state_.ExportVRML(CaeString(file.string()), animate, method, frames, version1), 1)
        << (g_vrmlMessages.empty() ? "" : g_vrmlMessages.back());
    return ReadVrml(kestrum::test::readFile(file));
  }

  FerState state_;
  CaeFerInterface interface_;
  FerWndOGLDisp window_;
  TempDir dir_;
};

struct Version {
  const char* name;
  int animate, method, version1;
  const char* header;
};
const Version kVersions[] = {{"1.0", 0, 0, 1, "#VRML V1.0 ascii\n"},
                             {"2.0", 0, 0, 0, "#VRML V2.0 utf8\n"},
                             {"2.0 interpolated", 1, 0, 0, "#VRML V2.0 utf8\n"},
                             {"2.0 by frames", 1, 1, 0, "#VRML V2.0 utf8\n"}};

// Static, modal and step-history sets in the four versions: both parsers read each without a
// word of complaint.
TEST_F(VrmlTest, EveryVersionOfEveryKindOfSetParsesCleanly) {
  struct Kind {
    const char* name;
    int subsets;
    bool modal;
  };
  for (const Kind& kind : {Kind{"static", 1, false}, Kind{"modal", 2, true}, Kind{"steps", 3, false}}) {
    Show(Bar(kind.subsets, kind.modal));
    for (const Version& v : kVersions) {
      const auto file = dir_ / (std::string(kind.name) + " " + v.name + ".wrl");
      const VrmlScene scene = Export(file, v.animate, v.method, 8, v.version1);
      SCOPED_TRACE(std::string(kind.name) + ", VRML " + v.name);
      EXPECT_EQ(kestrum::test::readFile(file).rfind(v.header, 0), 0u);
      EXPECT_TRUE(scene.errors.empty()) << scene.errors.front();
      EXPECT_EQ(kestrum::test::OutsideVrmlComplaints(file.string()), "");
      EXPECT_EQ(VrmlFramesOf(scene).size(), v.animate ? 8u : 1u);
    }
  }
  EXPECT_TRUE(g_vrmlMessages.empty()) << g_vrmlMessages.front();
}

// The colour of each vertex is the band of its value, as the window draws it there: a corner of
// the top face, seen from the viewer, shows that colour in the window's picture. A step history,
// so that an animation's first frame is the first step at full size, as the window shows it.
TEST_F(VrmlTest, VertexColoursAreTheWindowsBandsAtTheWindowsPositions) {
  Show(Bar(2, false));
  window_.Redraw();
  const FerPicture& picture = window_.Picture();
  const Bands bands(Stress(1, 0, 0, 0), Stress(1, 2, 1, 1), FerBandColors(0, kBands));
  for (const Version& v : kVersions) {
    const VrmlScene scene = Export(dir_ / "bar.wrl", v.animate, v.method, 8, v.version1);
    ASSERT_TRUE(scene.errors.empty()) << scene.errors.front();
    const VrmlFrame frame = VrmlFramesOf(scene).front();
    ASSERT_EQ(frame.points.size(), 3u * 12) << "every node of the bar is on its outside";
    ASSERT_EQ(frame.colors.size(), frame.points.size());
    int topCorners = 0;
    for (std::size_t i = 0; i < frame.points.size() / 3; ++i) {
      const double* p = &frame.points[i * 3];
      const double x = p[0], y = p[1], z = p[2] - kFactor * Lift(x);  // undo the deformation
      EXPECT_NEAR(z, std::round(z), 1e-6) << "a vertex off the deformed shape, VRML " << v.name;
      const Rgb want = bands.ColorOf(Stress(1, x, y, std::round(z)));
      const Rgb got{static_cast<std::uint8_t>(std::lround(frame.colors[i * 3] * 255)),
                    static_cast<std::uint8_t>(std::lround(frame.colors[i * 3 + 1] * 255)),
                    static_cast<std::uint8_t>(std::lround(frame.colors[i * 3 + 2] * 255))};
      EXPECT_EQ(got, want) << "vertex " << x << " " << y << " " << z << ", VRML " << v.name;
      if (std::round(z) != 1.0) continue;
      // Inside the face by a pixel's width from the corner, towards the face's middle.
      const double towards[3] = {x + (x < 1 ? 0.02 : -0.02), y + (y < 0.5 ? 0.02 : -0.02), p[2]};
      const auto pixel = picture.mapping.ToPixel(towards);
      bool seen = false;
      for (int dy = -2; dy <= 2 && !seen; ++dy)
        for (int dx = -2; dx <= 2 && !seen; ++dx) {
          const int px = static_cast<int>(pixel.x) + dx, py = static_cast<int>(pixel.y) + dy;
          seen = picture.image.Contains(px, py) && picture.image.At(px, py) == want;
        }
      EXPECT_TRUE(seen) << "the window shows another colour at " << x << " " << y << ", VRML " << v.name;
      ++topCorners;
    }
    EXPECT_EQ(topCorners, 6);
  }
}

// Frame i of a modal set swings the mode by cos(2 pi i / n), as the window's frame i does; the
// interpolated loop closes on the first frame.
TEST_F(VrmlTest, TheFramesAreTheWindowsAnimationFrames) {
  Show(Bar(2, true), 8);
  state_.AnimateInit();
  state_.AnimateGo(1);  // a full cycle
  state_.AnimateStop();
  state_.AnimateDone();
  for (int method : {0, 1}) {
    const VrmlScene scene = Export(dir_ / "modes.wrl", 1, method, 8, 0);
    ASSERT_TRUE(scene.errors.empty()) << scene.errors.front();
    const std::vector<VrmlFrame> frames = VrmlFramesOf(scene);
    ASSERT_EQ(frames.size(), 8u);
    state_.AnimateInit();
    for (int i = 0; i < 8; ++i) {
      window_.Redraw();  // the window's frame i
      const double swing = std::cos(2 * M_PI * i / 8);
      EXPECT_NEAR(window_.Picture().deformationScale, kFactor * swing, 1e-9) << "frame " << i;
      for (std::size_t n = 0; n < frames[i].points.size() / 3; ++n) {
        const double* p = &frames[i].points[n * 3];
        EXPECT_NEAR(p[2] - std::round(p[2] - window_.Picture().deformationScale * Lift(p[0])),
                    window_.Picture().deformationScale * Lift(p[0]), 1e-6)
            << "frame " << i << ", method " << method;
      }
      state_.AnimateStep(1);
    }
    state_.AnimateDone();
    if (method == 0) {
      const auto motion = scene.All("CoordinateInterpolator");
      ASSERT_EQ(motion.size(), 1u);
      const std::vector<double>& values = motion.front()->Field("keyValue")->numbers;
      const std::size_t perKey = values.size() / 9;
      EXPECT_TRUE(std::equal(values.begin(), values.begin() + static_cast<long>(perKey),
                             values.end() - static_cast<long>(perKey)))
          << "the last key is the first frame again";
      EXPECT_EQ(scene.All("Transform").size(), 0u) << "the colours do not change: one face set";
    }
  }
}

// A step history shows subset i + 1 in frame i: its colours are that subset's bands, in both
// animation methods.
TEST_F(VrmlTest, AStepHistorysFramesCarryEachSubsetsColours) {
  Show(Bar(3, false), 3);
  for (int method : {0, 1}) {
    const VrmlScene scene = Export(dir_ / "steps.wrl", 1, method, 3, 0);
    ASSERT_TRUE(scene.errors.empty()) << scene.errors.front();
    const std::vector<VrmlFrame> frames = VrmlFramesOf(scene);
    ASSERT_EQ(frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const Bands bands(20.0 * (i + 1), 90.0 * (i + 1), FerBandColors(0, kBands));  // the subset's range
      ASSERT_EQ(frames[i].colors.size(), 3u * 12);
      for (std::size_t n = 0; n < 12; ++n) {
        const double* p = &frames[i].points[n * 3];
        const Rgb want = bands.ColorOf(Stress(i + 1, p[0], p[1], std::round(p[2] - kFactor * Lift(p[0]))));
        EXPECT_NEAR(frames[i].colors[n * 3], want.r / 255.0, 1e-3) << "frame " << i << ", method " << method;
        EXPECT_NEAR(frames[i].colors[n * 3 + 2], want.b / 255.0, 1e-3) << "frame " << i << ", method " << method;
      }
    }
    EXPECT_NE(frames[0].colors, frames[1].colors);
  }
}

// What a view without results shows: the model's bare mesh in the plain colour. A view whose
// settings still colour a result but that displays no result set (the results of another model
// were current) shows the bare mesh too.
class BareModel : public CaeFerInterface {
 public:
  std::shared_ptr<const FerMesh> ModelMesh(CaeString& modelName) override {
    modelName = CaeString("Plate");
    return Bar(1, false)->SharedMesh();
  }
};

TEST_F(VrmlTest, AViewWithoutResultsExportsTheBareMesh) {
  FerDispSettings hidden;
  FerColorSetting color;
  color.Visible(0);
  hidden.SetColorSettings(color);
  const struct {
    const char* name;
    FerDispSettings settings;
  } views[] = {{"nothing shown", hidden}, {"a colour display of no set", ContourSettings(8)}};
  for (const auto& view : views) {
    SCOPED_TRACE(view.name);
    BareModel bare;
    state_.SetInterface(&bare);
    state_.KeepResultSet(nullptr);
    window_.SetSettings(view.settings);
    window_.Redraw();
    const VrmlScene scene = Export(dir_ / "plate.wrl", 0, 0, 8, 0);
    ASSERT_TRUE(scene.errors.empty()) << scene.errors.front();
    const VrmlFrame frame = VrmlFramesOf(scene).front();
    EXPECT_EQ(frame.points.size(), 3u * 12);
    for (std::size_t i = 1; i < frame.colors.size() / 3; ++i)
      EXPECT_TRUE(std::equal(frame.colors.begin(), frame.colors.begin() + 3, frame.colors.begin() + 3 * i))
          << "one plain colour";
    EXPECT_EQ(scene.All("WorldInfo").front()->Field("title")->strings.front(), "Plate");
  }
}

// Bad requests: a message, nothing written, an existing file left as it was.
TEST_F(VrmlTest, BadRequestsSayWhyAndWriteNothing) {
  Show(Bar(2, true));
  const auto kept = dir_ / "kept.wrl";
  ASSERT_EQ(state_.ExportVRML(CaeString(kept.string()), 0, 0, 8, 0), 1);
  const std::string before = kestrum::test::readFile(kept);
  struct Case {
    const char* name;
    std::string file;
    int animate, frames;
    const char* says;
  };
  const Case cases[] = {
      {"no file name", "", 0, 8, "no file name"},
      {"no frames", kept.string(), 1, 0, "not within 1 to 100"},
      {"too many frames", kept.string(), 1, 101, "not within 1 to 100"},
      {"a missing folder", (dir_ / "missing" / "a.wrl").string(), 0, 8, "could not be written"},
  };
  for (const Case& c : cases) {
    g_vrmlMessages.clear();
    EXPECT_EQ(state_.ExportVRML(CaeString(c.file), c.animate, 1, c.frames, 0), 0) << c.name;
    ASSERT_EQ(g_vrmlMessages.size(), 1u) << c.name;
    EXPECT_NE(g_vrmlMessages.front().find(c.says), std::string::npos) << c.name << ": " << g_vrmlMessages.front();
  }
  EXPECT_EQ(kestrum::test::readFile(kept), before);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));

  g_vrmlMessages.clear();
  window_.SetSettings(FerDispSettings());  // names no set
  state_.KeepResultSet(nullptr);
  EXPECT_EQ(state_.ExportVRML(CaeString((dir_ / "none.wrl").string()), 0, 0, 8, 0), 0);
  ASSERT_EQ(g_vrmlMessages.size(), 1u);
  EXPECT_NE(g_vrmlMessages.front().find("no result set is displayed"), std::string::npos) << g_vrmlMessages.front();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.wrl"));
}

// VRML 1.0 has no animation: asking for one writes the static scene.
TEST_F(VrmlTest, VersionOneIsNeverAnimated) {
  Show(Bar(2, true));
  const VrmlScene scene = Export(dir_ / "v1.wrl", 1, 1, 8, 1);
  ASSERT_TRUE(scene.errors.empty()) << scene.errors.front();
  EXPECT_EQ(scene.version, 1);
  EXPECT_EQ(VrmlFramesOf(scene).size(), 1u);
}

}  // namespace

namespace {

// The grammar check finds the faults it is there for.
TEST(VrmlCheck, FindsTheFaultsItLooksFor) {
  const std::string shape2 =
      "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord DEF C Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }"
      " color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } coordIndex [ 0 1 2 -1 ] } }\n";
  ASSERT_TRUE(ReadVrml(shape2).errors.empty()) << ReadVrml(shape2).errors.front();
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = shape2;
    return text.replace(text.find(from), from.size(), to);
  };
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"a wrong header", "#VRML V2.0 ascii\nShape { }\n"},
      {"an index past the points", replaced("0 1 2 -1", "0 1 3 -1")},
      {"a face of two corners", replaced("0 1 2 -1", "0 1 -1")},
      {"an unended face", replaced("0 1 2 -1", "0 1 2")},
      {"a colour short", replaced(", 0 0 1 ]", " ]")},
      {"an unknown field", replaced("coordIndex", "vertexIndex")},
      {"an unknown node", replaced("Shape {", "Shap {")},
      {"an open bracket", replaced("0 1 2 -1 ] } }", "0 1 2 -1 } }")},
      {"a number that is none", replaced("1 0 0,", "1 0 x,")},
      {"a USE before its DEF", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord USE C } }\n"},
      {"a route of unlike events", shape2 + "DEF T TimeSensor { }\nROUTE T.fraction_changed TO C.set_point\n"},
      {"a route to no node", shape2 + "DEF T TimeSensor { }\nROUTE T.fraction_changed TO D.set_point\n"},
      {"a zero scale", "#VRML V2.0 utf8\nTransform { scale 1 0 1 }\n"},
      {"falling keys", "#VRML V2.0 utf8\nPositionInterpolator { key [ 0 1 0.5 ] keyValue [ 0 0 0, 0 0 0, 0 0 0 ] }\n"},
      {"keys without values", "#VRML V2.0 utf8\nPositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0 ] }\n"},
      {"a VRML 1.0 list without commas",
       "#VRML V1.0 ascii\nSeparator { Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }"
       " Material { diffuseColor [ 1 0 0, 1 0 0, 1 0 0 ] } IndexedFaceSet { coordIndex [ 0 1 2 -1 ] } }\n"},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadVrml(c.text).errors.empty()) << c.name;
}

// A frame whose places or colours hold the same values as an earlier frame's (the loop's closing
// key, a swing passing a place twice, a step history that stays put) reads back as its own; a
// frame that only compares equal (0 against -0) or shares only its colours keeps its own places,
// and every face set keeps the face list.
TEST(VrmlText, FramesThatRepeatAnEarlierFramesValuesReadBackAsTheirOwn) {
  const std::vector<Rgb> red(3, Rgb{255, 0, 0}), blue(3, Rgb{0, 0, 255});
  const std::vector<double> a = {0, 0, 0, 1, 0, 0, 0, 1, 0}, b = {0.5, 0, 0, 1, 0.5, 0, 0, 1, 0.25};
  const std::vector<double> minusZero = {-0.0, 0, 0, 1, 0, 0, 0, 1, 0};
  FerScene scene;
  scene.faces = {{0, 1, 2, -1}};
  scene.frames = {{a, red}, {b, red}, {a, blue}, {minusZero, red}, {b, blue}};
  for (const bool byFrames : {false, true}) {
    FerVrmlOptions options;
    options.animate = true;
    options.byFrames = byFrames;
    const std::string text = FerVrmlText(scene, options);
    const VrmlScene read = ReadVrml(text);
    ASSERT_TRUE(read.errors.empty()) << read.errors.front();
    const std::vector<VrmlFrame> frames = VrmlFramesOf(read);
    ASSERT_EQ(frames.size(), scene.frames.size()) << "by frames " << byFrames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].points, scene.frames[i].positions) << "frame " << i << ", by frames " << byFrames;
      const Rgb color = scene.frames[i].colors.front();
      ASSERT_EQ(frames[i].colors.size(), 9u) << "frame " << i;
      for (std::size_t v = 0; v < 3; ++v) {
        EXPECT_EQ(frames[i].colors[v * 3], color.r / 255.0) << "frame " << i << ", by frames " << byFrames;
        EXPECT_EQ(frames[i].colors[v * 3 + 2], color.b / 255.0) << "frame " << i << ", by frames " << byFrames;
      }
    }
    EXPECT_NE(text.find("\n-0 0 0,\n"), std::string::npos) << "frame 3's first point as written";
    for (const kestrum::test::VrmlNode* faceSet : read.All("IndexedFaceSet"))
      EXPECT_EQ(faceSet->Field("coordIndex")->numbers, (std::vector<double>{0, 1, 2, -1}));
  }
}

// Frames whose colours differ at one vertex only, the last, are frames of their own colours: the
// interpolated scene gives each its face set, and each reads back with its own colours.
TEST(VrmlText, FramesThatDifferOnlyInTheLastVertexsColourKeepTheirOwnColours) {
  const std::vector<double> places = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const Rgb red{255, 0, 0}, blue{0, 0, 255};
  FerScene scene;
  scene.faces = {{0, 1, 2, -1}};
  scene.frames = {{places, {red, red, red}}, {places, {red, red, blue}}};
  FerVrmlOptions options;
  options.animate = true;
  const VrmlScene read = ReadVrml(FerVrmlText(scene, options));
  ASSERT_TRUE(read.errors.empty()) << read.errors.front();
  const std::vector<VrmlFrame> frames = VrmlFramesOf(read);
  ASSERT_EQ(frames.size(), 2u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ASSERT_EQ(frames[i].colors.size(), 9u) << "frame " << i;
    const Rgb last = scene.frames[i].colors.back();
    EXPECT_EQ(frames[i].colors[6], last.r / 255.0) << "frame " << i;
    EXPECT_EQ(frames[i].colors[8], last.b / 255.0) << "frame " << i;
  }
}

// The text is made in one buffer sized from the scene's lists. A title and a description longer
// than all of them (with quotes, which the text doubles) make the buffer grow part-way in every
// version: the text before the growth stays in place and the lists after it read back whole.
TEST(VrmlText, ATitleLongerThanTheListsLeavesTheTextWhole) {
  std::string title;
  for (int i = 0; i < 3000; ++i) title += i % 3 ? static_cast<char>('a' + i % 26) : '"';
  const std::vector<double> a = {0, 0, 0, 1, 0, 0, 0, 1, 0}, b = {0.5, 0, 0, 1, 0.5, 0, 0, 1, 0.25};
  FerScene scene;
  scene.faces = {{0, 1, 2, -1}};
  scene.description = {std::string(2000, 'd'), "Min 1  Max 2"};
  scene.frames = {{a, std::vector<Rgb>(3, Rgb{255, 0, 0})}, {b, std::vector<Rgb>(3, Rgb{0, 0, 255})}};
  struct Case {
    const char* name;
    bool version1, animate, byFrames;
  };
  const Case cases[] = {{"1.0", true, false, false},
                        {"2.0", false, false, false},
                        {"2.0 interpolated", false, true, false},
                        {"2.0 by frames", false, true, true}};
  for (const Case& c : cases) {
    FerVrmlOptions options;
    options.version1 = c.version1;
    options.animate = c.animate;
    options.byFrames = c.byFrames;
    options.title = title;
    const VrmlScene read = ReadVrml(FerVrmlText(scene, options));
    ASSERT_TRUE(read.errors.empty()) << c.name << ": " << read.errors.front();
    const std::string written = c.version1 ? read.All("Info").front()->Field("string")->strings.front()
                                           : read.All("WorldInfo").front()->Field("title")->strings.front();
    EXPECT_EQ(written.substr(0, title.size()), title) << c.name;
    const std::vector<VrmlFrame> frames = VrmlFramesOf(read);
    ASSERT_EQ(frames.size(), c.animate ? 2u : 1u) << c.name;
    for (std::size_t i = 0; i < frames.size(); ++i)
      EXPECT_EQ(frames[i].points, scene.frames[i].positions) << c.name << ", frame " << i;
    for (const kestrum::test::VrmlNode* faceSet : read.All("IndexedFaceSet"))
      EXPECT_EQ(faceSet->Field("coordIndex")->numbers, (std::vector<double>{0, 1, 2, -1})) << c.name;
  }
}

}  // namespace

// A scene of four vertices whose numbers are the cases a formatter gets wrong: zero and minus
// zero, signs, the edges between fixed and scientific form, halfway cases of seven digits
// (4096.1875 rounds up, 1234.5625 down to the even digit), a rounding that reaches the next power
// of ten, far exponents and a value below the normal range; colours of the channel's ends and
// middle. Its text in every version is pinned to the byte: the export's files are compared
// against files written before, and a faster writer must not move a character.
FerScene PinnedScene(bool colorsChange) {
  FerScene scene;
  scene.faces = {{0, 1, 2, 3}, {0, 3, 2, -1}};
  scene.description = {"Result set: \"Pinned\"", "Min -2.5  Max 1e+22"};
  const std::vector<double> first = {0.0,      -0.0,   1.5,   -2.25e-05, 4096.1875,  1234.5625,
                                     99999995, 0.0001, 1e-05, 1234567.0, 12345678.0, 9999999.6};
  const std::vector<double> second = {-1e-300, 0.12345675, -7.25, 0.1,      1.0 / 3.0, -2.0 / 3.0,
                                      1e22,    1.5e12,     -0.5,  123.4565, 0.015,     4.9e-324};
  const std::vector<Rgb> colors = {{0, 0, 0}, {255, 255, 255}, {1, 2, 127}, {128, 254, 51}};
  const std::vector<Rgb> others = {{51, 102, 153}, {204, 0, 255}, {3, 250, 64}, {17, 34, 68}};
  scene.frames = {{first, colors}, {second, colorsChange ? others : colors}, {first, colors}};
  return scene;
}

TEST(VrmlText, EveryVersionsTextIsPinnedToTheByte) {
  struct Case {
    const char* name;
    bool version1, animate, byFrames, colorsChange;
    const char* pinned;  // a file under fixtures/
  };
  const Case cases[] = {
      {"1.0", true, false, false, true, "pinned_v1.wrl"},
      {"2.0", false, false, false, true, "pinned_v2.wrl"},
      {"2.0 interpolated, one colouring", false, true, false, false, "pinned_v2_interpolated_one_colouring.wrl"},
      {"2.0 interpolated, colours by frame", false, true, false, true, "pinned_v2_interpolated_colours_by_frame.wrl"},
      {"2.0 by frames", false, true, true, true, "pinned_v2_by_frames.wrl"},
  };
  for (const Case& c : cases) {
    FerVrmlOptions options;
    options.version1 = c.version1;
    options.animate = c.animate;
    options.byFrames = c.byFrames;
    options.cycleSeconds = 0.75;
    options.title = "Plate \"A\" \\ 1";
    const std::string text = FerVrmlText(PinnedScene(c.colorsChange), options);
    EXPECT_EQ(text,
              kestrum::test::readFile(kestrum::test::sourcePath("tests/platform/engine/fev/fixtures/") / c.pinned))
        << c.name;
    EXPECT_TRUE(ReadVrml(text).errors.empty()) << c.name;
  }
}

// The scene's numbers are the library's general form, character for character: the values where
// a quick formatter goes wrong (half way between two roundings, a power of ten reached by rounding,
// the edges between fixed and scientific form, far exponents, signs) and a wide spread of others.
// A long list of points is written a block at a time: every point of a list that spans several
// blocks (and ends part-way into one) is the library's text of its three numbers, in its place.
TEST(VrmlText, PointsOfManyBlocksAreEachTheirOwnNumbers) {
  constexpr int kPoints = 700;
  FerScene scene;
  std::string expected;
  std::vector<double>& positions = scene.frames.emplace_back().positions;
  for (int i = 0; i < kPoints; ++i) {
    for (int k = 0; k < 3; ++k) {
      // Signs, magnitudes and zeros that change from number to number.
      const double value =
          (i + k) % 7 == 0 ? 0.0 : std::pow(-1.0, i + k) * (i + 1) * std::pow(10.0, (i * 3 + k) % 13 - 8);
      positions.push_back(value);
      char buffer[32];
      expected.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7).ptr);
      expected += k < 2 ? " " : ",\n";
    }
  }
  scene.frames.front().colors.assign(kPoints, Rgb{10, 20, 30});
  scene.faces = {{0, 1, kPoints - 1, -1}};
  const std::string text = FerVrmlText(scene, FerVrmlOptions());
  const std::size_t start = text.find("point [\n");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(text.substr(start + 8, expected.size() + 2), expected + "] ");
}

// Face indexes are written in full whatever their count of digits: each face's line reads back
// as the indexes it was made of, in both versions.
TEST(VrmlText, FaceIndexesOfEveryLengthReadBackWhole) {
  const std::vector<int> indexes = {0,     7,     9,      10,      42,       99,       100,       305,
                                    999,   1000,  4096,   9999,    10000,    65536,    99999,     100000,
                                    12345, 10203, 999999, 1000000, 12345678, 99999999, 100000000, 2147483647};
  FerScene scene;
  for (std::size_t i = 0; i + 2 < indexes.size(); i += 3)
    scene.faces.push_back({indexes[i], indexes[i + 1], indexes[i + 2], i % 2 ? indexes[i] : -1});
  scene.frames = {{{0, 0, 0, 1, 0, 0, 0, 1, 0}, std::vector<Rgb>(3, Rgb{10, 20, 30})}};
  for (const bool version1 : {false, true}) {
    FerVrmlOptions options;
    options.version1 = version1;
    const VrmlScene read = ReadVrml(FerVrmlText(scene, options));
    const std::vector<const kestrum::test::VrmlNode*> faceSets = read.All("IndexedFaceSet");
    ASSERT_EQ(faceSets.size(), 1u) << "version 1: " << version1;
    std::vector<double> expected;
    for (const FerSceneFace& face : scene.faces) {
      for (int k = 0; k < 4 && face[k] >= 0; ++k) expected.push_back(face[k]);
      expected.push_back(-1);
    }
    EXPECT_EQ(faceSets.front()->Field("coordIndex")->numbers, expected) << "version 1: " << version1;
  }
}

// Numbers where a quick formatter goes wrong: half way between two roundings, a power of ten
// reached by rounding, the edges between fixed and scientific form, far exponents, signs.
const double kNumberEdges[] = {
    0.0,        -0.0,        1.0,         -1.0,           0.5,           0.25,         1.5,
    2.5,        0.125,       1234567.5,   1234568.5,      12345675.0,    9999999.5,    9999999.4999,
    99999995.0, 0.0001,      0.00001,     0.000099999995, 0.00009999999, 1e-5,         9.9999995e-5,
    1e6,        1e7,         9999999.0,   10000000.0,     123456789.0,   1e21,         1e22,
    1e23,       1e-22,       1e-23,       1e300,          1e-300,        4.9e-324,     1.7976931348623157e308,
    0.1,        0.2,         0.3,         1.0 / 3.0,      2.0 / 3.0,     0.0123456789, 100.0,
    0.07,       0.015,       -0.0125,     1e-6,           3.0e-7,        123.4565,     0.1234565,
    9999999.6,  0.099999996, 9.9999996e-5};

// A scene's points are taken apart several numbers at a time where the processor can: each of
// the edge numbers (among neighbours that are no edge, so that they are not set aside with a
// zero) and a wide spread of others (both signs, every magnitude the quick look takes and some
// beyond it) is the library's text in its place in the point list.
TEST(VrmlText, PointsOfEveryMagnitudeAreTheLibrarysNumbers) {
  std::vector<double> values;
  for (const double edge : kNumberEdges) values.insert(values.end(), {edge, -edge, 0.5 + edge / 3, -1.25});
  std::uint64_t state = 2463534242ull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 30000; ++i) {
    const double mantissa = 1.0 + static_cast<double>(next() % 9000000000ull) / 1e9;  // [1, 10)
    const int exponent = static_cast<int>(next() % 46) - 22;
    values.push_back((next() % 2 ? -1 : 1) * mantissa * std::pow(10.0, exponent));
  }
  values.resize(values.size() / 3 * 3);
  FerScene scene;
  scene.frames = {{values, std::vector<Rgb>(values.size() / 3, Rgb{10, 20, 30})}};
  scene.faces = {{0, 1, 2, -1}};
  const std::string text = FerVrmlText(scene, FerVrmlOptions());
  std::size_t at = text.find("point [\n");
  ASSERT_NE(at, std::string::npos);
  at += 8;
  int differences = 0;
  for (std::size_t i = 0; i < values.size() && differences < 10; i += 3) {
    std::string expected;
    for (std::size_t k = 0; k < 3; ++k) {
      char buffer[32];
      expected.append(buffer,
                      std::to_chars(buffer, buffer + sizeof buffer, values[i + k], std::chars_format::general, 7).ptr);
      expected += k < 2 ? " " : ",\n";
    }
    const std::size_t end = text.find('\n', at) + 1;
    const std::string line = text.substr(at, end - at);
    at = end;
    if (line == expected) continue;
    ++differences;
    ADD_FAILURE() << "point " << i / 3 << ": " << line << " against " << expected;
  }
  EXPECT_EQ(text.compare(at, 2, "] "), 0) << "the list ends after the last point";
}
