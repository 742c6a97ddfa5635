/*
 * Turns what the current results view shows into VRML text and writes it to a file. ExportVRML
 * checks the caller's choices, ViewScene fills a FerScene and the options (title, whether to
 * animate, cycle length) from FerState, and SceneTextOf picks one writer: VRML 1.0, static VRML
 * 2.0, VRML 2.0 with a coordinate interpolator, or VRML 2.0 with one shape per frame. All writers
 * append to one SceneText through the small Points, Colors and CoordIndex helpers. The animated
 * writers share the DEF names KestrumClock, KestrumCoord, KestrumFrame and KestrumShow, which
 * their ROUTE lines depend on. ViewScene must run before SceneTextOf, because it sets
 * options.cycleSeconds and may turn animation off.
 */
#include "fev/FerVrml.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "amg/CaeMsgCall.h"
#include "fea/FeaMessages.h"
#include "fea/FerState.h"
#include "kestrum/atomic_file.h"

namespace {

// The frames an animated scene may have: each frame's coordinates are written out.
constexpr int kMinFrames = 1, kMaxFrames = 100;
// The window draws a frame at most every 10 ms (its timer's shortest interval).
constexpr double kShortestFrameSeconds = 0.01, kLongestFrameSeconds = 60.0;
// The scale of a hidden frame: VRML wants scales above zero.
constexpr double kHiddenScale = 1e-6;
// Significant digits: positions as single precision holds them, colours enough to give back
// the 8-bit channel exactly.
constexpr int kPositionDigits = 7, kColorDigits = 4;

// The scene's text, grown line by line.
class SceneText {
 public:
  SceneText& operator<<(std::string_view s) {
    text_ += s;
    return *this;
  }
  // `value` in general form with `digits` significant digits ("%.*g"); a value that is not finite
  // is written as 0, which every VRML reader takes.
  SceneText& Number(double value, int digits) {
    // NaN or an infinity would otherwise be written as text such as "nan", which no VRML reader
    // accepts.
    if (!std::isfinite(value)) value = 0.0;
    char buffer[32];
    // General form drops trailing zeros, so 0.5 with 4 digits becomes "0.5"; 32 bytes hold any
    // double at the small precisions used here.
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    text_.append(buffer, r.ptr);
    return *this;
  }
  SceneText& Index(int value) {
    char buffer[16];
    // An int of 32 bits needs at most 11 characters, so 16 bytes is enough.
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, r.ptr);
    return *this;
  }
  // A string field's text in double quotes; quotes and backslashes escaped, line breaks as blanks.
  SceneText& Quoted(const std::string& value) {
    text_ += '"';
    for (char c : value) {
      if (c == '"' || c == '\\') text_ += '\\';
      // A line break inside a string field would break the VRML line structure, so it becomes a
      // blank.
      text_ += (c == '\n' || c == '\r') ? ' ' : c;
    }
    text_ += '"';
    return *this;
  }
  std::string_view View() const { return text_; }

 private:
  std::string text_;
};

void Points(SceneText& out, const std::vector<double>& positions) {
  // Positions are x, y, z triples; one or two values left over at the end are ignored.
  for (std::size_t i = 0; i + 2 < positions.size(); i += 3) {
    out.Number(positions[i], kPositionDigits) << " ";
    out.Number(positions[i + 1], kPositionDigits) << " ";
    out.Number(positions[i + 2], kPositionDigits) << ",\n";
  }
}

void Colors(SceneText& out, const std::vector<kestrum::raster::Rgb>& colors) {
  // Channels are scaled to 0..1: 128 becomes 128/255 = 0.50196, which is written as "0.502".
  auto channel = [&out](int value) { out.Number(value / 255.0, kColorDigits); };
  for (const kestrum::raster::Rgb& c : colors) {
    channel(c.r);
    out << " ";
    channel(c.g);
    out << " ";
    channel(c.b);
    out << ",\n";
  }
}

