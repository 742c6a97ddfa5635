// A temperature result turned into nodal body temperatures of the current load set.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "amg/CaeList.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/CaeElem.h"
#include "fea/FerResult.h"

namespace {

// The kind CreateEnv passes to GetCurrentLbcCase when it looks up the current load set.
constexpr int kLoadSetKind = 3;
// Two places closer than this share of the result mesh's extent are the same place.
constexpr double kSamePlaceShare = 1e-6;

// Where the result's nodes were, by id, when the current result set holding it has its mesh.
class ResultPlaces {
 public:
  // The mesh is used only when the current result set's result of this quantity is this very
  // object and there are exactly three coordinates per node; otherwise mesh_ stays null.
  ResultPlaces(AnlControl& control, const FerResult& result) {
    FerResultSet* set = control.CurrentResultSet();
    const FerMesh* mesh = set && set->FindResult(result.QuantityType()) == &result ? set->Mesh() : nullptr;
    if (!mesh || mesh->coordinates.size() != 3 * mesh->nodeIds.size()) return;
    mesh_ = mesh;
    double extent = 0.0;
    for (int i = 0; i < mesh->NumNodes(); ++i) {
      byId_.emplace(mesh->nodeIds[static_cast<std::size_t>(i)], static_cast<std::size_t>(i));
      for (int k = 0; k < 3; ++k)
        extent = std::max(extent, std::fabs(mesh->coordinates[3 * static_cast<std::size_t>(i) + k]));
    }
    // The extent is the largest absolute coordinate, with 1 as the least: an extent of 2000 gives
    // a tolerance of 0.002, and an extent of 0.5 gives 1e-6.
    tolerance_ = kSamePlaceShare * std::max(extent, 1.0);
  }

  // Whether the node stands where the result's node of its id stood (always, without a mesh).
  bool SamePlace(const CaeNode& node) const {
    if (!mesh_) return true;
    auto found = byId_.find(node.Id());
    // A node id the result mesh lacks is not the same place.
    if (found == byId_.end()) return false;
    const double* at = &mesh_->coordinates[3 * found->second];
    const CaeVector& p = node.Coordinate();
    for (int k = 0; k < 3; ++k)
      if (!(std::fabs(p[k] - at[k]) <= tolerance_)) return false;
    return true;
  }

 private:
  const FerMesh* mesh_ = nullptr;
  std::unordered_map<long, std::size_t> byId_;
  double tolerance_ = 0.0;
};

}  // namespace

// Only temperature results with nodal data give values. It takes subset 0 and component 0 for each
// node of the current model, keeping a node only when its value is finite and it stands where the
// result placed it.
std::vector<std::pair<CaeNode*, double>> FerResult::EnvValues() {
  std::vector<std::pair<CaeNode*, double>> values;
  if (QuantityType() != FerQtyTemperature || NumNodalSubsets() == 0) return values;
  AnlControl* control = AnlControl::GetCurrent();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  if (!model) return values;
  const ResultPlaces places(*control, *this);
  CaeList<CaeNode> nodes;
  model->Nodes(nodes, 0);
  for (CaeNode* node : nodes) {
    double value = 0.0;
    if (NodeValue(0, node->Id(), 0, value) && std::isfinite(value) && places.SamePlace(*node))
      values.emplace_back(node, value);
  }
  return values;
}

int FerResult::EnvNodeCount() { return static_cast<int>(EnvValues().size()); }

// Replaces the current load set's body temperature with one nodal temperature per value of
// EnvValues and returns how many were made; it returns 0 when there is no body temperature load or
// no value.
int FerResult::CreateEnv() {
  AnlControl* control = AnlControl::GetCurrent();
  AttLbcCase* loads = control ? control->GetCurrentLbcCase(kLoadSetKind) : nullptr;
  AttBaseLbc* temperature = loads ? loads->GetModelLbc(ToAttType(AttCode::BodyTemperature)) : nullptr;
  if (!temperature) return 0;
  const std::vector<std::pair<CaeNode*, double>> made = EnvValues();
  // Checked before ClearFlbcs, so the existing temperatures stay when nothing would replace them.
  if (made.empty()) return 0;
  const AttFlbcDescript* nodal = AttFlbcDescriptTable().Find(AttFlbcTemperature);
  temperature->ClearFlbcs();
  temperature->SetFDesc(nodal);
  for (const auto& [node, value] : made)
    temperature->AddFlbc(new AttFlbc(node, nodal, temperature, CaeVector(value, 0.0, 0.0), AttLbcComponents()));
  // A model temperature records the result set's name as its source, or an empty name when no set
  // is linked.
  if (auto* model = dynamic_cast<AttModelTemp*>(temperature)) model->SetSource(set_ ? set_->Name() : CaeString());
  return static_cast<int>(made.size());
}
