/*
 * Keeps the current results display and results state as process-wide pointers; SetCurrent and
 * SetState register the engine reset that clears them, and each destructor clears its pointer if
 * it is the current one. FerReader reads a solver results file into a new result set of the
 * current model, or, without a model, into the set FerState keeps. CaeFerInterface finds the
 * displayed set and builds the model's mesh and material allowables for the display. FerState
 * picks a default display, steps animation frames, and exports the displayed set as neutral text.
 */
#include "fea/FerState.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>

#include "amg/CaeMaterial.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeProgress.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/CaeElem.h"
#include "fea/FrdReader.h"

#include "EngineReset.h"
#include "fea/FeaMessages.h"
#include "fea/FerResult.h"
#include "kestrum/atomic_file.h"

namespace {

// Neither pointer owns its object.
FerDisplay* g_display = nullptr;
FerState* g_state = nullptr;

}  // namespace

namespace fea_detail {

void ResetResultsState() {
  g_display = nullptr;
  g_state = nullptr;
}

}  // namespace fea_detail

// --- FerDisplay ----------------------------------------------------------------------------

FerDisplay::FerDisplay() = default;

FerDisplay::~FerDisplay() {
  if (g_display == this) g_display = nullptr;
}

FerDisplay* FerDisplay::GetCurrent() { return g_display; }

// Returns the previous display so that the caller can restore it.
FerDisplay* FerDisplay::SetCurrent(FerDisplay* display) {
  fea_detail::RegisterEngineReset();
  FerDisplay* previous = g_display;
  g_display = display;
  return previous;
}

void FerDisplay::UnSetCurrent() { g_display = nullptr; }

// Clears the pointer only while this display is still the current one.
void FerDisplay::UnSetCurrent(FerDisplay* display) {
  if (g_display == display) g_display = nullptr;
}

// --- FerReader and CaeFerInterface ---------------------------------------------------------

void FerReader::AddResltCaseNames(const CaeString& first, const CaeString& second) {
  names_.emplace_back(first, second);
}

namespace {

// Atomic, so the hook can be swapped while another thread reports a refusal.
std::atomic<FerReader::RefusalHook> refusalHook{nullptr};

}  // namespace

// The message is always raised; the hook, when set, also receives its text.
void FerReader::ReportRefused(const CaeString& file, const std::string& why) {
  const CaeArray<CaeString> args = {file, CaeString(why)};
  CaeMsgCall::Message(1, kFeaMsgResultsDamaged, args);
  if (const RefusalHook hook = refusalHook.load()) hook(CaeMsgTxt::GetMessage(kFeaMsgResultsDamaged, args));
}

FerReader::RefusalHook FerReader::SetRefusalHook(RefusalHook hook) { return refusalHook.exchange(hook); }

int FerReader::Read(const CaeUnitSystem& units) {
  // Cleared first, so after a failure made_ never points to a set from an earlier read.
  made_ = nullptr;
  const CaeLongStep step(CaeString("reading the results ") +
                         CaeString(std::filesystem::path(file_.Str()).filename().string()));
  if (job_) {
    const CaeString& jobName = job_->Name().IsEmpty() ? job_->BaseName() : job_->Name();
    // A job with a solve record must still match its solved files, and a failed job is refused.
    // Any other job is only reported as unrecorded, and reading goes on.
    if (job_->SolveRecord()) {
      if (const kestrum::Status same = job_->CheckSolvedFiles(); !same) {
        ReportRefused(file_, same.problem().message);
        return 0;
      }
    } else if (job_->Failed()) {
      ReportRefused(file_, "the analysis " + std::string(jobName.Str()) + " failed: " + job_->FailureReason().Str());
      return 0;
    } else {
      CaeMsgCall::Message(0, kFeaMsgResultsUnrecorded, {jobName});
    }
  }
  AnlModel* model = model_;
  if (!model)
    if (AnlControl* control = AnlControl::GetCurrent()) model = control->CurrentAnlModel();
  // The set is named after the first case name given, or else after the file's stem.
  const CaeString name =
      names_.empty() ? CaeString(std::filesystem::path(file_.Str()).stem().string()) : names_.front().first;
  kestrum::Status read = kestrum::Ok();
  if (model) {
    // The reader obtains its target set through this call, which creates the set in the model and
    // keeps it in made_.
    auto target = [&] { return made_ = model->NewResultSet(name); };
    read = FrdReader::Read(file_.Str(), type_ >= 0 ? static_cast<AnlType>(type_) : model->Type(), units, target);
  } else if (FerState* state = FerState::GetState()) {
    auto set = std::make_unique<FerResultSet>(name);
    read = FrdReader::Read(file_.Str(), type_ >= 0 ? static_cast<AnlType>(type_) : AnlStress, units, *set);
    // The state keeps the set only when reading succeeded, and that replaces any set it kept
    // before.
    if (read) made_ = state->KeepResultSet(std::move(set));
  } else {
    read = kestrum::Problem{"there is no model and no results state for the results", file_.Str(), 0};
  }
  if (read) return 1;
  // made_ is cleared on failure, so a failed read reports no set.
  made_ = nullptr;
  ReportRefused(file_, read.problem().Describe());
  return 0;
}