void CoordIndex(SceneText& out, const std::vector<FerSceneFace>& faces) {
  for (const FerSceneFace& face : faces) {
    // VRML 1.0 wants a comma between every two values.
    for (int k = 0; k < 4 && face[k] >= 0; ++k) out.Index(face[k]) << ", ";
    out << "-1,\n";
  }
}

// ---- VRML 1.0 -----------------------------------------------------------------------------------

SceneText Version1(const FerScene& scene, const FerVrmlOptions& options) {
  SceneText out;
  // SceneTextOf calls this only when the scene has at least one frame.
  const FerSceneFrame& frame = scene.frames.front();
  out << "#VRML V1.0 ascii\n\nSeparator {\n";
  std::string info = options.title;
  // The title and the description lines are joined with "; "; when the title is empty, the first
  // line gets no separator.
  for (const std::string& line : scene.description) info += (info.empty() ? "" : "; ") + line;
  out << "Info { string ";
  out.Quoted(info) << " }\n";
  // Two-sided lighting: the faces' windings come from the elements and are not made consistent.
  out << "ShapeHints { vertexOrdering UNKNOWN_ORDERING shapeType UNKNOWN_SHAPE_TYPE }\n";
  // The colours are picked with the same coordIndex as the points, so frame.colors must line up
  // one for one with the position triples.
  out << "MaterialBinding { value PER_VERTEX_INDEXED }\n";
  out << "Material { diffuseColor [\n";
  Colors(out, frame.colors);
  out << "] }\nCoordinate3 { point [\n";
  Points(out, frame.positions);
  out << "] }\nIndexedFaceSet { coordIndex [\n";
  CoordIndex(out, scene.faces);
  out << "] }\n}\n";
  return out;
}

// ---- VRML 2.0 -----------------------------------------------------------------------------------

void Header2(SceneText& out, const FerScene& scene, const FerVrmlOptions& options) {
  out << "#VRML V2.0 utf8\n\nWorldInfo {\n  title ";
  out.Quoted(options.title) << "\n  info [";
  for (std::size_t i = 0; i < scene.description.size(); ++i) {
    // A blank comes before the first entry and ", " before each later one, so an empty description
    // gives "info [ ]".
    out << (i ? ", " : " ");
    out.Quoted(scene.description[i]);
  }
  out << " ]\n}\nNavigationInfo { type [ \"EXAMINE\", \"ANY\" ] }\n";
}

// One face set; `coord` is a DEF'd node's text or a USE.
void FaceSet(SceneText& out, const FerScene& scene, const std::vector<kestrum::raster::Rgb>& colors,
             const std::vector<double>* points, const std::string& coordName) {
  out << "Shape {\n  appearance Appearance { material Material { } }\n  geometry IndexedFaceSet {\n";
  // With colorPerVertex TRUE and no colorIndex, the colours follow coordIndex as well.
  out << "    solid FALSE\n    colorPerVertex TRUE\n";
  // A null `points` writes a USE of coordinates DEF'd earlier, so several face sets can share one
  // Coordinate node and move together.
  if (points) {
    out << "    coord DEF " << coordName << " Coordinate { point [\n";
    Points(out, *points);
    out << "] }\n";
  } else {
    out << "    coord USE " << coordName << "\n";
  }
  out << "    color Color { color [\n";
  Colors(out, colors);
  out << "] }\n    coordIndex [\n";
  CoordIndex(out, scene.faces);
  out << "]\n  }\n}\n";
}

// The middle of the first frame's box: where hidden frames shrink to.
std::array<double, 3> Centre(const FerScene& scene) {
  std::array<double, 3> low, high;
  low.fill(std::numeric_limits<double>::max());
  high.fill(-std::numeric_limits<double>::max());
  const std::vector<double>& p = scene.frames.front().positions;
  for (std::size_t i = 0; i + 2 < p.size(); i += 3)
    for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], p[i + k]), high[k] = std::max(high[k], p[i + k]);
  std::array<double, 3> centre{};
  for (int k = 0; k < 3; ++k) centre[k] = low[k] <= high[k] ? (low[k] + high[k]) / 2 : 0.0;
  return centre;
}

