// Drawing a results view headless: the outer faces of the displayed set's mesh in colour bands
// of the colour setting's quantity and component (or the factor of safety), moved by the scaled
// displacement when the deformed shape is shown, the undeformed outline when asked, edges, and
// a legend. The same settings and data always give the same pixels.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "fea/FerResult.h"
#include "fea/FerSafety.h"
#include "fea/FerSettings.h"
#include "kestrum/raster.h"

// How the view looks at the model: from the direction `toward` (model to eye, any length; the
// isometric (1, -1, 1) by default), model z up on the screen (y up when looking along z), then
// zoomed about the picture's centre and moved by a pan in pixels.
struct FerView {
  double toward[3] = {1.0, -1.0, 1.0};
  double zoom = 1.0;
  double panX = 0.0, panY = 0.0;  // pixels, x right, y down
  // Turns the view direction by `right` radians about the screen's vertical and `up` about its
  // horizontal (a drag to the right turns the model's front to the right).
  void Turn(double right, double up);
  // Turns the view direction by `right` radians about the model's z axis, in the sense Turn
  // turns it: the model's z stays up on the screen.
  void TurnAboutZ(double right);
};

// Where a model point lands in the picture: the view's direction fitted into the drawing area,
// then its zoom and pan.
class FerViewMapping {
 public:
  // A direction of zero length or not finite keeps the isometric view.
  void SetView(const FerView& view);
  // Pixel coordinates (x right, y down) and depth (larger nearer).
  kestrum::raster::Point ToPixel(const double xyz[3]) const;
  void Fit(const std::vector<double>& points, int width, int height);
  const double* Right() const { return right_; }
  const double* Toward() const { return toward_; }
  // The middle of the drawing area, pixels.
  double CenterX() const { return width_ / 2.0; }
  double CenterY() const { return height_ / 2.0; }

 private:
  double right_[3] = {0.70710678118654752, 0.70710678118654752, 0.0};
  double up_[3] = {-0.40824829046386302, 0.40824829046386302, 0.81649658092772603};
  double toward_[3] = {0.57735026918962576, -0.57735026918962576, 0.57735026918962576};
  double zoom_ = 1.0, panX_ = 0.0, panY_ = 0.0;
  double scale_ = 1.0, centerX_ = 0.0, centerY_ = 0.0;
  int width_ = 1, height_ = 1;
};

// What the legend says (values in host units).
struct FerLegend {
  std::string setName;
  std::string subset;     // "Load Case 1", "Mode 1: 12.5 Hz"
  std::string quantity;   // "Stress", "Factor of Safety"
  std::string component;  // "von Mises"
  std::string unit;       // host unit text, empty without one
  // What a factor of safety is taken against ("against 430 N/mm^2, ultimate stress of S275").
  std::string against;
  bool banded = false;
  bool byValue = false;  // colour by value: a continuous ramp from minimum to maximum
  double minimum = 0.0, maximum = 0.0;
  std::vector<double> edges;  // band edges from the minimum up, one more than there are bands
  // Values beyond the band range take the end bands: the end labels say "and below"/"and above".
  bool openBelow = false, openAbove = false;
  // Factors of safety: red at the lowest band; with the spectrum, every band that holds values
  // below 1 is warm (red to orange) and every band above 1 cool (green to blue).
  bool lowIsWarm = false;

  // The label of band edge i ("2", or "2 and above" at an open top).
  std::string EdgeLabel(std::size_t i) const;
};

// A symbol drawn: an arrow from `at` to `tip` (model coordinates, deformed), or a mark at `at`
// whose half-width is `size` model units.
struct FerSymbol {
  double at[3] = {0, 0, 0};
  double tip[3] = {0, 0, 0};
  double size = 0.0;
  bool arrow = false;
};

struct FerPicture {
  kestrum::raster::Image image;
  FerLegend legend;
  FerViewMapping mapping;
  // Nodes drawn and the deformation scale used (0 when undeformed).
  int nodesDrawn = 0;
  double deformationScale = 0.0;
  std::vector<FerSymbol> symbols;
  // The local frame's triad (x, y, z tips in pixels from a corner of the picture) when the
  // components are taken in a local frame.
  bool frameShown = false;
  kestrum::raster::Point frameTips[3];
  // Further legend lines: the frame, the symbols, what the results lack.
  std::vector<std::string> notes;
  // What the picture shows, or why it shows nothing.
  std::string status;
  // The legend and status as text lines.
  std::vector<std::string> Describe() const;
};

// The colour of an engine colour code (FerColor); grey for a code it does not name.
kestrum::raster::Rgb FerColorRgb(int code);

// The band colours of a colour style (a FerColorStyle), lowest first.
std::vector<kestrum::raster::Rgb> FerBandColors(int style, int count);
// The band colours a legend is drawn in: FerBandColors, or the factor-of-safety colours when the
// legend says so (with the spectrum and its edges, warm below 1 and cool above; else turned round).
std::vector<kestrum::raster::Rgb> FerLegendColors(const FerLegend& legend, int style, int count);

// Renders the view. `set` is the displayed set (null: `missingName` says which set is gone, or
// nothing is displayed when it is empty).
// `deformFactor` scales the deformed shape on top of the settings (an animation frame's swing).
// `bodies` are the allowables of a material-based factor of safety (each body's yield stress).
// Ranges: the colour setting's range type (1 full, 2 minimum and maximum, 3 maximum and
// increment, 4 minimum and increment) over 2 to 150 bands; method 4 colours by value.
// `view`: where the view looks from (FerView).
FerPicture FerRenderView(const FerDispSettings& settings, const FerResultSet* set, const std::string& missingName,
                         int width, int height, double deformFactor = 1.0, const FerAllowables& bodies = {},
                         const FerView& view = FerView());

// True when the settings show no result at all (colours, deformed shape and symbols all hidden):
// the view then shows the model's bare mesh.
bool FerShowsNoResult(const FerDispSettings& settings);

// The model's bare mesh (null: the model has none, said so), with the settings' edges.
FerPicture FerRenderModel(const FerDispSettings& settings, const FerMesh* mesh, const std::string& modelName, int width,
                          int height, const FerView& view = FerView());

// ---- the view as geometry -------------------------------------------------------------------
// What writers of 3D scenes take from a view: the outer faces of the drawn mesh over the vertices
// they use, and per frame each vertex's position and colour. A vertex's colour is the one the
// picture gives it (its band's colour, the no-value grey) or the plain mesh colour when no
// contours are shown.

// Node indexes into a frame's vertices; the fourth is -1 for a triangle.
using FerSceneFace = std::array<int, 4>;

struct FerSceneFrame {
  std::vector<double> positions;  // x, y, z per vertex
  std::vector<kestrum::raster::Rgb> colors;
};

struct FerScene {
  std::vector<FerSceneFace> faces;
  std::vector<FerSceneFrame> frames;
  bool contoured = false;  // the colours are contour bands
  // The legend and status lines of the first frame.
  std::vector<std::string> description;
};

// One frame of the view: the deformed shape's swing and the subset shown (0 keeps the view's).
struct FerSceneView {
  double deformFactor = 1.0;
  int subset = 0;
};

// The view of `set` in one frame per entry of `views` (with the bodies' allowables the window uses).
FerScene FerBuildScene(const FerDispSettings& settings, const FerResultSet& set, const std::vector<FerSceneView>& views,
                       const FerAllowables& bodies = {});
// The model's bare mesh as one frame.
FerScene FerBuildModelScene(const FerMesh& mesh);