FerReader* CaeFerInterface::Reader(const CaeString& resultsFile, int) { return new FerReader(resultsFile); }

// Only the set named in the current display's settings is returned: first from the current model,
// then from the state's kept set if the name matches.
FerResultSet* CaeFerInterface::GetResultSet() {
  FerDisplay* display = FerDisplay::GetCurrent();
  if (!display) return nullptr;
  const CaeString& name = display->Settings().GetResultSet();
  if (name.IsEmpty()) return nullptr;
  if (AnlControl* control = AnlControl::GetCurrent())
    if (AnlModel* model = control->CurrentAnlModel())
      if (FerResultSet* set = model->FindResultSet(name)) {
        // A set read from a drawing brings its mesh and values in when it is first wanted.
        set->LoadData(FerResultSet::DataUse::Shown);
        return set;
      }
  FerState* state = FerState::GetState();
  FerResultSet* kept = state ? state->KeptResultSet() : nullptr;
  return kept && kept->Name() == name ? kept : nullptr;
}

namespace {

// The solver's element type of an engine element; 0 for one the results display does not draw.
int SolverTypeOf(const CaeElem& element) {
  const bool quadratic = element.Order() == CaeElemQuadratic;
  // Every element that is not a solid is taken as a shell triangle; an element whose node count
  // does not fit its type is left out by AddMesh.
  if (element.Type() == CaeElemSolid) return quadratic ? FerMesh::kTet10 : FerMesh::kTet4;
  return quadratic ? FerMesh::kTri6 : FerMesh::kTri3;
}

// `known` is shared across sub-models, so a node shared between them is listed once. Elements are
// added as they come.
void AddMesh(const AmgMesh& amg, FerMesh& mesh, std::unordered_set<long>& known) {
  CaeList<CaeNode> nodes;
  amg.Nodes(nodes);
  for (CaeNode* node : nodes) {
    if (!known.insert(node->Id()).second) continue;
    mesh.nodeIds.push_back(node->Id());
    const CaeVector& at = node->Coordinate();
    mesh.coordinates.insert(mesh.coordinates.end(), {at.X(), at.Y(), at.Z()});
  }
  CaeList<CaeElem> elements;
  amg.Elements(elements);
  for (CaeElem* element : elements) {
    const int type = SolverTypeOf(*element);
    // An element whose node count differs from its solver type's is not added.
    if (FerMesh::NodesOf(type) != element->NumNodes()) continue;
    mesh.elementIds.push_back(element->Id());
    mesh.elementTypes.push_back(type);
    for (int k = 0; k < element->NumNodes(); ++k) mesh.elementNodes.push_back(element->Node(k)->Id());
    // Keeps elementStarts in step with elementNodes, after the leading 0 that ModelMesh pushes.
    mesh.elementStarts.push_back(mesh.elementNodes.size());
  }
}

}  // namespace