// Frame i of n is shown from i/n to (i+1)/n of the cycle: a Transform whose scale steps between
// 1 and the hidden scale, driven by the clock.
void FrameTransformStart(SceneText& out, int frame, const std::array<double, 3>& centre) {
  // Only frame 0 starts visible; every other frame waits for its interpolator to scale it up.
  const double scale = frame == 0 ? 1.0 : kHiddenScale;
  out << "DEF KestrumFrame" << std::to_string(frame) << " Transform {\n  center ";
  out.Number(centre[0], kPositionDigits) << " ";
  out.Number(centre[1], kPositionDigits) << " ";
  out.Number(centre[2], kPositionDigits) << "\n  scale ";
  out.Number(scale, 3) << " ";
  out.Number(scale, 3) << " ";
  out.Number(scale, 3) << "\n  children [\n";
}

void FrameSwitch(SceneText& out, int frame, int frames) {
  const std::string name = std::to_string(frame);
  std::vector<std::pair<double, double>> steps;  // (key, scale)
  // Example with 3 frames and frame 1: from 1/3, to 2/3, keys 0, 1/3, 1/3, 2/3, 2/3, 1 with scales
  // hidden, hidden, 1, 1, hidden, hidden; repeated keys make the scale jump instead of growing.
  const double from = static_cast<double>(frame) / frames, to = static_cast<double>(frame + 1) / frames;
  // Frame 0 has no hidden stretch before it and the last frame none after it, so their key lists
  // start or end on scale 1.
  if (frame > 0) steps.insert(steps.end(), {{0.0, kHiddenScale}, {from, kHiddenScale}});
  steps.push_back({from, 1.0});
  steps.push_back({to, 1.0});
  if (frame + 1 < frames) steps.insert(steps.end(), {{to, kHiddenScale}, {1.0, kHiddenScale}});
  out << "DEF KestrumShow" << name << " PositionInterpolator {\n  key [";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    out << (i ? ", " : " ");
    out.Number(steps[i].first, 9);
  }
  out << " ]\n  keyValue [";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    out << (i ? ", " : " ");
    // The same scale goes to all three axes, so a frame shrinks evenly towards its Transform
    // centre.
    for (int k = 0; k < 3; ++k) out.Number(steps[i].second, 3) << (k < 2 ? " " : "");
  }
  out << " ]\n}\n";
  // These ROUTEs name KestrumClock and KestrumFrame, so Clock and FrameTransformStart must be
  // written before this call.
  out << "ROUTE KestrumClock.fraction_changed TO KestrumShow" << name << ".set_fraction\n";
  out << "ROUTE KestrumShow" << name << ".value_changed TO KestrumFrame" << name << ".set_scale\n";
}

void Clock(SceneText& out, const FerVrmlOptions& options) {
  out << "DEF KestrumClock TimeSensor { cycleInterval ";
  // cycleSeconds is per-frame time times the frame count, worked out in ViewScene.
  out.Number(options.cycleSeconds, 6) << " loop TRUE }\n";
}

bool ColorsChange(const FerScene& scene) {
  const std::vector<kestrum::raster::Rgb>& first = scene.frames.front().colors;
  // This is true as soon as any frame's colour list differs from the first one's, its length
  // included.
  return std::any_of(scene.frames.begin(), scene.frames.end(),
                     [&first](const FerSceneFrame& frame) { return frame.colors != first; });
}

SceneText Version2Static(const FerScene& scene, const FerVrmlOptions& options) {
  SceneText out;
  Header2(out, scene, options);
  FaceSet(out, scene, scene.frames.front().colors, &scene.frames.front().positions, "KestrumCoord");
  return out;
}

