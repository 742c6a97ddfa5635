/*
 * Judges a solved result set by the doctor's tests: the meshing error, stresses against each
 * material's yield, and design limits (factor of safety, buckling load factor, frequency band,
 * temperature band). It also gives figures no test scores, such as the worst tetrahedron's shape.
 * Each Test call only judges and returns passed, failed or not judged; each Diagnose call judges
 * the same way and then repaints the results view through Show. The display's band count is shared
 * with FerState: an error picture keeps there the count it replaced, and ResetDisplay, EndPictures
 * or the next other picture give it back. JudgeSafety reads minFOS_ as JudgeValidity leaves it.
 */
#include "fea/FerDoctor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "amg/CaeList.h"
#include "amg/CaeMaterial.h"
#include "doctor/ErrorEstimate.h"
#include "doctor/ErrorPlaces.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AnlTypes.h"
#include "fea/FerResult.h"
#include "fea/FerState.h"

namespace {

// Short names for the three statuses every judge returns.
constexpr int kPassed = kFerPassed;
constexpr int kFailed = kFerFailed;
constexpr int kNotApplicable = kFerNotJudged;

// Sets every value of a set's error estimate to 0: the solver's spread of a field that is
// round-off is noise over noise, tens of percent, and the picture of it would say so.
void ClearErrorPicture(FerResultSet& set) {
  // A set with no error-estimate result has nothing to clear. The ids are kept and only the values
  // become 0, one for each value stored.
  FerResult* error = set.FindResult(FerQtyErrorEstimate);
  if (!error) return;
  for (int s = 0; s < error->NumNodalSubsets(); ++s) {
    std::vector<long> ids = error->NodeIds(s);
    std::vector<double> zeros(error->NodeValues(s).size(), 0.0);
    error->SetNodalData(s, std::move(ids), std::move(zeros));
  }
}

// Component bits of the colour setting.
constexpr int kFirstComponent = 1;      // von Mises, the temperature, the error
constexpr int kMagnitudeComponent = 8;  // displacement magnitude
// The error display: two bands, below and above the allowed error.
constexpr int kErrorBands = 2;
// Colour range types: 2 a stored minimum and maximum.
constexpr int kRangeMinMax = 2;

int Status(bool passed) { return passed ? kPassed : kFailed; }

// An error picture is known only by its result and its band count, so an error-estimate display
// the user set to two bands reads as one too.
bool IsErrorPicture(const FerColorSetting& color) {
  return color.GetResult() == FerQtyErrorEstimate && color.GetNumberIntervals() == kErrorBands;
}

// Gives the display's colours back the band count the error picture held; false when there was
// none to give (none held, or the user has chosen another count since).
bool GiveBackBands(FerState& state, FerDispSettings& settings) {
  // The held count is cleared first, whether or not it can be given back, so it is never given
  // back twice. For example, the user's 10 bands, held while the error picture shows 2, are set
  // back to 10.
  const int held = state.DoctorHeldBands();
  state.SetDoctorHeldBands(0);
  FerColorSetting color = settings.GetColorSettings();
  if (held <= 0 || color.GetNumberIntervals() != kErrorBands) return false;
  color.SetNumberIntervals(held);
  settings.SetColorSettings(color);
  return true;
}

// After a picture of the doctor's: an error picture holds the count it replaced (an error picture
// after another keeps the first one's), any other gives it back.
void KeepUsersBands(FerState& state, int before, FerDispSettings& settings) {
  // `before` is the band count just before the picture's change. Any picture other than an error
  // picture gives back what an earlier error picture held.
  if (!IsErrorPicture(settings.GetColorSettings())) {
    GiveBackBands(state, settings);
    return;
  }
  // The first error picture stores the user's count. A second one sees 2 before it and leaves the
  // stored count alone: 10, then an error picture stores 10, then another error picture still
  // holds 10. With nothing held yet, even a count of 2 is stored.
  if (before != kErrorBands || state.DoctorHeldBands() <= 0) state.SetDoctorHeldBands(before);
}

CaeMaterial* MaterialOf(AnlSubModel* sub) { return sub ? sub->GetMaterial() : nullptr; }

// The yield of a material: its first row's (the rows' order is the material's); 0 without rows.
double YieldOf(const CaeMaterial* material) {
  // Reads the properties at the first listed temperature. A material whose properties cannot be
  // read there has yield 0, and StressPeaks then does not judge its sub-model.
  if (!material) return 0.0;
  CaeArray<double> temperatures;
  if (material->GetTemps(temperatures) < 1) return 0.0;
  double values[CaeMaterial::kPropCount] = {};
  if (!material->GetProp(temperatures[0], values)) return 0.0;
  return values[CaeMaterial::kYield];
}

// Sub-models marked as erased are left out; a null model gives none.
std::vector<AnlSubModel*> LiveSubModels(AnlModel* model) {
  std::vector<AnlSubModel*> subs;
  if (!model) return subs;
  for (int i = 0; i < model->NumSubModels(); ++i)
    if (AnlSubModel* sub = model->GetSubModel(i); sub && !sub->IsMarkedAsErased()) subs.push_back(sub);
  return subs;
}

double Distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void Sub(const double a[3], const double b[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

// The scalar triple product a · (b × c), which is six times a tetrahedron's signed volume when
// given its three edges from one corner.
double Det(const double a[3], const double b[3], const double c[3]) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Half the length of the cross product of two edges from corner `a`.
double TriangleArea(const double a[3], const double b[3], const double c[3]) {
  double u[3], v[3];
  Sub(b, a, u);
  Sub(c, a, v);
  const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// What the error estimate cannot tell: where the peak stress sits (at a sharp inner corner or
// where the part is held, no mesh converges, and its own estimate is no guide), and whether a wall
// bends with fewer than three linear elements through it. The corners and walls are found on the
// model's meshes and bodies: without a model, neither is.
void JudgeWhereErrorsCannotFall(AnlModel* model, const FerResultSet& set, const fea_detail::ElementErrors& errors,
                                FerResultSet::MeshingError& judged) {
  using Peak = FerResultSet::MeshingError::Peak;
  // The peak is judged only for static stress sets judged by stress, and only when the estimate
  // set a peak node (peakNode keeps its 0 default otherwise).
  if (set.AnalType() == AnlStress && errors.quantityType == FerQtyStress && errors.peakNode != 0) {
    judged.peak = errors.peakPercent;
    double at[3] = {0.0, 0.0, 0.0};
    // A sharp inner corner outranks a held place, and its reported place is the corner's point on
    // the edge. Otherwise the place is the node's own, and stays at the origin if the node cannot
    // be found.
    if (model && fea_detail::AtSharpInnerCorner(*model, set, errors.peakNode, at)) {
      judged.peakPlace = Peak::AtSharpInnerCorner;
    } else {
      fea_detail::NodePlace(set, errors.peakNode, at);
      if (fea_detail::NearHeldNode(set, errors.peakNode)) judged.peakPlace = Peak::WhereHeld;
    }
    judged.peakAt = {at[0], at[1], at[2]};
  }
  // The wall search needs the model's meshes and bodies; the peak above needs the model only for
  // the corner test.
  if (!model) return;
  if (const std::optional<fea_detail::ThinLinearWall> wall = fea_detail::ThinLinearWallInBending(*model, set)) {
    judged.thinWall = wall->thickness;
    judged.thinWallElement = wall->elementSize;
  }
}

}  // namespace

FerDoctor::FerDoctor(int) {
  // Takes the set shown in the current results view and the current analysis model. It copies the
  // view's settings so ResetDisplay can restore them; haveSaved_ is set only when the view has a
  // display to read.
  FerState* state = FerState::GetState();
  CaeFerInterface* view = state ? state->GetInterface() : nullptr;
  if (view) {
    set_ = view->GetResultSet();
    FerDisplay* display = nullptr;
    view->GetFerSettings(display, saved_);
    haveSaved_ = display != nullptr;
  }
  if (AnlControl* control = AnlControl::GetCurrent()) model_ = control->CurrentAnlModel();
}

// Judges the given set and model, but still saves the current view's settings, whichever set that
// view is showing.
FerDoctor::FerDoctor(FerResultSet* set, AnlModel* model) : set_(set), model_(model) {
  FerState* state = FerState::GetState();
  if (CaeFerInterface* view = state ? state->GetInterface() : nullptr) {
    FerDisplay* display = nullptr;
    view->GetFerSettings(display, saved_);
    haveSaved_ = display != nullptr;
  }
}

FerDoctor::~FerDoctor() = default;

template <class Change>
void FerDoctor::Show(Change change) {
  FerState* state = FerState::GetState();
  CaeFerInterface* view = state ? state->GetInterface() : nullptr;
  // Without a view, a set or a display nothing is drawn, and the held band count is left as it
  // was.
  if (!view || !set_) return;
  FerDisplay* display = nullptr;
  FerDispSettings settings;
  view->GetFerSettings(display, settings);
  if (!display) return;
  // The picture always shows this set from its first subset; `change` may pick another subset.
  settings.SetResultSet(set_->Name());
  settings.SetResultSubSet(1);
  // Read before the change, so that KeepUsersBands knows what an error picture replaces.
  const int bandsBefore = settings.GetColorSettings().GetNumberIntervals();
  change(settings);
  KeepUsersBands(*state, bandsBefore, settings);
  view->SetFerSettings(display, settings);
  // The finding is drawn at once: the window may be shown (or pictured) before anything else redraws it.
  state->UpdateImage();
}

void FerDoctor::ResetDisplay() {
  FerState* state = FerState::GetState();
  CaeFerInterface* view = state ? state->GetInterface() : nullptr;
  // Only settings saved at construction can be restored.
  if (!view || !haveSaved_) return;
  FerDisplay* display = nullptr;
  FerDispSettings current;
  view->GetFerSettings(display, current);
  if (!display) return;
  FerDispSettings restored = saved_;
  // The held count is cleared here. It replaces the saved count only when the saved settings
  // themselves read two bands.
  GiveBackBands(*state, restored);
  view->SetFerSettings(display, restored);
  state->UpdateImage();
}

void FerDoctor::EndPictures() {
  FerState* state = FerState::GetState();
  CaeFerInterface* view = state ? state->GetInterface() : nullptr;
  if (!view) return;
  FerDisplay* display = nullptr;
  FerDispSettings settings;
  view->GetFerSettings(display, settings);
  // With no display to repaint, the held count is dropped rather than kept for a later picture.
  if (!display) {
    state->SetDoctorHeldBands(0);
    return;
  }
  // If nothing was given back, nothing changed, so there is no repaint.
  if (!GiveBackBands(*state, settings)) return;
  view->SetFerSettings(display, settings);
  state->UpdateImage();
}

int FerDoctor::QuantityType() const { return set_ ? fea_detail::ErrorQuantity(*set_) : 0; }

// --- meshing error ---------------------------------------------------------------------------

int FerDoctor::TestQuality(int type, double maxErrorPercent) { return JudgeQuality(type, maxErrorPercent, false); }

int FerDoctor::DiagnoseQuality(int type, double maxErrorPercent) { return JudgeQuality(type, maxErrorPercent, true); }

int FerDoctor::JudgeQuality(int type, double maxErrorPercent, bool show) {
  // Not applicable for a set of another analysis type, or when EstimateErrors finds nothing to
  // judge. LargestModulus supplies the static-stress round-off floor; with no model it is 0 and no
  // floor applies.
  if (!set_ || set_->AnalType() != type) return kNotApplicable;
  fea_detail::ElementErrors errors;
  if (!fea_detail::EstimateErrors(*set_, QuantityType(), errors, fea_detail::LargestModulus(model_)))
    return kNotApplicable;
  maxError_ = errors.maxPercent;
  FerResultSet::MeshingError judged{maxError_, maxErrorPercent, errors.bodyPercent};
  JudgeWhereErrorsCannotFall(model_, *set_, errors, judged);
  // The set keeps the finding (the measured and allowed error, the error over the body, the peak
  // and its place) whether or not it is shown.
  set_->SetMeshingError(judged);
  // A round-off field's solver estimate is zeroed so its picture does not show noise.
  if (errors.roundOff) ClearErrorPicture(*set_);
  if (show) {
    // Sets whose solver gives no estimate get the doctor's, at the nodes, to be shown.
    if (!errors.fromSolver) {
      // The doctor's own estimate is written into subset 0 of an error-estimate result, created on
      // first use and reused afterwards, so the view can colour it like a solver's estimate.
      FerResult* shown = set_->FindResult(FerQtyErrorEstimate);
      if (!shown) {
        shown = new FerResult(FerQtyErrorEstimate);
        shown->SetFieldValue(1);
        set_->AddResult(shown);
      }
      shown->SetNodalData(0, errors.nodeIds, errors.nodePercent);
    }
    Show([&](FerDispSettings& settings) {
      FerColorSetting color = settings.GetColorSettings();
      color.SetResult(FerQtyErrorEstimate);
      color.SetComponent(kFirstComponent);
      color.Visible(1);
      color.Average(1);
      color.UseFactorOfSafety(0);
      color.SetMethod(0);
      color.SetRangeType(kRangeMinMax);
      // Two bands over 0 to twice the allowed error meet at the allowed error. At 5 % the bands
      // are 0 to 5 and 5 to 10, and any element above 5 % falls in the upper band.
      color.SetRange(0.0, 2.0 * maxErrorPercent, maxErrorPercent);
      color.SetNumberIntervals(kErrorBands);
      settings.SetColorSettings(color);
    });
  }
  // Passes when the largest element error is at most the allowed one, even when that error sits at
  // a corner or a held place.
  return Status(maxError_ <= maxErrorPercent);
}

// --- stresses against yield ------------------------------------------------------------------

bool FerDoctor::StressPeaks(std::vector<SubModelPeak>& peaks) const {
  // A false return leaves `peaks` empty.
  peaks.clear();
  const FerResult* stress = set_ ? set_->FindResult(FerQtyStress) : nullptr;
  if (!stress || stress->NumNodalSubsets() == 0) return false;
  const int components = stress->NumComponents();
  const std::vector<AnlSubModel*> subs = LiveSubModels(model_);
  for (AnlSubModel* sub : subs) {
    SubModelPeak peak;
    peak.yield = YieldOf(MaterialOf(sub));
    // Sub-models without a positive yield are not judged at all.
    if (!(peak.yield > 0.0)) continue;
    // The sub-model's nodes; a single sub-model owns every node of the results.
    std::unordered_set<long> own;
    AmgMesh* mesh = sub->Mesh();
    // With several sub-models, each takes the nodes of its own mesh, and one without mesh nodes is
    // skipped. A single sub-model keeps `own` empty, which below means every node.
    if (mesh && mesh->NumNodes() > 0 && subs.size() > 1) {
      CaeList<CaeNode> nodes;
      mesh->Nodes(nodes);
      for (CaeNode* node : nodes) own.insert(node->Id());
    } else if (subs.size() > 1) {
      continue;
    }
    for (int s = 0; s < stress->NumNodalSubsets(); ++s) {
      const std::vector<long>& ids = stress->NodeIds(s);
      const std::vector<double>& values = stress->NodeValues(s);
      for (std::size_t i = 0; i < ids.size(); ++i)
        if (own.empty() || own.count(ids[i])) peak.vonMises = std::max(peak.vonMises, values[i * components]);
    }
    peaks.push_back(peak);
  }
  return !peaks.empty();
}

int FerDoctor::TestValidity(int type) { return JudgeValidity(type, false); }

int FerDoctor::DiagnoseValidity(int type) { return JudgeValidity(type, true); }

int FerDoctor::JudgeValidity(int type, bool show) {
  // Only a static stress set, asked for as such, is judged; if no sub-model can be judged, the
  // result is not applicable.
  if (!set_ || type != AnlStress || set_->AnalType() != AnlStress) return kNotApplicable;
  std::vector<SubModelPeak> peaks;
  if (!StressPeaks(peaks)) return kNotApplicable;
  bool within = true;
  minFOS_ = std::numeric_limits<double>::infinity();
  double governingYield = peaks.front().yield;
  for (const SubModelPeak& p : peaks) {
    // Within only when every sub-model's peak is at most its own yield.
    within = within && p.vonMises <= p.yield;
    const double fos = p.vonMises > 0.0 ? p.yield / p.vonMises : std::numeric_limits<double>::infinity();
    // The smallest ratio of yield to peak sets minFOS_ and the yield shown. Peaks of 100 against a
    // yield of 250 and 200 against 300 give 2.5 and 1.5, so minFOS_ is 1.5 and the governing yield
    // is 300. A zero peak gives infinity.
    if (fos < minFOS_) {
      minFOS_ = fos;
      governingYield = p.yield;
    }
  }
  // When every peak is zero, the largest finite double stands for no limit.
  if (!std::isfinite(minFOS_)) minFOS_ = std::numeric_limits<double>::max();
  if (show) {
    Show([&](FerDispSettings& settings) {
      FerColorSetting color = settings.GetColorSettings();
      color.SetResult(FerQtyStress);
      color.SetComponent(kFirstComponent);
      color.Visible(1);
      color.Average(1);
      // The material-based factor: each body's stresses against its own material's yield, as the
      // test judges them. The value, the governing yield, is what the sheet offers for a value of
      // the user's own.
      color.UseFactorOfSafety(FerSafetyMaterialYield);
      color.SetFactorOfSafetyValue(governingYield);
      color.SetFactorOfSafetyValueIs(CaeString());
      color.SetRangeType(1);
      settings.SetColorSettings(color);
      FerDeformedSetting deformed = settings.GetDeformedSettings();
      deformed.SetResult(FerQtyDisplacement);
      // The deformed shape is shown only when the set has displacements.
      deformed.Visible(set_->FindResult(FerQtyDisplacement) != nullptr);
      settings.SetDeformedSettings(deformed);
    });
  }
  return Status(within);
}

// --- design criteria -------------------------------------------------------------------------

int FerDoctor::TestDesign(int type, double minimum) {
  if (type == AnlStress) return JudgeSafety(minimum, false);
  if (type == AnlBuckling) return JudgeBuckling(minimum, false);
  return kNotApplicable;
}

int FerDoctor::DiagnoseDesign(int type, double minimum) {
  if (type == AnlStress) return JudgeSafety(minimum, true);
  if (type == AnlBuckling) return JudgeBuckling(minimum, true);
  return kNotApplicable;
}

int FerDoctor::TestDesign(int type, double lower, double upper) {
  if (type == AnlVibration) return JudgeFrequencies(lower, upper, false);
  if (type == AnlHeatTransfer) return JudgeTemperatures(lower, upper, false);
  return kNotApplicable;
}

int FerDoctor::DiagnoseDesign(int type, double lower, double upper) {
  if (type == AnlVibration) return JudgeFrequencies(lower, upper, true);
  if (type == AnlHeatTransfer) return JudgeTemperatures(lower, upper, true);
  return kNotApplicable;
}

int FerDoctor::JudgeSafety(double minimum, bool show) {
  // JudgeValidity sets minFOS_. Only whether validity could be judged is carried over, not its
  // pass or fail, and the picture shown is the validity picture.
  const int valid = JudgeValidity(AnlStress, show);
  if (valid == kNotApplicable) return kNotApplicable;
  return Status(minFOS_ >= minimum);
}

namespace {

// The subset (1-based) to show with a mode on the deformed shape.
void ShowMode(FerDispSettings& settings, const FerResultSet& set, int subset) {
  // Picks the mode's subset and colours the displacement magnitude on the deformed shape.
  settings.SetResultSubSet(subset);
  FerColorSetting color = settings.GetColorSettings();
  color.SetResult(FerQtyDisplacement);
  color.SetComponent(kMagnitudeComponent);
  color.Visible(1);
  color.Average(1);
  color.UseFactorOfSafety(0);
  color.SetRangeType(1);
  settings.SetColorSettings(color);
  FerDeformedSetting deformed = settings.GetDeformedSettings();
  deformed.SetResult(FerQtyDisplacement);
  deformed.Visible(set.FindResult(FerQtyDisplacement) != nullptr);
  settings.SetDeformedSettings(deformed);
}

}  // namespace

int FerDoctor::JudgeBuckling(double minimum, bool show) {
  if (!set_ || set_->AnalType() != AnlBuckling || set_->NumSubSets() == 0) return kNotApplicable;
  // `lowest` holds the 1-based subset of the smallest positive load factor; while it is 0, the
  // first positive factor is taken whatever minFOS_ holds. Factors -2, 3.5 and 1.8 give minFOS_
  // 1.8 and lowest 3, with negative factors left out.
  int lowest = 0;
  for (int i = 0; i < set_->NumSubSets(); ++i) {
    const double factor = set_->GetSubSet(i)->GetValue();
    if (factor > 0.0 && (lowest == 0 || factor < minFOS_)) {
      minFOS_ = factor;
      lowest = i + 1;
    }
  }
  // No positive factor: the structure does not buckle under these loads at any multiple.
  if (lowest == 0) return kNotApplicable;
  if (show) Show([&](FerDispSettings& settings) { ShowMode(settings, *set_, lowest); });
  // Passes when the lowest positive load factor is at least `minimum`.
  return Status(minFOS_ >= minimum);
}

int FerDoctor::JudgeFrequencies(double lower, double upper, bool show) {
  if (!set_ || set_->AnalType() != AnlVibration || set_->NumSubSets() == 0) return kNotApplicable;
  int outside = 0;
  // Stops at the first mode outside the band, numbered from 1: modes at 80 and 210 against a band
  // of 50 to 200 give outside = 2. The limits themselves count as inside.
  for (int i = 0; i < set_->NumSubSets() && outside == 0; ++i) {
    const double f = set_->GetSubSet(i)->GetValue();
    if (f < lower || f > upper) outside = i + 1;
  }
  // The failing mode is shown, or the first mode when all pass.
  if (show) Show([&](FerDispSettings& settings) { ShowMode(settings, *set_, outside ? outside : 1); });
  return Status(outside == 0);
}

int FerDoctor::JudgeTemperatures(double lower, double upper, bool show) {
  if (!set_ || set_->AnalType() != AnlHeatTransfer) return kNotApplicable;
  const FerResult* temperature = set_->FindResult(FerQtyTemperature);
  if (!temperature || temperature->NumNodalSubsets() == 0) return kNotApplicable;
  bool within = true;
  for (int s = 0; s < temperature->NumNodalSubsets() && within; ++s) {
    double low = 0.0, high = 0.0;
    // Each subset's whole range of component 0 must lie within the limits. A subset whose range
    // cannot be read keeps the verdict so far, and the first failing subset ends the loop.
    if (temperature->Range(s, 0, low, high)) within = low >= lower && high <= upper;
  }
  if (show) {
    Show([&](FerDispSettings& settings) {
      FerColorSetting color = settings.GetColorSettings();
      color.SetResult(FerQtyTemperature);
      color.SetComponent(kFirstComponent);
      color.Visible(1);
      color.Average(1);
      color.UseFactorOfSafety(0);
      color.SetRangeType(kRangeMinMax);
      // The colours span exactly the allowed band, so temperatures outside it show past either
      // end.
      color.SetRange(lower, upper, 0.0);
      settings.SetColorSettings(color);
      FerDeformedSetting deformed = settings.GetDeformedSettings();
      // Temperatures are shown on the undeformed body.
      deformed.Visible(0);
      settings.SetDeformedSettings(deformed);
    });
  }
  return Status(within);
}

// --- what no test judges ---------------------------------------------------------------------

FerElementShape FerDoctor::MeasureTet(const double p[][3], int nodes) {
  FerElementShape shape;
  double longest = 0.0;
  // The longest of the six edges, over every pair of corners.
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) longest = std::max(longest, Distance(p[i], p[j]));
  double e1[3], e2[3], e3[3];
  Sub(p[1], p[0], e1);
  Sub(p[2], p[0], e2);
  Sub(p[3], p[0], e3);
  // Signed volume: its sign follows the corner order, so an inverted element gives a negative
  // value.
  const double volume = Det(e1, e2, e3) / 6.0;
  const double area = TriangleArea(p[0], p[1], p[2]) + TriangleArea(p[0], p[1], p[3]) + TriangleArea(p[0], p[2], p[3]) +
                      TriangleArea(p[1], p[2], p[3]);
  // Longest edge over the inscribed sphere's radius, scaled so that a regular tetrahedron gives 1.
  const double inradius = area > 0.0 ? 3.0 * std::fabs(volume) / area : 0.0;
  // For a regular tetrahedron of edge a the inradius is a/(2√6), so the ratio reads 1. A flat
  // element with no volume reads infinity.
  shape.aspectRatio =
      inradius > 0.0 ? longest / (2.0 * std::sqrt(6.0) * inradius) : std::numeric_limits<double>::infinity();
  // At each corner, the volume of its three edges over their lengths; sqrt(2) scales the
  // regular corner to 1. The sign follows the node order: negative for an inverted element.
  const int others[4][3] = {{1, 2, 3}, {2, 0, 3}, {0, 1, 3}, {1, 0, 2}};
  // The table lists each corner's three neighbours in an order that gives every corner the same
  // sign as the element's volume.
  double smallest = std::numeric_limits<double>::infinity();
  for (int c = 0; c < 4; ++c) {
    double a[3], b[3], d[3];
    Sub(p[others[c][0]], p[c], a);
    Sub(p[others[c][1]], p[c], b);
    Sub(p[others[c][2]], p[c], d);
    const double lengths =
        Distance(p[others[c][0]], p[c]) * Distance(p[others[c][1]], p[c]) * Distance(p[others[c][2]], p[c]);
    // For a regular corner the determinant over the three lengths is 1/√2, so √2 brings it to 1. A
    // corner with a zero-length edge gives 0.
    const double j = lengths > 0.0 ? std::sqrt(2.0) * Det(a, b, d) / lengths : 0.0;
    smallest = std::min(smallest, j);
  }
  shape.scaledJacobian = smallest;
  // Midside nodes 4 to 9 are read as lying on the edges in the order of the table below.
  if (nodes >= 10) {
    const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    for (int k = 0; k < 6; ++k) {
      const double* a = p[edges[k][0]];
      const double* b = p[edges[k][1]];
      const double middle[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
      const double length = Distance(a, b);
      if (length > 0.0)
        shape.midsideDistortion = std::max(shape.midsideDistortion, Distance(p[4 + k], middle) / length);
    }
  }
  return shape;
}

bool FerDoctor::WorstElementShape(FerElementShape& worst) const {
  const FerMesh* mesh = set_ ? set_->Mesh() : nullptr;
  if (!mesh) return false;
  std::unordered_map<long, std::size_t> index;
  for (std::size_t i = 0; i < mesh->nodeIds.size(); ++i) index.emplace(mesh->nodeIds[i], i);
  bool any = false;
  for (int e = 0; e < mesh->NumElements(); ++e) {
    const int type = mesh->elementTypes[e];
    // Only tetrahedra are measured; other element types are passed over.
    if (type != FerMesh::kTet4 && type != FerMesh::kTet10) continue;
    const int n = type == FerMesh::kTet10 ? 10 : 4;
    double points[10][3];
    // An element listing fewer nodes than its type needs, or a node missing from the mesh's node
    // list, is skipped.
    bool complete = mesh->elementStarts[e + 1] - mesh->elementStarts[e] >= static_cast<std::size_t>(n);
    for (int k = 0; k < n && complete; ++k) {
      const auto found = index.find(mesh->elementNodes[mesh->elementStarts[e] + k]);
      if (found == index.end()) {
        complete = false;
        break;
      }
      for (int a = 0; a < 3; ++a) points[k][a] = mesh->coordinates[found->second * 3 + a];
    }
    if (!complete) continue;
    const FerElementShape shape = MeasureTet(points, n);
    // The first measured element seeds every figure. After it, each figure is the worst over
    // elements on its own, so the three may come from different elements.
    if (!any) worst = shape;
    worst.aspectRatio = std::max(worst.aspectRatio, shape.aspectRatio);
    worst.scaledJacobian = std::min(worst.scaledJacobian, shape.scaledJacobian);
    worst.midsideDistortion = std::max(worst.midsideDistortion, shape.midsideDistortion);
    any = true;
  }
  // False when no tetrahedron could be measured.
  return any;
}

double FerDoctor::DisplacementToSize() const {
  const FerMesh* mesh = set_ ? set_->Mesh() : nullptr;
  const FerResult* displacement = set_ ? set_->FindResult(FerQtyDisplacement) : nullptr;
  if (!mesh || mesh->NumNodes() == 0 || !displacement) return 0.0;
  double low[3], high[3];
  // The bounding box of the set's mesh nodes, seeded from the first node.
  for (int a = 0; a < 3; ++a) low[a] = high[a] = mesh->coordinates[a];
  for (std::size_t i = 0; i < mesh->coordinates.size(); ++i) {
    low[i % 3] = std::min(low[i % 3], mesh->coordinates[i]);
    high[i % 3] = std::max(high[i % 3], mesh->coordinates[i]);
  }
  const double diagonal = Distance(low, high);
  double largest = 0.0;
  for (int s = 0; s < displacement->NumNodalSubsets(); ++s) {
    double minimum = 0.0, maximum = 0.0;
    // Takes the largest maximum of component 3 over all subsets; subsets whose range cannot be
    // read are passed over.
    if (displacement->Range(s, 3, minimum, maximum)) largest = std::max(largest, maximum);
  }
  // For example, a largest value of 2 on a 200 diagonal gives 0.01. The result is 0 when the box
  // has no extent.
  return diagonal > 0.0 ? largest / diagonal : 0.0;
}

bool FerDoctor::TemperaturesBeyondMaterials() const {
  const FerResult* temperature = set_ ? set_->FindResult(FerQtyTemperature) : nullptr;
  if (!temperature) return false;
  // The range of component 0 over every subset. `low` starts at +infinity, so if no subset can be
  // read, low stays above high.
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (int s = 0; s < temperature->NumNodalSubsets(); ++s) {
    double a = 0.0, b = 0.0;
    if (temperature->Range(s, 0, a, b)) {
      low = std::min(low, a);
      high = std::max(high, b);
    }
  }
  if (low > high) return false;
  for (AnlSubModel* sub : LiveSubModels(model_)) {
    const CaeMaterial* material = MaterialOf(sub);
    CaeArray<double> rows;
    // A material with fewer than two temperature rows is not checked.
    if (!material || material->GetTemps(rows) < 2) continue;
    double first = rows[0], last = rows[0];
    for (int i = 1; i < rows.Count(); ++i) {
      first = std::min(first, rows[i]);
      last = std::max(last, rows[i]);
    }
    // True as soon as the results go below or above the temperature rows of any one material: rows
    // at 20 and 200 against results from 15 to 150 read true.
    if (low < first || high > last) return true;
  }
  return false;
}