// modelName is set even when no mesh results; null is returned when the meshed sub-models give no
// element.
std::shared_ptr<const FerMesh> CaeFerInterface::ModelMesh(CaeString& modelName) {
  AnlControl* control = AnlControl::GetCurrent();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  if (!model) return nullptr;
  modelName = model->Name();
  auto mesh = std::make_shared<FerMesh>();
  mesh->elementStarts.push_back(0);
  std::unordered_set<long> known;
  for (int i = 0; i < model->NumSubModels(); ++i) {
    AnlSubModel* sub = model->GetSubModel(i);
    if (sub && !sub->IsMarkedAsErased() && sub->Mesh()) AddMesh(*sub->Mesh(), *mesh, known);
  }
  return mesh->NumElements() > 0 ? mesh : nullptr;
}

namespace {

// The current model's live sub-models that have a mesh, in order.
std::vector<AnlSubModel*> MeshedSubModels() {
  std::vector<AnlSubModel*> meshed;
  AnlControl* control = AnlControl::GetCurrent();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  if (!model) return meshed;
  for (int i = 0; i < model->NumSubModels(); ++i) {
    AnlSubModel* sub = model->GetSubModel(i);
    if (sub && !sub->IsMarkedAsErased() && sub->Mesh()) meshed.push_back(sub);
  }
  return meshed;
}

}  // namespace

int CaeFerInterface::NumMesh() { return static_cast<int>(MeshedSubModels().size()); }

// A mesh's id is its sub-model's 1-based position among the meshed ones.
long CaeFerInterface::MeshId(int index) { return index >= 0 && index < NumMesh() ? static_cast<long>(index) + 1 : 0; }

// The id is the 1-based position that MeshId gives; any element that is not a solid makes the mesh
// count as having shells.
int CaeFerInterface::MeshHasShells(long meshId) {
  const std::vector<AnlSubModel*> meshed = MeshedSubModels();
  if (meshId < 1 || meshId > static_cast<long>(meshed.size())) return 0;
  CaeList<CaeElem> elements;
  meshed[static_cast<std::size_t>(meshId - 1)]->Mesh()->Elements(elements);
  for (CaeElem* element : elements)
    if (element->Type() != CaeElemSolid) return 1;
  return 0;
}

namespace {

// The yield stress of a material's first temperature row (native); 0 without one.
double FirstRowYield(CaeMaterial& material) {
  CaeArray<double> temperatures;
  if (material.GetTemps(temperatures) < 1) return 0.0;
  double values[CaeMaterial::kPropCount] = {};
  if (!material.GetProp(temperatures[0], values)) return 0.0;
  return values[CaeMaterial::kYield];
}

// Gives the nodes and elements of a body's mesh its allowable (a shared node keeps the smaller).
void AddBodyAllowable(const AmgMesh& mesh, double allowable, FerAllowables& allowables) {
  CaeList<CaeNode> nodes;
  mesh.Nodes(nodes);
  for (CaeNode* node : nodes) {
    // Each element takes the allowable of the last body that lists it.
    const auto [at, added] = allowables.byNode.emplace(node->Id(), allowable);
    if (!added) at->second = std::min(at->second, allowable);
  }
  CaeList<CaeElem> elements;
  mesh.Elements(elements);
  for (CaeElem* element : elements) allowables.byElement[element->Id()] = allowable;
}

}  // namespace

// Bodies without a positive first-row yield are skipped, and each material name is listed once.
// With one meshed body its yield becomes `elsewhere`, which covers every id; with several bodies
// each body's nodes and elements get their own yield.
FerAllowables CaeFerInterface::MaterialAllowables() {
  FerAllowables allowables;
  const std::vector<AnlSubModel*> bodies = MeshedSubModels();
  for (AnlSubModel* body : bodies) {
    CaeMaterial* material = body->GetMaterial();
    const double yield = material ? FirstRowYield(*material) : 0.0;
    // The negated test also skips a NaN yield.
    if (!(yield > 0.0)) continue;
    const std::string name = material->Name().Str();
    const bool listed = std::any_of(allowables.materials.begin(), allowables.materials.end(),
                                    [&](const auto& entry) { return entry.first == name; });
    if (!listed) allowables.materials.emplace_back(name, yield);
    if (bodies.size() == 1)
      allowables.elsewhere = yield;
    else
      AddBodyAllowable(*body->Mesh(), yield, allowables);
  }
  return allowables;
}