SceneText Version2Interpolated(const FerScene& scene, const FerVrmlOptions& options) {
  const int frames = static_cast<int>(scene.frames.size());
  const bool colorsChange = ColorsChange(scene);
  SceneText out;
  Header2(out, scene, options);
  Clock(out, options);
  // With fixed colours one face set is enough, moved by the coordinate interpolator. Otherwise
  // every frame gets its own face set with its own colours, shown in turn, and all of them share
  // the coordinates that frame 0 DEFs.
  if (!colorsChange) {
    FaceSet(out, scene, scene.frames.front().colors, &scene.frames.front().positions, "KestrumCoord");
  } else {
    const std::array<double, 3> centre = Centre(scene);
    for (int i = 0; i < frames; ++i) {
      FrameTransformStart(out, i, centre);
      FaceSet(out, scene, scene.frames[static_cast<std::size_t>(i)].colors,
              i == 0 ? &scene.frames.front().positions : nullptr, "KestrumCoord");
      // This closes the children list and the Transform that FrameTransformStart opened.
      out << "  ]\n}\n";
      FrameSwitch(out, i, frames);
    }
  }
  // Frame i at i/n; the loop closes on the first frame.
  out << "DEF KestrumMotion CoordinateInterpolator {\n  key [";
  // There are frames + 1 keys: with 4 frames they are 0, 0.25, 0.5, 0.75, 1, and the value at 1 is
  // frame 0 again (i % frames), so the loop joins up smoothly.
  for (int i = 0; i <= frames; ++i) {
    out << (i ? ", " : " ");
    out.Number(static_cast<double>(i) / frames, 9);
  }
  out << " ]\n  keyValue [\n";
  for (int i = 0; i <= frames; ++i) Points(out, scene.frames[static_cast<std::size_t>(i % frames)].positions);
  out << "]\n}\n";
  out << "ROUTE KestrumClock.fraction_changed TO KestrumMotion.set_fraction\n";
  out << "ROUTE KestrumMotion.value_changed TO KestrumCoord.set_point\n";
  return out;
}

SceneText Version2Frames(const FerScene& scene, const FerVrmlOptions& options) {
  const int frames = static_cast<int>(scene.frames.size());
  SceneText out;
  Header2(out, scene, options);
  Clock(out, options);
  const std::array<double, 3> centre = Centre(scene);
  for (int i = 0; i < frames; ++i) {
    const FerSceneFrame& frame = scene.frames[static_cast<std::size_t>(i)];
    FrameTransformStart(out, i, centre);
    // Each frame gets its own coordinate name and no interpolator, so the shapes switch in steps
    // and nothing moves between them.
    FaceSet(out, scene, frame.colors, &frame.positions, "KestrumCoord" + std::to_string(i));
    out << "  ]\n}\n";
    FrameSwitch(out, i, frames);
  }
  return out;
}