FerAllowables CaeFerInterface::AllowablesFor(const FerDispSettings& settings) {
  // Allowables are only built when the color settings measure safety against material yield;
  // otherwise the result is empty.
  if (settings.GetColorSettings().FactorOfSafetyUsed() != FerSafetyMaterialYield) return {};
  return MaterialAllowables();
}

void CaeFerInterface::GetFerSettings(FerDisplay*& display, FerDispSettings& settings) {
  display = FerDisplay::GetCurrent();
  // Settings are left untouched when there is no current display.
  if (display) settings = display->Settings();
}

void CaeFerInterface::SetFerSettings(FerDisplay* display, const FerDispSettings& settings) {
  if (!display) display = FerDisplay::GetCurrent();
  if (display) display->SetSettings(settings);
}

// --- FerState ------------------------------------------------------------------------------

FerState::FerState() = default;

FerState::~FerState() {
  if (g_state == this) g_state = nullptr;
}

FerState* FerState::GetState() { return g_state; }

FerState* FerState::SetState(FerState* state) {
  fea_detail::RegisterEngineReset();
  FerState* previous = g_state;
  g_state = state;
  return previous;
}

void FerState::UpdateImage() {
  if (FerDisplay* display = FerDisplay::GetCurrent()) display->Redraw();
}

// Replacing the kept set destroys the previous one, so pointers to it must not be used afterwards.
FerResultSet* FerState::KeepResultSet(std::unique_ptr<FerResultSet> set) {
  kept_ = std::move(set);
  return kept_.get();
}

namespace {

// Component masks: bit i shows component i of the quantity's list.
constexpr int kFirstComponent = 1;      // von Mises of stress, the single value of temperature
// 8 is bit 3, the fourth component.
constexpr int kMagnitudeComponent = 8;  // the fourth: displacement magnitude

}  // namespace

// The quantity is the material for a conceptual design, displacement for modal, vibration or
// buckling sets, temperature for heat transfer, and stress otherwise; when the set lacks it, the
// first result is used. Returns 1 only when the settings were applied to a display.
int FerState::DefaultDisplay(int redraw) {
  if (!interface_) return 0;
  FerResultSet* set = interface_->GetResultSet();
  if (!set) return 0;
  const bool modal = set->IsModal() || set->AnalType() == AnlVibration || set->AnalType() == AnlBuckling;
  const bool thermal = set->AnalType() == AnlHeatTransfer;
  // A conceptual design is its densities, shown on the undeformed shape.
  const bool design = set->IsModelConcept() != 0;
  const int wanted = design ? FerQtyMaterial : modal ? FerQtyDisplacement : thermal ? FerQtyTemperature : FerQtyStress;
  FerResult* result = set->FindResult(wanted);
  if (!result) result = set->FirstResult();
  if (!result) return 0;
  FerDisplay* display = nullptr;
  FerDispSettings settings;
  interface_->GetFerSettings(display, settings);
  if (!display) return 0;
  settings.SetResultSet(set->Name());
  settings.SetResultSubSet(1);
  FerColorSetting color = settings.GetColorSettings();
  color.SetResult(result->QuantityType());
  color.SetComponent(result->QuantityType() == FerQtyDisplacement ? kMagnitudeComponent : kFirstComponent);
  color.Visible(1);
  color.Average(result->CanAverage());
  color.UseFactorOfSafety(0);
  color.SetRangeType(1);
  settings.SetColorSettings(color);
  FerDeformedSetting deformed = settings.GetDeformedSettings();
  deformed.SetResult(FerQtyDisplacement);
  // The deformed shape is shown only when a displacement result exists and the set is neither
  // thermal nor a design.
  deformed.Visible(!thermal && !design && set->FindResult(FerQtyDisplacement) != nullptr);
  // A model shape carries the nodes onto the final design: shown at its true size.
  if (set->IsModelShape()) {
    deformed.SetMethod(FerScaleFactor);
    deformed.SetFactor(1.0);
  }
  settings.SetDeformedSettings(deformed);
  interface_->SetFerSettings(display, settings);
  if (redraw) UpdateImage();
  return 1;
}

void FerState::AnimateInit() {
  animInitialized_ = 1;
  animating_ = 0;
  // At rest on the first frame of a full cycle, which is the whole deflection the view's settings
  // ask for: a redraw before anything is played or stepped shows what was applied.
  fullCycle_ = 1;
  frame_ = 0;
  framesDrawn_ = 0;
}

namespace {

int AnimationFrames() {
  FerDisplay* display = FerDisplay::GetCurrent();
  return std::max(1, display ? display->Settings().GetAnimationSettings().GetNumberFrames() : 1);
}

}  // namespace

void FerState::AnimateGo(int fullCycle) {
  if (!animInitialized_) AnimateInit();
  // Any nonzero argument counts as a full cycle.
  fullCycle_ = fullCycle ? 1 : 0;
  animating_ = 1;
  framesDrawn_ = 0;
  if (FerDisplay* display = FerDisplay::GetCurrent()) display->StartAnimation();
}

void FerState::AnimateStop() {
  animating_ = 0;
  if (FerDisplay* display = FerDisplay::GetCurrent()) display->StopAnimation();
}

void FerState::AnimateStep(int direction) {
  if (!animInitialized_) AnimateInit();
  if (animating_) AnimateStop();
  const int frames = AnimationFrames();
  // With 10 frames, stepping back from frame 0 gives (-1 % 10 + 10) % 10 = 9.
  frame_ = ((frame_ + (direction < 0 ? -1 : 1)) % frames + frames) % frames;
}

void FerState::AnimateDone() {
  const bool running = animating_ != 0;
  animInitialized_ = 0;
  animating_ = 0;
  frame_ = 0;
  framesDrawn_ = 0;
  // The display is told to stop only if the animation was running.
  if (FerDisplay* display = FerDisplay::GetCurrent(); display && running) display->StopAnimation();
}

int FerState::AnimateTick() {
  if (!animating_) return 0;
  const int frames = AnimationFrames();
  frame_ = (frame_ + 1) % frames;
  ++framesDrawn_;
  const FerDisplay* display = FerDisplay::GetCurrent();
  // Without a display there is no repetition limit, and the animation runs until stopped.
  const int repetitions = display ? display->Settings().GetAnimationSettings().GetNumberRepetitions() : -1;
  // The frame that completes the last repetition is still drawn; the animation ends with it.
  if (repetitions >= 0 && framesDrawn_ >= static_cast<long>(repetitions) * frames) animating_ = 0;
  return 1;
}

// Both frame and frame count are brought into range first.
FerState::AnimationFrameView FerState::FrameView(int frame, int frames, int fullCycle, const FerResultSet& set) {
  AnimationFrameView view;
  frames = std::max(1, frames);
  frame = ((frame % frames) + frames) % frames;
  if (set.IsStepHistory()) {
    // Frames cycle through the subsets, numbered from 1.
    view.subset = frame % set.NumSubSets() + 1;  // a step history steps through its subsets
    return view;
  }
  constexpr double kTwoPi = 6.283185307179586;
  // With 4 frames, a full cycle gives factors 1, 0, -1, 0, while a one-way run gives 0.25, 0.5,
  // 0.75, 1, so it ends at the full deflection.
  view.factor = fullCycle ? std::cos(kTwoPi * frame / frames) : static_cast<double>(frame + 1) / frames;
  if (std::fabs(view.factor) < 1e-12) view.factor = 0.0;  // at rest exactly, not a rounding's width off
  return view;
}