// The scene of what the current view shows; empty with the reason when there is none.
std::string ViewScene(FerState& state, bool animated, int frames, FerScene& scene, FerVrmlOptions& options) {
  CaeFerInterface* ferInterface = state.GetInterface();
  if (!ferInterface) return "no results are displayed";
  FerDisplay* display = nullptr;
  FerDispSettings settings;
  // Both display and settings are filled through the reference arguments; a null display means no
  // results view is open.
  ferInterface->GetFerSettings(display, settings);
  if (!display) return "there is no results view";
  const double speed = settings.GetAnimationSettings().GetSpeedLimit();
  // Example: speed 20 gives 0.05 s per frame; speed 200 gives 0.005, which is raised to 0.01; a
  // speed of 0 or less uses 0.01. Ten frames at 0.05 s give a 0.5 s cycle.
  const double perFrame =
      speed > 0 ? std::clamp(1.0 / speed, kShortestFrameSeconds, kLongestFrameSeconds) : kShortestFrameSeconds;
  options.cycleSeconds = perFrame * frames;
  // Without a result set the view can only show the open model bare, whatever its settings keep.
  if (FerShowsNoResult(settings) || !ferInterface->GetResultSet()) {
    CaeString modelName;
    const std::shared_ptr<const FerMesh> mesh = ferInterface->ModelMesh(modelName);
    // Without an open model this falls through to the result-set checks below, which then report
    // that no result set is displayed.
    if (!modelName.IsEmpty()) {
      if (!mesh) return "the model \"" + modelName.Str() + "\" has no mesh";
      scene = FerBuildModelScene(*mesh);
      options.title = modelName.Str();
      // A bare model has one frame, so it is always written as a static scene.
      options.animate = false;
      // An empty return means success; any other text is the reason passed to the message.
      return scene.faces.empty() ? "the model \"" + modelName.Str() + "\" has no faces to show" : "";
    }
  }
  const FerResultSet* set = ferInterface->GetResultSet();
  if (!set) return "no result set is displayed";
  if (!set->Mesh() || set->Mesh()->NumNodes() == 0)
    return set->DataProblem().empty() ? "the result set has no mesh" : set->DataProblem();
  std::vector<FerSceneView> views;
  const int fullCycle = state.IsFullCycle();
  const int windowFrames = settings.GetAnimationSettings().GetNumberFrames();
  auto view = [&](int frame, int count) {
    // An export frame splits the cycle into `frames` steps; the still picture uses the window's
    // own frame count, so it matches what is on screen.
    const FerState::AnimationFrameView v = FerState::FrameView(frame, count, fullCycle, *set);
    return FerSceneView{v.factor, v.subset};
  };
  if (animated)
    for (int i = 0; i < frames; ++i) views.push_back(view(i, frames));
  else if (state.IsAnimationInitialized())
    views.push_back(view(state.AnimationFrame(), windowFrames));  // the frame the window shows
  else
    views.push_back(FerSceneView{});
  scene = FerBuildScene(settings, *set, views, ferInterface->AllowablesFor(settings));
  options.title = set->Name().Str();
  return scene.faces.empty() ? "the result set's mesh has no faces to show" : "";
}

SceneText SceneTextOf(const FerScene& scene, const FerVrmlOptions& options) {
  // A scene without frames still gets a valid header, so the file is an empty world instead of an
  // error.
  if (scene.frames.empty()) {
    SceneText out;
    out << (options.version1 ? "#VRML V1.0 ascii\n" : "#VRML V2.0 utf8\n");
    return out;
  }
  if (options.version1) return Version1(scene, options);
  if (!options.animate) return Version2Static(scene, options);
  return options.byFrames ? Version2Frames(scene, options) : Version2Interpolated(scene, options);
}

}  // namespace

std::string FerVrmlText(const FerScene& scene, const FerVrmlOptions& options) {
  // The text is copied out, since the SceneText is a temporary.
  return std::string(SceneTextOf(scene, options).View());
}

int FerState::ExportVRML(const CaeString& file, int animate, int frameMethod, int frames, int version1) {
  // Every failure reports the file name and the reason through the message system and returns 0;
  // success returns 1.
  auto fail = [&](const std::string& why) {
    CaeMsgCall::Message(1, kFeaMsgCannotWrite, {file, CaeString(why)});
    return 0;
  };
  if (file.IsEmpty()) return fail("no file name was given");
  FerVrmlOptions options;
  options.version1 = version1 != 0;
  // The version1 flag wins over animate, so the frame count is not checked for VRML 1.0.
  options.animate = animate != 0 && !options.version1;  // VRML 1.0 has no animation
  options.byFrames = frameMethod != 0;
  if (options.animate && (frames < kMinFrames || frames > kMaxFrames))
    return fail("the number of frames, " + std::to_string(frames) + ", is not within 1 to 100");
  FerScene scene;
  // A still export asks ViewScene for one frame, so frames out of range don't matter then.
  const std::string problem = ViewScene(*this, options.animate, options.animate ? frames : 1, scene, options);
  if (!problem.empty()) return fail(problem);
  std::string error;
  // On failure the writer's error text becomes the reported reason.
  if (!kestrum::writeFileAtomically(std::filesystem::path(file.Str()), SceneTextOf(scene, options).View(), &error))
    return fail(error);
  return 1;
}