namespace {

std::string Quoted(const CaeString& text) { return "\"" + std::string(text.Str()) + "\""; }

std::string Number(double value) {
  char buffer[32];
  // Nine significant digits are written.
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  return buffer;
}

// Writes the set as line-based text: a header, the subset values, the nodes with coordinates, the
// elements with their corner ids, then each result's nodal values per subset, ending with END.
std::string NeutralText(FerResultSet& set) {
  std::string out = "KESTRUM-RESULTS-NF 1\n";
  out += "SET " + Quoted(set.Name()) + " TYPE " + std::to_string(set.AnalType()) + "\n";
  out += "SUBSETS " + std::to_string(set.NumSubSets()) + " " + Quoted(set.SubSetName()) + "\n";
  for (int i = 0; i < set.NumSubSets(); ++i)
    out += "SUBSET " + std::to_string(i + 1) + " " + Number(set.GetSubSet(i)->GetValue()) + "\n";
  const FerMesh* mesh = set.Mesh();
  const int nodes = mesh ? mesh->NumNodes() : 0;
  out += "NODES " + std::to_string(nodes) + "\n";
  for (int i = 0; i < nodes; ++i) {
    const double* xyz = &mesh->coordinates[static_cast<std::size_t>(i) * 3];
    out += std::to_string(mesh->nodeIds[i]) + " " + Number(xyz[0]) + " " + Number(xyz[1]) + " " + Number(xyz[2]) + "\n";
  }
  // Elements are written only when elementStarts has one more entry than there are elements.
  const int elements = mesh && mesh->elementStarts.size() == mesh->elementIds.size() + 1 ? mesh->NumElements() : 0;
  out += "ELEMENTS " + std::to_string(elements) + "\n";
  for (int e = 0; e < elements; ++e) {
    const std::size_t begin = mesh->elementStarts[e], end = mesh->elementStarts[e + 1];
    out += std::to_string(mesh->elementIds[e]) + " " + std::to_string(mesh->elementTypes[e]) + " " +
           std::to_string(end - begin);
    for (std::size_t k = begin; k < end; ++k) out += " " + std::to_string(mesh->elementNodes[k]);
    out += "\n";
  }
  for (FerResult* result = set.FirstResult(); result; result = set.NextResult()) {
    const int components = result->NumComponents();
    out += "RESULT " + Quoted(CaeString(FerQuantityName(result->QuantityType()))) + " " +
           std::to_string(result->QuantityType()) + " " + std::to_string(components) + "\n";
    for (int c = 0; c < components; ++c) out += "COMPONENT " + Quoted(result->CompName(c)) + "\n";
    for (int s = 0; s < result->NumNodalSubsets(); ++s) {
      const std::vector<long>& ids = result->NodeIds(s);
      const std::vector<double>& values = result->NodeValues(s);
      out += "VALUES " + std::to_string(s + 1) + " " + std::to_string(ids.size()) + "\n";
      for (std::size_t n = 0; n < ids.size(); ++n) {
        out += std::to_string(ids[n]);
        // The values are stored node by node, with `components` values per node.
        for (int c = 0; c < components; ++c) out += " " + Number(values[n * components + c]);
        out += "\n";
      }
    }
  }
  out += "END\n";
  return out;
}

}  // namespace

// Exports the displayed set and returns 1 on success; both a missing set and a failed write are
// reported as a message and return 0.
int FerState::ExportNF(const CaeString& file, int) {
  FerResultSet* set = interface_ ? interface_->GetResultSet() : nullptr;
  if (!set) {
    CaeMsgCall::Message(1, kFeaMsgCannotWrite, {file, CaeString("no result set is displayed")});
    return 0;
  }
  std::string error;
  if (!kestrum::writeFileAtomically(std::filesystem::path(file.Str()), NeutralText(*set), &error)) {
    CaeMsgCall::Message(1, kFeaMsgCannotWrite, {file, CaeString(error)});
    return 0;
  }
  return 1;
}
