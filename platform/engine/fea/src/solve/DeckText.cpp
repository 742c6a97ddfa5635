#include "solve/DeckText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "amg/CaeCoordSys.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeProgress.h"
#include "amg/CaeTopoRef.h"
#include "amg/CaeUnit.h"
#include "fea/AmgMesh.h"
#include "fea/AnlMateRel.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/AttValueRules.h"
#include "fea/CaeFunc.h"
#include "fea/FeaMessages.h"
#include "model/MaterialProblems.h"
#include "solve/CylinderFit.h"
#include "solve/FaceGap.h"
#include "solve/FaceQuadrature.h"
#include "solve/NodeAxes.h"
#include "solve/NodeHolds.h"
#include "solve/RigidModes.h"
#include "solve/SolverDofs.h"

namespace fea_detail {

std::string DeckNumber(double value) {
  // The solver reads at most 20 characters of a field: the shortest exact form when it fits,
  // else as many significant digits as fit.
  constexpr std::ptrdiff_t kField = 20;
  char buffer[32];
  std::to_chars_result made = std::to_chars(buffer, buffer + sizeof buffer, value);
  for (int digits = 14; made.ec == std::errc() && made.ptr - buffer > kField && digits >= 10; --digits)
    made = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  return made.ec == std::errc() ? std::string(buffer, made.ptr) : std::string("0");
}

namespace {

// The share of a load taken by the supports where it acts from which the deck warns of it: a
// hundredth is more than the round-off and the faceting of a load along a held face's edge.
constexpr double kHeldShareWarned = 0.01;

const CaeUnitSystem& SI() {
  static const CaeUnitSystem si;
  return si;
}

// Native value of a quantity type to SI.
double ToSI(int type, double value) { return CaeUnit::Convert(type, value, nullptr, &SI()); }

CaeVector ToSI(int type, const CaeVector& v) { return {ToSI(type, v[0]), ToSI(type, v[1]), ToSI(type, v[2])}; }

CaeString Msg(std::uint32_t code, std::initializer_list<CaeString> args = {}) {
  CaeArray<CaeString> list;
  for (const CaeString& a : args) list.Append(a);
  return CaeMsgTxt::GetMessage(code, list);
}

struct Part {
  AnlSubModel* sub;
  AmgMesh* mesh;
  int number;  // 1-based: element set P<n>, material M<n>
  bool shell;
};

// Where a condition lies: a sub-shape of one part's body, or the whole body.
struct Target {
  const Part* part = nullptr;
  int kind = CaeTopoRef::kNone;
  int index = 0;
};

// A nodal weight: the share of a unit distributed value that a node carries.
struct Weighted {
  CaeNode* node;
  double weight;
};

// A node's share of a face's outward area vector: what a unit pressure pushes on it, reversed.
struct AreaShare {
  CaeNode* node;
  CaeVector area;
};

// The comment lines that carry a temperature table in a deck, as the solver program's table reader
// (tools/solver/heat_tables.c) looks for them: the table's number and sink temperature, then rows.
constexpr const char* kHeatTableTag = "**HEAT TABLE,";
constexpr const char* kHeatRowTag = "**HEAT ROW,";

bool Structural(AnlType type) { return type != AnlHeatTransfer; }

bool AppliesTo(AttCode c, AnlType type) {
  if (type == AnlHeatTransfer) return IsThermal(c);
  if (IsThermal(c)) return false;
  if (type == AnlVibration) return IsRestraint(c);
  return true;
}

class DeckBuilder {
 public:
  DeckBuilder(const DeckRequest& request, std::vector<CaeString>& reasons)
      : req_(request),
        reasons_(reasons),
        type_(request.type >= 0 ? static_cast<AnlType>(request.type)
              : request.model   ? request.model->Type()
                                : AnlStress) {}

  bool Build(std::string& text, bool& ignored) {
    if (!req_.model) {
      reasons_.push_back(CaeString("No model was given to the deck."));
      return false;
    }
    if (req_.cases.empty()) reasons_.push_back(AnlWriter::NoResultSetReason());
    GatherParts();
    CheckParts();
    for (std::size_t i = 0; i < req_.cases.size(); ++i) GatherCase(i);
    ResolveHeldNodes();
    // A deck refused already (node ids used twice among them) would warn of what is not there.
    if (reasons_.empty())
      for (const StepData& step : steps_) WarnLoadsOnRestraints(step);
    CheckConditions();
    CheckModes();
    if (!reasons_.empty()) return false;
    WriteModel();
    for (std::size_t i = 0; i < steps_.size(); ++i) WriteStep(i);
    ignored = ignored_;
    text = std::move(out_);
    return true;
  }

 private:
  // The restraint that fixes a component, and when: the later of two fixing one component counts.
  struct Giver {
    const AttBaseLbc* by;
    int order;
  };
  // A component held along a restraint's own axes at a node: 0-2 moves, 3-5 turns.
  struct AxesHold {
    Giver giver;
    int component;
    double value;  // SI
  };

  using NodalLoads = std::map<std::pair<long, int>, double>;  // (node, dof) -> load
  struct StepData {
    std::map<std::pair<long, int>, double> boundary;  // (node, dof) -> value
    std::map<std::pair<long, int>, Giver> heldBy;     // (node, dof) along the node's axes -> by whom, when
    std::map<long, std::vector<AxesHold>> axesHolds;  // node -> its holds along axes of their own
    std::vector<const AttBaseLbc*> holders;           // the restraints that hold, in the order applied
    NodalLoads cload;                                 // (node, dof) -> summed load
    std::vector<std::string> dload, dflux, film;
    std::vector<std::string> tables;  // temperature tables of the heat loads (comment lines)
    bool hasTemperature = false;
    double modelTemperature = 0.0;
    std::map<long, double> nodalTemperatures;  // node -> temperature taken from results (SI)
    int restraints = 0;
    int loads = 0;
    std::vector<std::pair<const AttBaseLbc*, NodalLoads>> loadTargets;  // each load's own share of cload
  };

  // --- the model's parts ----------------------------------------------------------------

  void GatherParts() {
    AnlModel& model = *req_.model;
    for (int i = 0; i < model.NumSubModels(); ++i) {
      AnlSubModel* sub = model.GetSubModel(i);
      if (!sub || sub->IsMarkedAsErased()) continue;
      AmgMesh* mesh = sub->Mesh();
      if (mesh && !SizesFinite(*mesh, sub)) mesh = nullptr;
      if (mesh && !mesh->IsMarkedAsErased() && mesh->NumElements() == 0 && !mesh->Generated()) {
        // A deferred mesh is made now.
        model.GenerateMesh(*mesh);
      }
      sub->SetMeshProps(mesh);
      parts_.push_back({sub, mesh, static_cast<int>(parts_.size()) + 1, sub->MeshIsShell() != 0});
    }
  }

  bool SizesFinite(const AmgMesh& mesh, const AnlSubModel* sub) {
    const std::pair<const char*, double> sizes[] = {{"element size", mesh.GetDefaultSize()},
                                                    {"smallest element size", mesh.GetMinSize()},
                                                    {"largest element size", mesh.GetMaxSize()},
                                                    {"angle per element", mesh.GetAnglePerElement()}};
    for (const auto& [what, value] : sizes)
      if (!std::isfinite(value)) {
        const std::string part =
            sub->Name().IsEmpty() ? "number " + std::to_string(parts_.size() + 1) : sub->Name().Str();
        reasons_.push_back(CaeString::Format("The mesh of the part %s has an %s that is not a finite number (%g).",
                                             part.c_str(), what, value));
        return false;
      }
    return true;
  }

  void CheckParts() {
    bool noMesh = parts_.empty(), noMaterial = false, noThickness = false;
    for (const Part& part : parts_) {
      if (!part.mesh || part.mesh->IsMarkedAsErased() || part.mesh->NumElements() == 0) noMesh = true;
      CaeMaterial* material = part.sub->GetMaterial();
      if (!material || material->NumProp() == 0) {
        noMaterial = true;
      } else {
        for (const CaeString& problem : MaterialProblems(*material))
          reasons_.push_back(Msg(kFeaMsgMaterialValue, {material->Name(), problem}));
      }
      if (part.shell && !(part.sub->GetProp() && part.sub->GetProp()->GetPropValue(CaeElemProp::kThickness) > 0))
        noThickness = true;
    }
    if (noMesh) reasons_.push_back(Msg(kFeaMsgNoMesh));
    if (noMaterial) reasons_.push_back(Msg(kFeaMsgNoMaterial));
    if (noThickness) reasons_.push_back(Msg(kFeaMsgNoElementProps));
    CheckNodeIds();
  }

  std::vector<CaeString> MaterialProblems(const CaeMaterial& material) const {
    return fea_detail::MaterialProblems(material, type_);
  }

  // Meshes that share nodes give them the same id and place; anything else is a clash.
  void CheckNodeIds() {
    std::map<long, CaeVector> seen;
    for (const Part& part : parts_) {
      if (!part.mesh) continue;
      CaeList<CaeNode> nodes;
      part.mesh->Nodes(nodes);
      for (CaeNode* n : nodes) {
        CaeLongStep::Tick();
        auto [it, added] = seen.emplace(n->Id(), n->Coordinate());
        if (!added && !it->second.Equal(n->Coordinate(), 1e-9)) {
          reasons_.push_back(CaeString::Format("Node %ld is used twice at different places.", n->Id()));
          return;
        }
      }
    }
  }

  // --- conditions -------------------------------------------------------------------------

  bool Resolve(CaeTopoRef* ref, Target& target) const {
    if (!ref) return false;
    // A condition on a mesh's body is on all of it; a shell mesh lies on a face, which conditions
    // take as a face (a pressure, a load spread by area).
    for (const Part& part : parts_) {
      if (!part.mesh) continue;
      if ((part.mesh->GetTopoRef() == ref && ref->Kind() == CaeTopoRef::kBody) || part.sub->GetTopoRef() == ref) {
        target = {&part, CaeTopoRef::kBody, 0};
        return true;
      }
    }
    for (const Part& part : parts_) {
      if (!part.mesh) continue;
      // A reference that knows its body lies on the part of that body only; one that does not
      // (geometry without a modeller) can only be the one part's.
      CaeTopoRef* body = ref->Body();
      const bool mine = body ? IsBodyOf(part, body) : parts_.size() == 1;
      int kind = 0, index = 0;
      if (mine && part.mesh->LocateRef(ref, kind, index)) {
        target = {&part, kind, index};
        return true;
      }
    }
    return false;
  }

  // Whether `body` is the body a part's mesh lies on (a shell mesh lies on a face of it), or the
  // one its sub-model was made for.
  static bool IsBodyOf(const Part& part, CaeTopoRef* body) {
    return part.mesh->LiesOnBody(body) || (body && AmgMesh::BodyOf(part.sub->GetTopoRef()) == body);
  }

  // The body a reference lies on when no part's mesh lies on that body (the designer mends it by
  // meshing the body); null when the body is meshed or unknown.
  CaeTopoRef* UnmeshedBody(CaeTopoRef* ref) const {
    CaeTopoRef* body = AmgMesh::BodyOf(ref);
    if (!body) return nullptr;
    for (const Part& part : parts_)
      if (part.mesh && IsBodyOf(part, body)) return nullptr;
    return body;
  }

  // "the body NAME, which has no mesh", or without a name "a body that has no mesh".
  static std::string WithoutMesh(CaeTopoRef& body) {
    const CaeString name = body.Label();
    return name.IsEmpty() ? "a body that has no mesh" : "the body " + name.Str() + ", which has no mesh";
  }

  // Why a condition's reference lies on nothing of the mesh.
  std::string WhyNotOnMesh(CaeTopoRef* ref) const {
    CaeTopoRef* body = UnmeshedBody(ref);
    return body ? "it lies on " + WithoutMesh(*body) : "it lies on nothing of the mesh";
  }

  std::vector<CaeNode*> NodesOf(const Target& t) const {
    std::vector<CaeNode*> nodes;
    if (t.kind == CaeTopoRef::kBody) {
      CaeList<CaeNode> list;
      t.part->mesh->Nodes(list);
      for (CaeNode* n : list) nodes.push_back(n);
    } else {
      t.part->mesh->NodesOnShape(t.kind, t.index, nodes);
    }
    return nodes;
  }

  // The element face's Gauss points, their area vectors turned outward of the solid.
  static std::vector<FacePoint> OutwardPoints(const CaeElemRef& f) {
    std::vector<CaeVector> places;
    for (int k = 0; k < f.NumNodes(); ++k) places.push_back(f.Node(k)->Coordinate());
    std::vector<FacePoint> points = FaceGaussPoints(places);
    if (f.Element()->Type() != CaeElemSolid || places.size() < 3) return points;
    // The corner off this face lies inside: the outward normal points away from it.
    const CaeVector a = places[0];
    const CaeVector n = (places[1] - a).Cross(places[2] - a);
    for (int k = 0; k < 4; ++k) {
      CaeNode* corner = f.Element()->Node(k);
      if (corner == f.Node(0) || corner == f.Node(1) || corner == f.Node(2)) continue;
      if ((corner->Coordinate() - a).Dot(n) > 0)
        for (FacePoint& p : points) p.area = -p.area;
      break;
    }
    return points;
  }

  // A node's share of one face below this fraction of the face's area is rounding: the
  // corners of a flat quadratic face carry nothing.
  static constexpr double kNoShare = 1e-12;

  // Consistent nodal shares of a uniform value over the element faces of a face, integrated over
  // each element face as its nodes shape it (curved through its mid-side nodes): on a flat
  // quadratic face the corners carry nothing and the mid-side nodes a third of the area each.
  std::vector<Weighted> FaceWeights(const Target& t) const {
    std::vector<Weighted> weights;
    std::vector<CaeElemRef> faces;
    t.part->mesh->ElemFacesOnFace(t.index, faces);
    for (const CaeElemRef& f : faces) {
      const std::vector<FacePoint> points = OutwardPoints(f);
      const double area = AreaOf(points);
      if (!(area > 0)) continue;
      for (int k = 0; k < f.NumNodes(); ++k) {
        double share = 0;
        for (const FacePoint& p : points) share += p.shape[static_cast<std::size_t>(k)] * p.area.Length();
        if (std::fabs(share) > kNoShare * area) weights.push_back({f.Node(k), share});
      }
    }
    return weights;
  }

  // A pressure's push on the nodes of a face: each node's share of -p n dA over every element
  // face, p taken where each Gauss point lies. The shares add up to -p times the area vector of
  // the faces as the mesh's quadratic faces shape them.
  std::vector<AreaShare> PressureShares(const Target& t,
                                        const std::function<double(const CaeVector&)>& pressureAt) const {
    std::vector<AreaShare> shares;
    std::vector<CaeElemRef> faces;
    t.part->mesh->ElemFacesOnFace(t.index, faces);
    for (const CaeElemRef& f : faces) {
      const std::vector<FacePoint> points = OutwardPoints(f);
      const double area = AreaOf(points);
      if (!(area > 0)) continue;
      std::vector<double> pressures;
      for (const FacePoint& p : points) pressures.push_back(pressureAt(p.at));
      for (int k = 0; k < f.NumNodes(); ++k) {
        CaeVector push;
        for (std::size_t g = 0; g < points.size(); ++g)
          push -= points[g].area * (pressures[g] * points[g].shape[static_cast<std::size_t>(k)]);
        if (push.Length() > kNoShare * area * MaxMagnitude(pressures)) shares.push_back({f.Node(k), push});
      }
    }
    return shares;
  }

  static double AreaOf(const std::vector<FacePoint>& points) {
    double area = 0;
    for (const FacePoint& p : points) area += p.area.Length();
    return area;
  }

  static double MaxMagnitude(const std::vector<double>& values) {
    double largest = 0;
    for (double v : values) largest = std::max(largest, std::fabs(v));
    return largest;
  }

  std::vector<Weighted> EdgeWeights(const Target& t) const {
    std::vector<Weighted> weights;
    std::vector<std::vector<CaeNode*>> segments;
    t.part->mesh->SegmentsOnEdge(t.index, segments);
    for (const auto& s : segments) {
      const CaeVector a = s[0]->Coordinate(), b = s[1]->Coordinate();
      if (s.size() == 3) {
        const CaeVector m = s[2]->Coordinate();
        const double length = (m - a).Length() + (b - m).Length();
        weights.push_back({s[0], length / 6});
        weights.push_back({s[1], length / 6});
        weights.push_back({s[2], 2 * length / 3});
      } else {
        const double length = (b - a).Length();
        weights.push_back({s[0], length / 2});
        weights.push_back({s[1], length / 2});
      }
    }
    return weights;
  }

  std::vector<Weighted> WeightsOf(const Target& t) const {
    if (t.kind == CaeTopoRef::kFace) return FaceWeights(t);
    if (t.kind == CaeTopoRef::kEdge) return EdgeWeights(t);
    std::vector<Weighted> weights;
    for (CaeNode* n : NodesOf(t)) weights.push_back({n, 1.0});
    return weights;
  }

  static double TotalWeight(const std::vector<Weighted>& weights) {
    double total = 0;
    for (const Weighted& w : weights) total += w.weight;
    return total;
  }

  void AddForce(StepData& step, CaeNode* node, const CaeVector& force) {
    for (int i = 0; i < 3; ++i)
      if (force[i] != 0.0) step.cload[{node->Id(), kDofMoveX + i}] += force[i];
  }

  void GatherCase(std::size_t index) {
    steps_.emplace_back();
    AnlResltCase* rc = req_.cases[index];
    if (!rc) return;
    std::vector<std::pair<AttLbcCase*, double>> sets;
    for (int category : {AttLbcCase::kLoadSet, AttLbcCase::kRestraintSet})
      for (AnlLbcCase* e = rc->FirstLbcCase(category); e; e = rc->NextLbcCase())
        sets.emplace_back(e->LbcCase(), e->Scale());
    for (auto& [set, scale] : sets) {
      if (!std::isfinite(scale)) {
        reasons_.push_back(
            CaeString::Format("The result case %s scales the set %s by a factor that is not a finite number.",
                              rc->Name().Text(), set->Name().Text()));
        continue;
      }
      for (AttBaseLbc* c = set->FirstLbc(); c; c = set->NextLbc())
        if (!c->IsMarkedAsErased()) Apply(steps_.back(), *c, scale);
    }
  }

  // A load the supports take where it acts goes straight into them and moves nothing there: the
  // deck is still good, but the designer may have picked the wrong face. Warned of when that share
  // is a real part of the load (kHeldShareWarned or more), naming it; a pressure inside a tube held
  // on its symmetry planes has a sliver along the held normals at the planes' edges and is not.
  // Called once the held nodes have their axes, so that a node held along axes of its own (a
  // cylindrical, spherical or face restraint) counts as held along those axes.
  void WarnLoadsOnRestraints(const StepData& step) {
    for (const auto& [condition, loads] : step.loadTargets) {
      if (warned_.count(condition)) continue;
      const double share = HeldShare(step, loads);
      if (!(share >= kHeldShareWarned)) continue;
      warned_.insert(condition);
      CaeMsgCall::Message(1, kFeaMsgLoadOnRestraint,
                          {ConditionName(*condition), CaeString::Format("%.3g", 100.0 * share)});
    }
  }

  // The share of a load (its nodal values) that the supports take where it acts, 0 to 1: summed
  // over its nodes, the length of each node's load along the directions the step holds the node
  // in, against the sum of the lengths of its nodal loads.
  double HeldShare(const StepData& step, const NodalLoads& loads) const {
    std::set<long> nodes;
    for (const auto& entry : loads) nodes.insert(entry.first.first);
    double held = 0.0, whole = 0.0;
    for (long node : nodes) {
      const auto [heldHere, wholeHere] = HeldPartAt(step, loads, node);
      held += heldHere;
      whole += wholeHere;
    }
    return whole > 0.0 ? held / whole : 0.0;
  }

  // At one node: the length of the load along the directions the node is held in (its moves along
  // its axes, global ones where it has none, and its temperature for a heat load), and the load's
  // whole length there.
  std::pair<double, double> HeldPartAt(const StepData& step, const NodalLoads& loads, long node) const {
    const auto valueOf = [&loads, node](int dof) {
      const auto found = loads.find({node, dof});
      return found == loads.end() ? 0.0 : found->second;
    };
    const Triple3 load{valueOf(kDofMoveX), valueOf(kDofMoveX + 1), valueOf(kDofMoveX + 2)};
    const double heat = valueOf(kDofTemperature);
    const double whole = std::sqrt(load[0] * load[0] + load[1] * load[1] + load[2] * load[2] + heat * heat);
    double heldSquared = step.boundary.count({node, kDofTemperature}) ? heat * heat : 0.0;
    const auto axes = nodeAxes_.find(node);
    for (int i = 0; i < 3; ++i) {
      if (!step.boundary.count({node, kDofMoveX + i})) continue;
      const Triple3& along = axes != nodeAxes_.end() ? axes->second[static_cast<std::size_t>(i)]
                                                     : kGlobalAxes[static_cast<std::size_t>(i)];
      const double component = load[0] * along[0] + load[1] * along[1] + load[2] * along[2];
      heldSquared += component * component;
    }
    // Axes that are not at right angles (two restraints met at a node) may add up beyond the load.
    return {std::min(std::sqrt(heldSquared), whole), whole};
  }

  static CaeString ConditionName(const AttBaseLbc& c) {
    const std::string_view kind = AttCodeName(c.Type());
    return !c.Name().IsEmpty() ? c.Name()
           : kind.empty()      ? CaeString::Format("of type %d", c.Type())
                               : CaeString::Format("of type %.*s", static_cast<int>(kind.size()), kind.data());
  }

  void NotApplied(const AttBaseLbc& c, const std::string& why) {
    const CaeString name = ConditionName(c);
    reasons_.push_back(Msg(kFeaMsgConditionNotApplied, {name, CaeString(why)}));
  }

  void Apply(StepData& step, AttBaseLbc& c, double scale) {
    const AttCode code = static_cast<AttCode>(c.Type());
    if (!AppliesTo(code, type_)) {
      ignored_ = true;
      return;
    }
    if (IsModelLevel(code)) return ApplyModelLevel(step, c, scale);
    auto* attrib = dynamic_cast<CaeAttrib*>(&c);
    Target target;
    if (!attrib || !Resolve(attrib->GetTopoRef(), target))
      return NotApplied(c, WhyNotOnMesh(attrib ? attrib->GetTopoRef() : nullptr));
    if (NodesOf(target).empty()) return NotApplied(c, "the mesh has no nodes there");
    if (!Finite(c, NodesOf(target))) return NotApplied(c, "its value is not a finite number");
    const bool load = !IsRestraint(code) && !IsFixedTemperature(code);
    if (!load) {
      ++step.restraints;
      // A support moved by a given displacement loads the model as a force does.
      if (IsEnforcedDisplacement(code) && Moves(c, NodesOf(target), scale)) ++step.loads;
    } else {
      ++step.loads;
    }
    const NodalLoads before = load ? step.cload : NodalLoads();
    if (Structural(type_))
      ApplyStructural(step, c, code, target, scale);
    else
      ApplyThermal(step, c, code, target, scale);
    if (load) step.loadTargets.push_back({&c, Added(before, step.cload)});
  }

  // What `after` holds beyond `before`: the nodal loads one condition added to a step's.
  static NodalLoads Added(const NodalLoads& before, const NodalLoads& after) {
    NodalLoads added;
    for (const auto& [key, value] : after) {
      const auto found = before.find(key);
      const double share = value - (found == before.end() ? 0.0 : found->second);
      if (share != 0.0) added[key] = share;
    }
    return added;
  }

  // Every value of the condition where it applies (at `nodes`; at the origin for the whole model).
  static bool Finite(AttBaseLbc& c, const std::vector<CaeNode*>& nodes) {
    auto finite = [](const CaeVector& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); };
    if (nodes.empty() && !finite(c.EvaluateVecAtPoint(CaeVector()))) return false;
    for (CaeNode* n : nodes)
      if (!finite(c.EvaluateVecAtPoint(n->Coordinate()))) return false;
    if (auto* conv = dynamic_cast<AttLbcConv*>(&c);
        conv && !(std::isfinite(conv->FilmCoef()) && std::isfinite(conv->AmbientTemp())))
      return false;
    if (auto* hgen = dynamic_cast<AttLbcHgen*>(&c); hgen && !std::isfinite(hgen->HeatGeneration())) return false;
    if (auto* temp = dynamic_cast<AttModelTemp*>(&c);
        temp && !(std::isfinite(temp->ModelTemp()) && std::isfinite(temp->RefTemp())))
      return false;
    return true;
  }

  void ApplyModelLevel(StepData& step, AttBaseLbc& c, double scale) {
    const AttCode code = static_cast<AttCode>(c.Type());
    if (!Finite(c, {})) return NotApplied(c, "its value is not a finite number");
    ++step.loads;
    if (code == AttCode::BodyTemperature) {
      auto* temp = dynamic_cast<AttModelTemp*>(&c);
      if (!temp) return;
      step.hasTemperature = true;
      step.modelTemperature = ToSI(CaeUtTemperature, temp->ModelTemp());
      step.nodalTemperatures = NodalTemperatures(*temp);
      referenceTemperature_ = ToSI(CaeUtTemperature, temp->RefTemp());
      hasReference_ = true;
      return;
    }
    if (Varies(c)) return NotApplied(c, "a load on the whole model cannot vary with position");
    const CaeVector value = c.EvaluateVecAtPoint(CaeVector()) * scale;
    const double magnitude = value.Length();
    if (!(magnitude > 0)) return;
    CaeVector direction = value * (1.0 / magnitude);
    std::string line = "EALL,";
    if (code == AttCode::Spin) {
      const double omega = ToSI(CaeUtAngularVelocity, magnitude);
      CaeVector origin = c.CoordSys() ? c.CoordSys()->GetTransform().TranslationVector() : CaeVector();
      origin = ToSI(CaeUtLength, origin);
      line += "CENTRIF," + DeckNumber(omega * omega) + "," + Triple(origin) + "," + Triple(direction);
    } else {
      // An acceleration of the body loads it like gravity the other way.
      if (code == AttCode::Acceleration) direction = -direction;
      line += "GRAV," + DeckNumber(ToSI(CaeUtAcceleration, magnitude)) + "," + Triple(direction);
    }
    step.dload.push_back(line);
  }

  // The temperatures a results-based body temperature gives node by node, for the nodes of the
  // deck's meshes (a value of a node no mesh has any more is not the model's). Non-finite values
  // are left to the uniform temperature.
  std::map<long, double> NodalTemperatures(AttBaseLbc& temperature) const {
    std::map<long, double> values;
    if (temperature.NumFlbcs() == 0) return values;
    std::set<const CaeNode*> live;
    for (const Part& part : parts_) {
      CaeList<CaeNode> nodes;
      part.mesh->Nodes(nodes);
      for (CaeNode* n : nodes) live.insert(n);
    }
    for (AttFlbc* flbc = temperature.FirstFlbc(); flbc; flbc = temperature.NextFlbc()) {
      const auto found = live.find(flbc->GetNode());
      const double value = flbc->Value()[0];
      if (found != live.end() && flbc->IsOn(**found) && std::isfinite(value))
        values[(*found)->Id()] = ToSI(CaeUtTemperature, value);
    }
    return values;
  }

  void ApplyStructural(StepData& step, AttBaseLbc& c, AttCode code, const Target& t, double scale) {
    const int* free = c.FreeComponents();
    const int dofs = t.part->shell ? 6 : 3;
    switch (code) {
      case AttCode::PinnedRestraint:
        // A pin holds its hole radially and axially: its sheets show it in face axes.
        if (!c.CoordSys() || IsFaceAxes(c)) return ApplyPin(step, c, t);
        [[fallthrough]];
      case AttCode::VertexRestraint:
      case AttCode::EdgeRestraint:
      case AttCode::FaceRestraint:
        for (CaeNode* n : NodesOf(t))
          for (int d = 0; d < dofs; ++d)
            if (!free[d]) HoldComponent(step, c, *n, d, 0.0);
        return;
      case AttCode::VertexEnforcedDisplacement:
      case AttCode::EdgeEnforcedDisplacement:
      case AttCode::FaceEnforcedDisplacement:
        for (CaeNode* n : NodesOf(t)) {
          const CaeVector v = ToSI(CaeUtLength, HeldValue(c, *n)) * scale;
          for (int d = 0; d < 3; ++d)
            if (!free[d]) HoldComponent(step, c, *n, d, v[d]);
        }
        return;
      case AttCode::VertexForce:
        for (CaeNode* n : NodesOf(t))
          AddForce(step, n, ToSI(CaeUtForce, c.EvaluateVecAtPoint(n->Coordinate())) * scale);
        return;
      case AttCode::FaceDistributedForce:
      case AttCode::EdgeDistributedForce: {
        const bool face = code == AttCode::FaceDistributedForce;
        const int unit = face ? CaeUtForcePerArea : CaeUtForcePerLength;
        const double lengthScale = ToSI(CaeUtLength, 1.0);
        const double measure = face ? lengthScale * lengthScale : lengthScale;
        for (const Weighted& w : WeightsOf(t))
          AddForce(step, w.node, ToSI(unit, c.EvaluateVecAtPoint(w.node->Coordinate())) * (w.weight * measure * scale));
        return;
      }
      case AttCode::Pressure: {
        if (t.kind != CaeTopoRef::kFace) return NotApplied(c, "a pressure needs a face");
        const double lengthScale = ToSI(CaeUtLength, 1.0);
        auto pressureAt = [&](const CaeVector& at) { return ToSI(CaeUtStress, c.PressureAt(at)); };
        for (const AreaShare& share : PressureShares(t, pressureAt))
          AddForce(step, share.node, share.area * (lengthScale * lengthScale * scale));
        return;
      }
      case AttCode::FaceTotalForce:
      case AttCode::EdgeTotalForce: {
        const std::vector<Weighted> weights = WeightsOf(t);
        const double total = TotalWeight(weights);
        if (!(total > 0)) return NotApplied(c, "the mesh has no element faces there");
        // A value that varies over the shape weights each node's share: the total is then the
        // value's mean over the shape.
        for (const Weighted& w : weights) {
          const CaeVector force = ToSI(CaeUtForce, c.EvaluateVecAtPoint(w.node->Coordinate()));
          AddForce(step, w.node, force * (scale * w.weight / total));
        }
        return;
      }
      case AttCode::Moment: return ApplyMoment(step, c, t, scale);
      default: return NotApplied(c, "the condition type is unknown");
    }
  }

  // A moment on a face as nodal forces: each node pushes tangentially in proportion to its
  // share and its distance from the axis through the face's centre, so the forces add up to
  // no force and exactly the moment.
  void ApplyMoment(StepData& step, AttBaseLbc& c, const Target& t, double scale) {
    if (Varies(c)) return NotApplied(c, "a moment cannot vary with position");
    const std::vector<Weighted> weights = FaceWeights(t);
    const double total = TotalWeight(weights);
    const CaeVector moment = ToSI(CaeUtMoment, c.EvaluateVecAtPoint(CaeVector())) * scale;
    CaeVector axis = moment;
    if (!(total > 0) || !axis.Normalize()) return;
    CaeVector centre;
    for (const Weighted& w : weights) centre += w.node->Coordinate() * (w.weight / total);
    auto perpendicular = [&](const Weighted& w) {
      const CaeVector r = ToSI(CaeUtLength, w.node->Coordinate() - centre);
      return r - axis * r.Dot(axis);
    };
    double inertia = 0;
    for (const Weighted& w : weights) {
      const CaeVector r = perpendicular(w);
      inertia += w.weight * r.Dot(r);
    }
    if (!(inertia > 0)) return NotApplied(c, "the face has no extent across the moment's axis");
    for (const Weighted& w : weights) AddForce(step, w.node, moment.Cross(perpendicular(w)) * (w.weight / inertia));
  }

  // Thermal values are scalars: a condition's axes (a face system, say) give them no direction to turn.
  void ApplyThermal(StepData& step, AttBaseLbc& c, AttCode code, const Target& t, double scale) {
    const double lengthScale = ToSI(CaeUtLength, 1.0);
    switch (code) {
      case AttCode::VertexFixedTemperature:
      case AttCode::FaceFixedTemperature:
      case AttCode::EdgeFixedTemperature:
        for (CaeNode* n : NodesOf(t))
          step.boundary[{n->Id(), kDofTemperature}] =
              ToSI(CaeUtTemperature, c.EvaluateVecAtPointLocal(n->Coordinate())[0] * scale);
        return;
      case AttCode::VertexHeatFlow:
        for (CaeNode* n : NodesOf(t))
          step.cload[{n->Id(), kDofTemperature}] +=
              ToSI(CaeUtHeatFlow, c.EvaluateVecAtPointLocal(n->Coordinate())[0]) * scale;
        return;
      case AttCode::EdgeHeatFlow:
        for (const Weighted& w : EdgeWeights(t))
          step.cload[{w.node->Id(), kDofTemperature}] +=
              ToSI(CaeUtHeatFlowPerLength, c.EvaluateVecAtPointLocal(w.node->Coordinate())[0]) * w.weight *
              lengthScale * scale;
        return;
      case AttCode::FaceHeatFlux: {
        if (t.kind != CaeTopoRef::kFace) return NotApplied(c, "a heat flux needs a face");
        auto flux = [&](const CaeVector& at) { return ToSI(CaeUtHeatFlux, c.EvaluateVecAtPointLocal(at)[0]) * scale; };
        if (t.part->shell) {
          for (const Weighted& w : FaceWeights(t))
            step.cload[{w.node->Id(), kDofTemperature}] +=
                flux(w.node->Coordinate()) * w.weight * lengthScale * lengthScale;
          return;
        }
        // The solver takes one flux per element face: a varying flux is taken at the face's centre,
        // exact in total for a linear flux.
        std::vector<CaeElemRef> faces;
        t.part->mesh->ElemFacesOnFace(t.index, faces);
        for (const CaeElemRef& f : faces) {
          const CaeVector centre =
              (f.Node(0)->Coordinate() + f.Node(1)->Coordinate() + f.Node(2)->Coordinate()) * (1.0 / 3);
          step.dflux.push_back(std::to_string(f.Element()->Id()) + ",S" + std::to_string(f.Face() + 1) + "," +
                               DeckNumber(flux(centre)));
        }
        return;
      }
      case AttCode::FaceConvection: {
        auto* conv = dynamic_cast<AttLbcConv*>(&c);
        if (!conv || t.kind != CaeTopoRef::kFace) return NotApplied(c, "a convection needs a face");
        if (t.part->shell) return NotApplied(c, "convection on shell elements is not supported");
        const double ambient = ToSI(CaeUtTemperature, conv->AmbientTemp());
        double film = ToSI(CaeUtFilmCoefficient, conv->FilmCoef()) * scale;
        if (!conv->Constant() && conv->NumValues() > 0) {
          std::vector<TableRow> rows;
          if (!TableRows(
                  c, conv->FirstFilmValue(), [&] { return conv->NextFilmValue(); }, CaeUtFilmCoefficient, scale,
                  "film coefficient", rows))
            return;
          if (rows.size() > 1) {
            // Labelled F<face>NU<table>: the solver program's film routine takes the film
            // coefficient and the ambient temperature from the table.
            const std::string label = "NU" + std::to_string(AddTable(step, ambient, rows));
            for (const std::string& face : FaceLabels(t, "F")) step.film.push_back(face + label);
            return;
          }
          film = rows.front().value;
        }
        const std::string values = DeckNumber(ambient) + "," + DeckNumber(film);
        for (const std::string& face : FaceLabels(t, "F")) step.film.push_back(face + "," + values);
        return;
      }
      case AttCode::VolumetricHeatFlow: {
        auto* hgen = dynamic_cast<AttLbcHgen*>(&c);
        if (!hgen) return NotApplied(c, "it has no heat generation value");
        const std::string elements = "P" + std::to_string(t.part->number);
        double value = ToSI(CaeUtHeatGeneration, hgen->HeatGeneration()) * scale;
        if (!hgen->Constant() && hgen->NumValues() > 0) {
          std::vector<TableRow> rows;
          if (!TableRows(
                  c, hgen->FirstHGenValue(), [&] { return hgen->NextHGenValue(); }, CaeUtHeatGeneration, scale,
                  "heat generation", rows))
            return;
          if (rows.size() > 1) {
            // Labelled BFNU<table>: the solver program's flux routine takes it from the table.
            step.dflux.push_back(elements + ",BFNU" + std::to_string(AddTable(step, 0.0, rows)));
            return;
          }
          value = rows.front().value;
        }
        step.dflux.push_back(elements + ",BF," + DeckNumber(value));
        return;
      }
      default: return NotApplied(c, "the condition type is unknown");
    }
  }

  // A row of a temperature table, in SI units.
  struct TableRow {
    double temperature;
    double value;
  };

  // A condition's temperature table in SI, ascending in temperature, rows of one temperature made
  // one; a table of one value is one row. False (the condition refused, with the reason) when a
  // row is not a finite number, two rows at one temperature differ, or the table changes with
  // temperature and the solver program has no routine to read it.
  template <typename Next>
  bool TableRows(const AttBaseLbc& c, AttTableTempValue* first, Next next, int valueUnit, double scale,
                 const std::string& what, std::vector<TableRow>& rows) {
    auto refuse = [&](const std::string& why) {
      NotApplied(c, why.c_str());
      return false;
    };
    for (AttTableTempValue* row = first; row; row = next())
      rows.push_back({ToSI(CaeUtTemperature, row->Temp()), ToSI(valueUnit, row->Value()) * scale});
    for (const TableRow& row : rows)
      if (!std::isfinite(row.temperature) || !std::isfinite(row.value))
        return refuse("a row of its " + what + " table is not a finite number");
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TableRow& a, const TableRow& b) { return a.temperature < b.temperature; });
    for (std::size_t i = 1; i < rows.size(); ++i)
      if (rows[i].temperature == rows[i - 1].temperature && rows[i].value != rows[i - 1].value)
        return refuse("two rows of its " + what + " table differ at one temperature");
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const TableRow& a, const TableRow& b) { return a.temperature == b.temperature; }),
               rows.end());
    const bool oneValue =
        std::all_of(rows.begin(), rows.end(), [&](const TableRow& row) { return row.value == rows.front().value; });
    if (oneValue) {
      rows.resize(1);
      return true;
    }
    if (!req_.heatTables)
      return refuse("a " + what +
                    " that changes with temperature needs the solver program built with Kestrum Inside: the configured "
                    "Solver Program has no routine that reads its table");
    return true;
  }

  // Adds a temperature table to the step as the solver program's routines read it
  // (tools/solver/heat_tables.c): comment lines, which the solver's own reader skips. Answers the
  // table's number, which the load's label names.
  int AddTable(StepData& step, double sink, const std::vector<TableRow>& rows) {
    if (step.tables.empty())
      step.tables.push_back(
          "** Temperature tables of the loads labelled ...NU<table>: number and ambient "
          "temperature, then rows of temperature and value (the solver program's film and "
          "flux routines read them)");
    const int number = ++tableCount_;
    step.tables.push_back(kHeatTableTag + std::to_string(number) + "," + DeckNumber(sink));
    for (const TableRow& row : rows)
      step.tables.push_back(kHeatRowTag + DeckNumber(row.temperature) + "," + DeckNumber(row.value));
    return number;
  }

  static bool Varies(const AttBaseLbc& c) { return c.Function() && c.Function()->VariesInSpace(); }

  static bool IsFaceAxes(const AttBaseLbc& c) {
    return c.CoordSys() && std::string(c.CoordSys()->KindName()) == "face";
  }

  // Whether a restraint holds its components along axes of its own rather than the global ones.
  // Cartesian axes placed at the identity are the global axes (a condition read back from a drawing
  // carries them where it was made with none).
  bool HasOwnAxes(const AttBaseLbc& c) const {
    if (conditionAxes_.count(&c)) return true;
    const CaeCoordSys* axes = c.CoordSys();
    return axes && !(std::string(axes->KindName()) == "cartesian" && axes->GetTransform().IsIdentity());
  }

  // The value of an enforced displacement at a node: in the condition's own axes where it has
  // some, as its components are held along them.
  CaeVector HeldValue(AttBaseLbc& c, const CaeNode& n) const {
    return HasOwnAxes(c) ? c.EvaluateVecAtPointLocal(n.Coordinate()) : c.EvaluateVecAtPoint(n.Coordinate());
  }

  // Whether an enforced displacement moves any node it holds.
  bool Moves(AttBaseLbc& c, const std::vector<CaeNode*>& nodes, double scale) const {
    const int* free = c.FreeComponents();
    for (CaeNode* n : nodes) {
      const CaeVector v = HeldValue(c, *n) * scale;
      for (int d = 0; d < 3; ++d)
        if (!free[d] && v[d] != 0.0) return true;
    }
    return false;
  }

  // The axes of a restraint's own that the solver makes itself from one *TRANSFORM (turned
  // Cartesian axes; radial, tangential and axial ones about an axis), or null for other kinds.
  const NodeTransform* SolverAxes(const AttBaseLbc& c) {
    if (const auto found = conditionAxes_.find(&c); found != conditionAxes_.end()) return &found->second;
    const CaeCoordSys* axes = c.CoordSys();
    const std::string kind = axes ? axes->KindName() : "";
    if (kind != "cylindric" && kind != "cartesian") return nullptr;
    const CaeTransform& placement = axes->GetTransform();
    const CaeVector origin = ToSI(CaeUtLength, placement.TranslationVector());
    const NodeTransform transform =
        kind == "cylindric"
            ? NodeTransform{'C', Components(origin), Components(origin + placement.UnitVector(2))}
            : NodeTransform{'R', Components(placement.UnitVector(0)), Components(placement.UnitVector(1))};
    return &GiveSolverAxes(c, transform);
  }

  const NodeTransform& GiveSolverAxes(const AttBaseLbc& c, const NodeTransform& transform) {
    transformOrder_.push_back(&c);
    return conditionAxes_[&c] = transform;
  }

  // A restraint's axes at a node, global components; null where it holds along the global axes.
  const Axes3* AxesAt(const AttBaseLbc& c, const CaeNode& n) {
    if (!HasOwnAxes(c)) return nullptr;
    const std::pair<const AttBaseLbc*, long> key{&c, n.Id()};
    if (const auto found = holdAxes_.find(key); found != holdAxes_.end()) return &found->second;
    Axes3 axes = kGlobalAxes;
    if (const NodeTransform* transform = SolverAxes(c)) {
      if (!LocalAxes(*transform, Components(ToSI(CaeUtLength, n.Coordinate())), axes)) axes = kGlobalAxes;
    } else {
      CaeVector local[3];
      c.CoordSys()->LocalAxesAt(n.Coordinate(), local);
      axes = {Components(local[0]), Components(local[1]), Components(local[2])};
    }
    return &(holdAxes_[key] = axes);
  }

  static Triple3 Components(const CaeVector& v) { return {v[0], v[1], v[2]}; }

  // Holds component `component` (0-2 moves, 3-5 turns) of a node at `value` (SI), along the
  // restraint's axes.
  void HoldComponent(StepData& step, const AttBaseLbc& c, const CaeNode& n, int component, double value) {
    if (AxesAt(c, n)) {
      step.axesHolds[n.Id()].push_back({{&c, ++holdCount_}, component, value});
      NoteHolder(step, c);
    } else {
      Hold(step, c, n.Id(), kDofMoveX + component, value);
    }
  }

  static void NoteHolder(StepData& step, const AttBaseLbc& c) {
    if (std::find(step.holders.begin(), step.holders.end(), &c) == step.holders.end()) step.holders.push_back(&c);
  }

  void Hold(StepData& step, const AttBaseLbc& c, long node, int dof, double value) {
    step.boundary[{node, dof}] = value;
    step.heldBy[{node, dof}] = {&c, ++holdCount_};
    NoteHolder(step, c);
  }

  // --- node axes ------------------------------------------------------------------------

  // The solver fixes a node's components along the node's axes, one set per node for the whole
  // deck (its last *TRANSFORM). A node held along a restraint's own axes gets axes in which every
  // result case's holds there are components: that restraint's where they do (a node of one
  // restraint), else axes of the node's own (where restraints of different axes meet). Nodes
  // that keep a restraint's Cartesian or cylindrical axes join its transform; the others get
  // rectangular axes of their own, one transform per set of axes.
  void ResolveHeldNodes() {
    std::set<long> nodes;
    for (const StepData& step : steps_)
      for (const auto& [node, holds] : step.axesHolds) nodes.insert(node);
    std::map<const AttBaseLbc*, std::vector<long>> keptAxes;  // restraint -> the nodes that keep its axes
    std::map<std::string, OwnAxes> ownAxes;                   // by the axes' definition
    for (long node : nodes) {
      CaeLongStep::Tick();
      ResolveHeldNode(node, keptAxes, ownAxes);
    }
    int set = 0;
    for (const AttBaseLbc* c : transformOrder_)
      if (const auto kept = keptAxes.find(c); kept != keptAxes.end())
        AddTransform(++set, kept->second, conditionAxes_.at(c));
    for (const auto& [definition, own] : ownAxes) AddTransform(++set, own.nodes, own.transform);
  }

  // Rectangular axes nodes have of their own, and those nodes.
  struct OwnAxes {
    NodeTransform transform;
    std::vector<long> nodes;
  };

  // Who held a node along a direction: moves or turns.
  struct HoldSource {
    Giver giver;
    Triple3 direction;
    bool turn;
  };

  // A node's holds: their givers, and their directions and values per result case.
  struct NodeHolds {
    std::vector<StepHolds> steps;
    std::vector<std::vector<HoldSource>> sources;  // per result case, the later given first
    std::map<const AttBaseLbc*, int> givers;       // restraint -> when it first held the node
    Giver firstAxes{nullptr, 0};                   // the hold along axes of its own given first

    // The restraints in the order they first held the node.
    std::vector<const AttBaseLbc*> Givers() const {
      std::vector<std::pair<int, const AttBaseLbc*>> byOrder;
      for (const auto& [by, order] : givers) byOrder.emplace_back(order, by);
      std::sort(byOrder.begin(), byOrder.end());
      std::vector<const AttBaseLbc*> ordered;
      for (const auto& [order, by] : byOrder) ordered.push_back(by);
      return ordered;
    }
  };

  void ResolveHeldNode(long node, std::map<const AttBaseLbc*, std::vector<long>>& keptAxes,
                       std::map<std::string, OwnAxes>& ownAxes) {
    const NodeHolds holds = HoldsOf(node);
    const Axes3& preferred = holdAxes_.at({holds.firstAxes.by, node});
    NodeHoldAxes resolved;
    if (!ResolveNodeHolds(holds.steps, preferred, resolved)) {
      // Said once for the restraints, at the first node they meet at.
      std::string names;
      for (const AttBaseLbc* c : holds.Givers()) names += (names.empty() ? "" : ", ") + ConditionName(*c).Str();
      if (!refusedMeetings_.insert(names).second) return;
      reasons_.push_back(CaeString::Format(
          "The restraints %s hold node %ld along directions that no one set of axes at the node has in every result "
          "case (the solver gives a node one set of axes): hold it along the same directions in each result case.",
          names.c_str(), node));
      return;
    }
    for (std::size_t s = 0; s < steps_.size(); ++s)
      for (const auto& [component, value] : resolved.held[s]) {
        const std::pair<long, int> key{node, kDofMoveX + component};
        steps_[s].boundary[key] = value;
        const bool turn = component >= 3;
        steps_[s].heldBy[key] =
            GiverAlong(holds.sources[s], resolved.axes[static_cast<std::size_t>(component % 3)], turn);
      }
    if (SameAxes(resolved.axes, kGlobalAxes)) return;
    nodeAxes_[node] = resolved.axes;
    if (conditionAxes_.count(holds.firstAxes.by) && SameAxes(resolved.axes, preferred)) {
      keptAxes[holds.firstAxes.by].push_back(node);
      return;
    }
    const NodeTransform transform{'R', resolved.axes[0], resolved.axes[1]};
    OwnAxes& own = ownAxes[Triple3Text(transform.a) + "," + Triple3Text(transform.b)];
    own.transform = transform;
    own.nodes.push_back(node);
  }

  // The node's holds in each result case, the later given first, its global ones taken out of
  // the case's boundary values (the resolved ones replace them).
  NodeHolds HoldsOf(long node) {
    NodeHolds holds;
    holds.steps.resize(steps_.size());
    holds.sources.resize(steps_.size());
    for (std::size_t s = 0; s < steps_.size(); ++s) {
      StepData& step = steps_[s];
      struct Given {
        Giver giver;
        Triple3 direction;
        double value;
        bool turn;
      };
      std::vector<Given> given;
      if (const auto found = step.axesHolds.find(node); found != step.axesHolds.end())
        for (const AxesHold& h : found->second) {
          const Axes3& axes = holdAxes_.at({h.giver.by, node});
          given.push_back({h.giver, axes[static_cast<std::size_t>(h.component % 3)], h.value, h.component >= 3});
          if (!holds.firstAxes.by || h.giver.order < holds.firstAxes.order) holds.firstAxes = h.giver;
        }
      for (int dof = kDofMoveX; dof <= kDofTurnZ; ++dof) {
        const auto held = step.boundary.find({node, dof});
        if (held == step.boundary.end()) continue;
        const int axis = (dof - kDofMoveX) % 3;
        given.push_back(
            {step.heldBy.at({node, dof}), kGlobalAxes[static_cast<std::size_t>(axis)], held->second, dof >= kDofTurnX});
        step.boundary.erase(held);
        step.heldBy.erase({node, dof});
      }
      std::sort(given.begin(), given.end(),
                [](const Given& a, const Given& b) { return a.giver.order > b.giver.order; });
      for (const Given& g : given) {
        (g.turn ? holds.steps[s].turns : holds.steps[s].moves).push_back({g.direction, g.value});
        holds.sources[s].push_back({g.giver, g.direction, g.turn});
        const auto [known, added] = holds.givers.emplace(g.giver.by, g.giver.order);
        if (!added) known->second = std::min(known->second, g.giver.order);
      }
    }
    return holds;
  }

  // The restraint a resolved component of a node answers to: of the holds of its kind, the one
  // along the direction nearest the component's axis, the later given where two are as near. The
  // reactions are split between restraints by it.
  static Giver GiverAlong(const std::vector<HoldSource>& sources, const Triple3& axis, bool turn) {
    Giver best{nullptr, 0};
    double nearest = -1;
    for (const HoldSource& source : sources) {
      if (source.turn != turn) continue;
      const double along =
          std::fabs(source.direction[0] * axis[0] + source.direction[1] * axis[1] + source.direction[2] * axis[2]);
      if (along > nearest + 1e-9) {
        nearest = along;
        best = source.giver;
      }
    }
    return best;
  }

  static std::string Triple3Text(const Triple3& v) {
    return DeckNumber(v[0]) + "," + DeckNumber(v[1]) + "," + DeckNumber(v[2]);
  }

  // Gives the nodes the axes of `transform` (the solver's *TRANSFORM on a node set of their own).
  void AddTransform(int number, const std::vector<long>& nodes, const NodeTransform& transform) {
    const std::string set = "TR" + std::to_string(number);
    transforms_.push_back("*NSET, NSET=" + set);
    for (long id : nodes) transforms_.push_back(std::to_string(id));
    transforms_.push_back("*TRANSFORM, NSET=" + set + ", TYPE=" + transform.type + "\n" + Triple3Text(transform.a) +
                          "," + Triple3Text(transform.b));
  }

  // The nodal loads as the solver reads them: along a node's own axes where it has some.
  std::map<std::pair<long, int>, double> InNodeAxes(const std::map<std::pair<long, int>, double>& loads) const {
    std::map<std::pair<long, int>, double> turned;
    std::map<long, Triple3> forces;
    for (const auto& [key, value] : loads) {
      const auto [node, dof] = key;
      if (dof >= kDofMoveX && dof <= kDofMoveZ && nodeAxes_.count(node))
        forces[node][dof - kDofMoveX] = value;
      else
        turned[key] = value;
    }
    for (const auto& [node, force] : forces) {
      const Triple3 local = AlongAxes(nodeAxes_.at(node), force);
      for (int i = 0; i < 3; ++i)
        if (local[i] != 0.0) turned[{node, kDofMoveX + i}] = local[i];
    }
    return turned;
  }

  // A pin in a hole: the face's nodes keep their distance from the hole's axis and their place
  // along it, and may turn about it. The axis is found from the face's mesh.
  void ApplyPin(StepData& step, const AttBaseLbc& c, const Target& t) {
    if (t.kind != CaeTopoRef::kFace) return NotApplied(c, "a pinned restraint needs a cylindrical face");
    if (!conditionAxes_.count(&c)) {
      Cylinder cylinder;
      if (!FitCylinder(FacetsOf(t), PointsOf(t), cylinder))
        return NotApplied(c, "a pinned restraint needs a cylindrical face");
      const CaeVector origin = ToSI(CaeUtLength, cylinder.origin);
      GiveSolverAxes(c, {'C', Components(origin), Components(origin + cylinder.axis)});
    }
    // In the cylindrical axes the node's directions are radial, tangential, axial.
    for (CaeNode* n : NodesOf(t)) {
      HoldComponent(step, c, *n, 0, 0.0);  // radial
      HoldComponent(step, c, *n, 2, 0.0);  // axial
    }
  }

  // The face's mesh as flat facets: a quadratic element face as the four triangles of its corner
  // and mid-side nodes, which lie on the face; a coarse mesh's whole element faces cut across a
  // curved face, their normals leaning off it.
  std::vector<Facet> FacetsOf(const Target& t) const {
    std::vector<CaeElemRef> faces;
    t.part->mesh->ElemFacesOnFace(t.index, faces);
    std::vector<Facet> facets;
    auto add = [&facets](const CaeNode* a, const CaeNode* b, const CaeNode* c) {
      const CaeVector p0 = a->Coordinate();
      const CaeVector normal = (b->Coordinate() - p0).Cross(c->Coordinate() - p0);
      const double twiceArea = normal.Length();
      if (twiceArea > 0) facets.push_back({normal * (1.0 / twiceArea), twiceArea / 2});
    };
    for (const CaeElemRef& f : faces) {
      if (f.NumNodes() != 6) {
        add(f.Node(0), f.Node(1), f.Node(2));
        continue;
      }
      // Mid-side nodes 3, 4, 5 lie between corners 0-1, 1-2 and 2-0.
      add(f.Node(0), f.Node(3), f.Node(5));
      add(f.Node(3), f.Node(1), f.Node(4));
      add(f.Node(5), f.Node(4), f.Node(2));
      add(f.Node(3), f.Node(4), f.Node(5));
    }
    return facets;
  }

  std::vector<CaeVector> PointsOf(const Target& t) const {
    std::vector<CaeVector> points;
    for (CaeNode* n : NodesOf(t)) points.push_back(n->Coordinate());
    return points;
  }

  // "element,<prefix><face>" for each element face on the target face (solver face numbers).
  std::vector<std::string> FaceLabels(const Target& t, const char* prefix) const {
    std::vector<std::string> labels;
    std::vector<CaeElemRef> faces;
    t.part->mesh->ElemFacesOnFace(t.index, faces);
    for (const CaeElemRef& f : faces)
      labels.push_back(std::to_string(f.Element()->Id()) + "," + prefix + std::to_string(f.Face() + 1));
    return labels;
  }

  void CheckConditions() {
    if (!req_.model || req_.cases.empty() || parts_.empty()) return;
    bool noRestraint = false, noLoad = false;
    for (const StepData& step : steps_) {
      if (step.restraints == 0) noRestraint = true;
      if (step.loads == 0 && (type_ == AnlStress || type_ == AnlBuckling)) noLoad = true;
    }
    // Heat flows without a fixed temperature are balanced by convection alone.
    if (noRestraint && type_ == AnlHeatTransfer) noRestraint = !AnyFilm();
    if (noRestraint) reasons_.push_back(Msg(kFeaMsgNoRestraints));
    if (noLoad) reasons_.push_back(Msg(kFeaMsgNoLoads));
    CheckTies();
    if (!noRestraint && Structural(type_)) CheckPartsHeld();
    if (reasons_.empty()) CheckRigidMotions();
  }

  // Why a mating relation cannot become a tie, or empty when it can: its two sides must be faces
  // of two different meshed solid parts.
  std::string WhyNotTied(AnlMateRelPair& pair, Target& a, Target& b) const {
    AttMateRel* first = pair.MateRel1();
    AttMateRel* second = pair.MateRel2();
    if (!first || !second) return "a side lies on nothing of the mesh";
    for (auto [side, target] : {std::pair{first, &a}, std::pair{second, &b}})
      if (!Resolve(side->GetTopoRef(), *target)) return SideNotOnMesh(side->GetTopoRef());
    if (a.part->shell || b.part->shell || a.kind != CaeTopoRef::kFace || b.kind != CaeTopoRef::kFace)
      return "only faces of solid parts can be tied";
    if (a.part == b.part) return "both faces belong to the same part";
    return {};
  }

  // Why a side of a mating relation lies on nothing of the mesh, its face named.
  std::string SideNotOnMesh(CaeTopoRef* face) const {
    CaeTopoRef* body = UnmeshedBody(face);
    if (!body) return "a side lies on nothing of the mesh";
    const CaeString name = face->Label();
    return (name.IsEmpty() ? std::string("a side") : "its face " + name.Str()) + " lies on " + WithoutMesh(*body);
  }

  void CheckTies() {
    AnlModel& model = *req_.model;
    int number = 0;
    for (AnlMateRelPair* pair = model.FirstLiveMateRelPair(); pair; pair = model.NextLiveMateRelPair()) {
      ++number;
      Target a, b;
      const std::string why = WhyNotTied(*pair, a, b);
      const std::string name = pair->Name().IsEmpty() ? "number " + std::to_string(number) : pair->Name().Str();
      if (!why.empty()) {
        reasons_.push_back(CaeString::Format("The mating relation %s cannot be tied: %s.", name.c_str(), why.c_str()));
        continue;
      }
      const double tolerance = TieTolerance();
      const double gap = NearestDistance(NodePoints(a), TrianglesOf(b), tolerance);
      if (!(gap > tolerance)) continue;
      tiesNothing_.insert(pair);
      reasons_.push_back(CaeString::Format(
          "The mating relation %s ties nothing: its faces are %s apart, and faces are tied only within %s of each "
          "other. Move the parts so that the faces touch.",
          name.c_str(), HostLength(gap).c_str(), HostLength(tolerance).c_str()));
    }
  }

  // How far a tied node may lie from the face it follows (native units), as the deck's *TIE says.
  double TieTolerance() const { return std::max(req_.model->GetMateRelTolerance(), kLeastTieTolerance); }
  static constexpr double kLeastTieTolerance = 1e-9;

  // The triangles of a face's mesh: a quadratic element face in four, its mid-side nodes' distance
  // off the plane of its corners as their slack (nought on a flat face).
  std::vector<FaceTriangle> TrianglesOf(const Target& t) const {
    std::vector<CaeElemRef> faces;
    t.part->mesh->ElemFacesOnFace(t.index, faces);
    std::vector<FaceTriangle> triangles;
    for (const CaeElemRef& f : faces) {
      std::vector<Triple3> p;
      for (int k = 0; k < f.NumNodes(); ++k) p.push_back(Components(f.Node(k)->Coordinate()));
      if (p.size() != 6) {
        if (p.size() >= 3) triangles.push_back({p[0], p[1], p[2]});
        continue;
      }
      // Mid-side nodes 3, 4, 5 lie between corners 0-1, 1-2 and 2-0.
      const Triple3 normal = Cross(Minus(p[1], p[0]), Minus(p[2], p[0]));
      double slack = 0.0;
      for (int mid = 3; mid < 6; ++mid)
        slack = std::max(slack, std::abs(Dot(Minus(p[mid], p[0]), normal)) / std::max(Length(normal), 1e-300));
      for (auto [i, j, k] : {std::array<int, 3>{0, 3, 5}, {3, 1, 4}, {5, 4, 2}, {3, 4, 5}})
        triangles.push_back({p[i], p[j], p[k], slack});
    }
    return triangles;
  }

  std::vector<Triple3> NodePoints(const Target& t) const {
    std::vector<Triple3> points;
    for (const CaeNode* n : NodesOf(t)) points.push_back(Components(n->Coordinate()));
    return points;
  }

  // A length (native units) in the host's units, without the unit: "50".
  static std::string HostFigure(double native) {
    const double value = CaeUnit::NativeToHost(CaeUtLength, native);
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.4g", std::abs(value) < 1e-12 ? 0.0 : value);
    return figure;
  }

  // The host's length unit after a figure: " mm", or nothing when no unit names are loaded.
  static std::string HostLengthUnit() {
    const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
    const CaeString unit = table ? table->HostShortText(CaeUtLength) : CaeString();
    return unit.IsEmpty() ? std::string() : " " + unit.Str();
  }

  // A length (native units) as the host shows it: "1 mm".
  static std::string HostLength(double native) { return HostFigure(native) + HostLengthUnit(); }

  // A point (native units) as the host shows it: "(0, 50, 10) mm".
  static std::string HostPoint(const Triple3& native) {
    return "(" + HostFigure(native[0]) + ", " + HostFigure(native[1]) + ", " + HostFigure(native[2]) + ")" +
           HostLengthUnit();
  }

  // A static or buckling solve of a body that its restraints and ties leave free to move rigidly
  // is a singular system, whose answer carries any amount of that motion. Each group of parts
  // joined together (by shared nodes or ties) is checked against the holds of every result case
  // (a vibration solve of a free body is sound: its first modes are the free motions).
  void CheckRigidMotions() {
    if (type_ != AnlStress && type_ != AnlBuckling) return;
    for (const Part& part : parts_)
      if (!part.mesh) return;
    const std::vector<std::vector<std::size_t>> groups = JoinedGroups();
    for (const std::vector<std::size_t>& group : groups) {
      const std::map<long, Triple3> nodes = GroupNodes(group);
      const std::vector<Triple3> points = Points(nodes);
      for (std::size_t s = 0; s < steps_.size(); ++s) {
        const RigidFreedom freedom = FreeRigidMotions(points, HeldDirections(steps_[s], nodes));
        if (freedom.Held()) continue;
        const std::string inCase = steps_.size() > 1 ? " of the result set " + req_.cases[s]->Name().Str() : "";
        const std::string what = groups.size() > 1 ? PartsNamed(group) : "the model";
        reasons_.push_back(CaeString::Format(
            "The restraints%s leave %s %s, so its displacements have no single answer: restrain it against those "
            "motions too.",
            inCase.c_str(), what.c_str(), DescribeFreedom(freedom, HostPoint).c_str()));
        break;
      }
    }
  }

  // The directions a step holds the given nodes along (along the node's own axes where it has some).
  std::vector<HeldDirection> HeldDirections(const StepData& step, const std::map<long, Triple3>& nodes) const {
    std::vector<HeldDirection> held;
    for (const auto& [key, value] : step.boundary) {
      CaeLongStep::Tick();
      const auto [node, dof] = key;
      if (dof < kDofMoveX || dof > kDofTurnZ) continue;
      const auto at = nodes.find(node);
      if (at == nodes.end()) continue;
      const std::size_t axis = static_cast<std::size_t>((dof - kDofMoveX) % 3);
      const auto axes = nodeAxes_.find(node);
      const Triple3& direction = axes != nodeAxes_.end() ? axes->second[axis] : kGlobalAxes[axis];
      held.push_back({at->second, direction, dof > kDofMoveZ});
    }
    return held;
  }

  // "the part arm", "the parts arm and base".
  std::string PartsNamed(const std::vector<std::size_t>& group) const {
    std::string names;
    for (std::size_t k = 0; k < group.size(); ++k)
      names += (k == 0 ? "" : k + 1 == group.size() ? " and " : ", ") + PartName(parts_[group[k]]);
    return (group.size() > 1 ? "the parts " : "the part ") + names;
  }

  // The parts joined by shared nodes or by ties, each group by the parts' order.
  std::vector<std::vector<std::size_t>> JoinedGroups() const {
    std::vector<std::size_t> group(parts_.size());
    for (std::size_t i = 0; i < group.size(); ++i) group[i] = i;
    const auto root = [&group](std::size_t i) {
      while (group[i] != i) i = group[i] = group[group[i]];
      return i;
    };
    for (const auto& [a, b] : PartLinks()) group[root(a)] = root(b);
    std::map<std::size_t, std::vector<std::size_t>> byRoot;
    for (std::size_t i = 0; i < group.size(); ++i) byRoot[root(i)].push_back(i);
    std::vector<std::vector<std::size_t>> groups;
    for (auto& [first, members] : byRoot) groups.push_back(std::move(members));
    std::sort(groups.begin(), groups.end());
    return groups;
  }

  // Pairs of parts that share a node or are tied.
  std::vector<std::pair<std::size_t, std::size_t>> PartLinks() const {
    std::map<long, std::vector<std::size_t>> partsOfNode;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      CaeList<CaeNode> nodes;
      parts_[i].mesh->Nodes(nodes);
      for (CaeNode* n : nodes) {
        CaeLongStep::Tick();
        partsOfNode[n->Id()].push_back(i);
      }
    }
    std::vector<std::pair<std::size_t, std::size_t>> links = TiedParts();
    for (const auto& [id, parts] : partsOfNode)
      for (std::size_t k = 1; k < parts.size(); ++k) links.emplace_back(parts[0], parts[k]);
    return links;
  }

  // A part that is neither restrained nor joined (shared nodes or a tie) to a held part is free
  // to move: the solver would find no solution.
  void CheckPartsHeld() {
    if (parts_.size() < 2) return;
    for (const Part& part : parts_)
      if (!part.mesh) return;
    for (const std::vector<std::size_t>& group : JoinedGroups()) {
      const std::map<long, Triple3> nodes = GroupNodes(group);
      bool restrained = false;
      for (const auto& [key, value] : steps_.front().boundary) restrained = restrained || nodes.count(key.first) > 0;
      if (restrained) continue;
      // What it is free to do, so that the designer sees the motions a tie or a restraint must stop.
      const std::string free =
          DescribeFreedom(FreeRigidMotions(Points(nodes), HeldDirections(steps_.front(), nodes)), HostPoint);
      for (std::size_t i : group)
        reasons_.push_back(
            CaeString::Format("The part %s is neither restrained nor joined to a restrained part: it is %s.",
                              PartName(parts_[i]).c_str(), free.c_str()));
    }
  }

  // The nodes of a group of parts by id (native units).
  std::map<long, Triple3> GroupNodes(const std::vector<std::size_t>& group) const {
    std::map<long, Triple3> nodes;
    for (std::size_t i : group) {
      CaeList<CaeNode> list;
      parts_[i].mesh->Nodes(list);
      for (CaeNode* n : list) {
        CaeLongStep::Tick();
        nodes[n->Id()] = Components(n->Coordinate());
      }
    }
    return nodes;
  }

  static std::vector<Triple3> Points(const std::map<long, Triple3>& nodes) {
    std::vector<Triple3> points;
    for (const auto& [id, point] : nodes) {
      CaeLongStep::Tick();
      points.push_back(point);
    }
    return points;
  }

  static std::string PartName(const Part& part) {
    return part.sub->Name().IsEmpty() ? "number " + std::to_string(part.number) : part.sub->Name().Str();
  }

  std::vector<std::pair<std::size_t, std::size_t>> TiedParts() const {
    std::vector<std::pair<std::size_t, std::size_t>> links;
    AnlModel& model = *req_.model;
    for (AnlMateRelPair* pair = model.FirstLiveMateRelPair(); pair; pair = model.NextLiveMateRelPair()) {
      Target a, b;
      if (tiesNothing_.count(pair) == 0 && WhyNotTied(*pair, a, b).empty())
        links.emplace_back(a.part - parts_.data(), b.part - parts_.data());
    }
    return links;
  }

  bool AnyFilm() const {
    for (const StepData& step : steps_)
      if (!step.film.empty()) return true;
    return false;
  }

  // --- writing ----------------------------------------------------------------------------

  static std::string Triple(const CaeVector& v) {
    return DeckNumber(v[0]) + "," + DeckNumber(v[1]) + "," + DeckNumber(v[2]);
  }
  static std::string Triple(const Triple3& v) { return Triple(CaeVector(v[0], v[1], v[2])); }

  void Line(const std::string& text) {
    CaeLongStep::Tick();
    out_ += text;
    out_ += '\n';
  }

  void WriteModel() {
    Line("** Analysis deck of the model " + std::string(req_.model->Name().Str()) + " (SI units)");
    Line("*NODE, NSET=NALL");
    std::set<long> written;
    for (const Part& part : parts_) {
      CaeList<CaeNode> nodes;
      part.mesh->Nodes(nodes);
      for (CaeNode* n : nodes)
        if (written.insert(n->Id()).second)
          Line(std::to_string(n->Id()) + "," + Triple(ToSI(CaeUtLength, n->Coordinate())));
    }
    for (const Part& part : parts_) WriteElements(part);
    Line("*ELSET, ELSET=EALL");
    for (const Part& part : parts_) Line("P" + std::to_string(part.number));
    for (const Part& part : parts_) WriteMaterial(part);
    WriteTies();
    for (const std::string& line : transforms_) Line(line);
    if (hasReference_ || type_ == AnlHeatTransfer) {
      Line("*INITIAL CONDITIONS, TYPE=TEMPERATURE");
      Line("NALL," + DeckNumber(hasReference_ ? referenceTemperature_ : InitialTemperature()));
    }
  }

  // A start value for the steady heat solution: the first fixed temperature, else the reference
  // temperature.
  double InitialTemperature() const {
    for (const StepData& step : steps_)
      for (const auto& [key, value] : step.boundary)
        if (key.second == kDofTemperature) return value;
    return kAttReferenceTemperature;
  }

  void WriteElements(const Part& part) {
    CaeList<CaeElem> elements;
    part.mesh->Elements(elements);
    bool quadratic = false;
    for (CaeElem* e : elements) {
      quadratic = e->Order() == CaeElemQuadratic;
      break;
    }
    const char* type = part.shell ? (quadratic ? "S6" : "S3") : (quadratic ? "C3D10" : "C3D4");
    Line(std::string("*ELEMENT, TYPE=") + type + ", ELSET=P" + std::to_string(part.number));
    for (CaeElem* e : elements) {
      std::string line = std::to_string(e->Id());
      for (int k = 0; k < e->NumNodes(); ++k) line += "," + std::to_string(e->Node(k)->Id());
      Line(line);
    }
  }

  // A part's elements in material groups: one element set per group that has elements.
  void WriteMaterialGroups(const Part& part) {
    const std::vector<double>& scales = part.mesh->MaterialGroupScales();
    std::vector<std::vector<long>> members(scales.size());
    CaeList<CaeElem> elements;
    part.mesh->Elements(elements);
    for (CaeElem* e : elements) members[static_cast<std::size_t>(part.mesh->MaterialGroup(e->Id()))].push_back(e->Id());
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (members[k].empty()) continue;
      Line("*ELSET, ELSET=P" + std::to_string(part.number) + "G" + std::to_string(k));
      for (std::size_t i = 0; i < members[k].size(); i += 16) {
        std::string line;
        for (std::size_t j = i; j < std::min(i + 16, members[k].size()); ++j)
          line += (line.empty() ? "" : ",") + std::to_string(members[k][j]);
        Line(line);
      }
      WriteMaterial(part, "P" + std::to_string(part.number) + "G" + std::to_string(k),
                    "M" + std::to_string(part.number) + "G" + std::to_string(k), scales[k]);
    }
  }

  void WriteMaterial(const Part& part) {
    if (!part.shell && Structural(type_) && !part.mesh->MaterialGroupScales().empty()) return WriteMaterialGroups(part);
    WriteMaterial(part, "P" + std::to_string(part.number), "M" + std::to_string(part.number), 1.0);
  }

  // A Poisson's ratio no one may type any more (a library or drawing may still hold one) is
  // written as it is, with a warning once per material.
  void WarnIfNearlyIncompressible(const CaeMaterial& material, const CaeArray<double>& temps) {
    if (!warnedMaterials_.insert(&material).second) return;
    double largest = 0.0;
    for (int i = 0; i < temps.Count(); ++i) {
      double v[CaeMaterial::kPropCount];
      material.GetProp(temps[i], v);
      largest = std::max(largest, v[CaeMaterial::kPoisson]);
    }
    if (largest < CaeMaterial::kTypedPoissonLimit) return;
    CaeMsgCall::Message(1, kFeaMsgNearlyIncompressible, {material.Name(), CaeString::Format("%.7g", largest)});
  }

  // The material of an element set, its modulus scaled (a material group).
  void WriteMaterial(const Part& part, const std::string& elementSet, const std::string& name, double modulusScale) {
    const CaeMaterial& material = *part.sub->GetMaterial();
    Line("** material " + std::string(material.Name().Str()));
    Line("*MATERIAL, NAME=" + name);
    CaeArray<double> temps;
    material.GetTemps(temps);
    const bool byTemperature = temps.Count() > 1;
    auto rows = [&](const char* keyword, std::initializer_list<std::pair<int, int>> props) {
      Line(keyword);
      for (int i = 0; i < temps.Count(); ++i) {
        double v[CaeMaterial::kPropCount];
        material.GetProp(temps[i], v);
        std::string line;
        for (auto [prop, unit] : props)
          line += (line.empty() ? "" : ",") +
                  DeckNumber(ToSI(unit, v[prop]) * (prop == CaeMaterial::kModulus ? modulusScale : 1.0));
        if (byTemperature) line += "," + DeckNumber(ToSI(CaeUtTemperature, temps[i]));
        Line(line);
      }
    };
    if (Structural(type_)) {
      if (!part.shell) WarnIfNearlyIncompressible(material, temps);
      rows("*ELASTIC", {{CaeMaterial::kModulus, CaeUtStress}, {CaeMaterial::kPoisson, CaeUtNone}});
      rows("*DENSITY", {{CaeMaterial::kDensity, CaeUtDensity}});
      if (hasReference_)
        rows(("*EXPANSION, ZERO=" + DeckNumber(referenceTemperature_)).c_str(),
             {{CaeMaterial::kExpansion, CaeUtExpansion}});
    } else {
      if (byTemperature) heatStepIterates_ = true;
      rows("*CONDUCTIVITY", {{CaeMaterial::kConductivity, CaeUtConductivity}});
      rows("*SPECIFIC HEAT", {{CaeMaterial::kSpecificHeat, CaeUtSpecificHeat}});
      rows("*DENSITY", {{CaeMaterial::kDensity, CaeUtDensity}});
    }
    if (part.shell) {
      Line("*SHELL SECTION, ELSET=" + elementSet + ", MATERIAL=" + name);
      Line(DeckNumber(ToSI(CaeUtLength, part.sub->GetProp()->GetPropValue(CaeElemProp::kThickness))));
    } else {
      Line("*SOLID SECTION, ELSET=" + elementSet + ", MATERIAL=" + name);
    }
  }

  // Mated faces of different parts are tied: the first face's nodes follow the second face.
  void WriteTies() {
    AnlModel& model = *req_.model;
    int number = 0;
    for (AnlMateRelPair* pair = model.FirstLiveMateRelPair(); pair; pair = model.NextLiveMateRelPair()) {
      Target a, b;
      if (!WhyNotTied(*pair, a, b).empty()) continue;  // refused by the check
      ++number;
      const std::string n = std::to_string(number);
      Line("*SURFACE, NAME=TS" + n + ", TYPE=NODE");
      for (CaeNode* node : NodesOf(a)) Line(std::to_string(node->Id()));
      Line("*SURFACE, NAME=TM" + n + ", TYPE=ELEMENT");
      for (const std::string& face : FaceLabels(b, "S")) Line(face);
      Line("*TIE, NAME=T" + n +
           ", POSITION TOLERANCE=" + DeckNumber(ToSI(CaeUtLength, std::max(model.GetMateRelTolerance(), 1e-9))));
      Line("TS" + n + ",TM" + n);
    }
  }

  // The step asks for no equation solver: the solver's default, the direct one. The program built
  // with the engine solves iteratively itself when the direct solver's factor would not fit in its
  // memory (tools/solver).
  void WriteStepHeader() {
    switch (type_) {
      case AnlStress: Line("*STATIC"); break;
      case AnlVibration:
        Line("*FREQUENCY");
        Line(FrequencyLine());
        break;
      case AnlBuckling:
        Line("*BUCKLE");
        Line(std::to_string(ModesKept(req_.numModes, AnlBuckling)));
        break;
      case AnlHeatTransfer:
        Line("*HEAT TRANSFER, STEADY STATE");
        Line("1.,1.");
        WriteTemperatureConvergence();
        break;
    }
  }

  // The criterion on the temperature correction of an iterating heat step: the largest correction
  // as a fraction of the largest temperature change (the second field); the residual keeps the
  // solver's default. A table's value is taken at the temperatures an iteration starts from, so
  // the residual is nought after every solve, and the solver would stop at its second iteration
  // because of it: with tables the criterion is always written and the last field (a residual
  // below that fraction of the mean flux ends the iterations) made negative, so that only the
  // correction ends them.
  void WriteTemperatureConvergence() {
    const bool asked = req_.tempConv > 0.0 && std::isfinite(req_.tempConv);
    if (tableCount_ == 0 && (!heatStepIterates_ || !asked)) return;
    Line("*CONTROLS, PARAMETERS=FIELD");
    const double criterion = asked ? req_.tempConv / 100.0 : kTableTemperatureCriterion;
    Line(DeckNumber(kDefaultResidualCriterion) + "," + DeckNumber(criterion) + (tableCount_ > 0 ? ",,,,,,-1" : ""));
  }

  // The solver's frequency line: how many of the lowest modes it computes, then the range of
  // those it writes.
  std::string FrequencyLine() const {
    const std::string n = std::to_string(ModesComputed(req_));
    const std::string low = DeckNumber(ToSI(CaeUtFrequency, req_.lowMode));
    const std::string high = DeckNumber(ToSI(CaeUtFrequency, req_.highMode));
    switch (req_.modeMethod) {
      case AnlWriter::kModesLowestInRange:
      case AnlWriter::kModesAllInRange: return n + "," + low + "," + high;
      case AnlWriter::kModesAbove: return n + "," + low;
      default: return n;
    }
  }

  void CheckModes() {
    const int method = req_.modeMethod;
    if (type_ != AnlVibration && type_ != AnlBuckling) return;
    if (method < AnlWriter::kModesLowest || method > AnlWriter::kModesAbove) {
      reasons_.push_back(CaeString::Format("The mode extraction method %d is not known.", method));
      return;
    }
    if (type_ == AnlBuckling && method != AnlWriter::kModesLowest) {
      reasons_.push_back(CaeString(
          "Buckling load factors can only be found from the lowest on: choose the lowest modes, without a range."));
      return;
    }
    const bool ranged = method == AnlWriter::kModesLowestInRange || method == AnlWriter::kModesAllInRange;
    if (ranged && !(req_.highMode > req_.lowMode))
      reasons_.push_back(CaeString("The upper bound of the mode range must be above its lower bound."));
    if (method != AnlWriter::kModesLowest && !(req_.lowMode >= 0))
      reasons_.push_back(CaeString("The lower bound of the mode range cannot be below zero."));
  }

  void Block(const std::string& keyword, bool renew, const std::vector<std::string>& lines) {
    if (lines.empty() && !renew) return;
    Line(keyword + (renew ? ", OP=NEW" : ""));
    for (const std::string& l : lines) Line(l);
  }

  static std::vector<std::string> NodalLines(const std::map<std::pair<long, int>, double>& values, bool range) {
    std::vector<std::string> lines;
    for (const auto& [key, value] : values) {
      const std::string node = std::to_string(key.first), dof = std::to_string(key.second);
      lines.push_back(node + "," + dof + (range ? "," + dof : "") + "," + DeckNumber(value));
    }
    return lines;
  }

  void WriteStep(std::size_t index) {
    const StepData& step = steps_[index];
    const bool renew = index > 0;
    Line("** result case " + std::string(req_.cases[index]->Name().Str()));
    Line("*STEP");
    WriteStepHeader();
    Block("*BOUNDARY", renew, NodalLines(step.boundary, true));
    if (type_ == AnlHeatTransfer) {
      Block("*CFLUX", renew, NodalLines(step.cload, false));
      Block("*DFLUX", renew, step.dflux);
      Block("*FILM", renew, step.film);
      for (const std::string& line : step.tables) Line(line);
    } else if (type_ != AnlVibration) {
      Block("*CLOAD", renew, NodalLines(InNodeAxes(step.cload), false));
      Block("*DLOAD", renew, step.dload);
      if (step.hasTemperature) {
        Line("*TEMPERATURE");
        Line("NALL," + DeckNumber(step.modelTemperature));
        // Later lines override the uniform value at their nodes.
        for (const auto& [node, value] : step.nodalTemperatures) Line(std::to_string(node) + "," + DeckNumber(value));
      }
    }
    WriteOutputs(step);
    Line("*END STEP");
  }

  void WriteOutputs(const StepData& step) {
    const std::uint32_t asked = req_.outputs;
    auto wants = [&](std::uint32_t bit, bool byDefault) { return asked ? (asked & bit) != 0 : byDefault; };
    std::vector<std::string> nodal, element;
    bool elementEnergy = false;
    // Strain energies and error estimates of shells (expanded by the solver) are left to an
    // explicit request.
    const bool solidStatic =
        type_ == AnlStress && std::none_of(parts_.begin(), parts_.end(), [](const Part& p) { return p.shell; });
    if (type_ == AnlHeatTransfer) {
      if (wants(AnlWriter::kOutTemperature, true)) nodal.push_back("NT");
      if (wants(AnlWriter::kOutHeatFlux, true)) element.push_back("HFL");
    } else {
      if (wants(AnlWriter::kOutDisplacement, true)) nodal.push_back("U");
      // A static solve's nodal forces are always written, and a buckling solve's (of the state under
      // its loads and of each mode): the job checks them against the loads and the stresses.
      if (wants(AnlWriter::kOutReaction, type_ == AnlStress) || type_ == AnlStress || type_ == AnlBuckling)
        nodal.push_back("RF");
      if (wants(AnlWriter::kOutStress, type_ != AnlBuckling)) element.push_back("S");
      if (wants(AnlWriter::kOutStrain, false)) element.push_back("E");
      // The solver estimates the error from the stresses' jumps between quadratic solid elements only.
      const bool quadratic = std::all_of(parts_.begin(), parts_.end(),
                                         [](const Part& p) { return p.mesh && p.mesh->GetElementOrder() != 1; });
      if (wants(AnlWriter::kOutStrainEnergy, solidStatic)) {
        element.push_back("ENER");
        elementEnergy = true;
      }
      if (wants(AnlWriter::kOutErrorEstimate, solidStatic && quadratic)) element.push_back("ERR");
      // The solver writes no applied loads: the results reader takes the step's loads from the deck.
      if ((asked & AnlWriter::kOutAppliedLoads) && (type_ == AnlStress || type_ == AnlBuckling))
        Line(std::string(kAppliedLoadsRequest));
      // Nor does it say which restraint holds a node: the reader splits the nodal forces by these
      // lines. Shells are expanded by the solver, whose nodal forces are not at the model's nodes.
      if (solidStatic && wants(AnlWriter::kOutReaction, true)) WriteReactionRequest(step);
    }
    auto join = [](const std::vector<std::string>& items) {
      std::string s;
      for (const std::string& i : items) s += (s.empty() ? "" : ",") + i;
      return s;
    };
    if (!nodal.empty()) {
      Line("*NODE FILE");
      Line(join(nodal));
    }
    // A heat solve prints its temperatures and the heat flows at its nodes: the job checks the
    // results file's temperatures against them, and the heat the held nodes take against the loads.
    if (type_ == AnlHeatTransfer) {
      Line("*NODE PRINT, NSET=NALL");
      Line("NT,RFL");
    }
    if (!element.empty()) {
      Line("*EL FILE");
      Line(join(element));
    }
    // The energy of each element is printed (the results file has nodal values only). Where it is
    // not asked for, a static solve of solids prints each part's total alone: the job checks the
    // work of the loads against it, and no element energies join the results.
    if (elementEnergy || solidStatic)
      for (const Part& part : parts_) {
        Line("*EL PRINT, ELSET=P" + std::to_string(part.number) + (elementEnergy ? "" : ", TOTALS=ONLY"));
        Line("ELSE");
      }
    // So are the stresses and strains at the integration points: the job checks the results
    // file's stresses and displacements against them, and the reader averages a solid's into
    // element values. A shell's are printed at the points of the wedges the solver expands it
    // into, along the shell's own axes.
    std::vector<std::string> printed;
    if (std::find(element.begin(), element.end(), "S") != element.end()) printed.push_back("S");
    if (std::find(element.begin(), element.end(), "E") != element.end()) printed.push_back("E");
    if (!printed.empty())
      for (const Part& part : parts_) {
        Line("*EL PRINT, ELSET=P" + std::to_string(part.number));
        Line(join(printed));
      }
  }

  // The request of the reaction-force result, with the moves each restraint holds (kReactionsRequest).
  void WriteReactionRequest(const StepData& step) {
    Line(std::string(kReactionsRequest));
    std::map<const AttBaseLbc*, int> numbers;
    for (const AttBaseLbc* c : step.holders) {
      const int number = static_cast<int>(numbers.size()) + 1;
      numbers[c] = number;
      Line(std::string(kReactionRestraintTag) + std::to_string(number) + "," + RestraintLabel(*c));
    }
    std::map<std::pair<int, long>, std::string> held;  // (restraint, node) -> its moves held there
    for (const auto& [key, giver] : step.heldBy) {
      const auto number = numbers.find(giver.by);
      if (number != numbers.end() && key.second >= kDofMoveX && key.second <= kDofMoveZ)
        held[{number->second, key.first}] += "," + std::to_string(key.second);
    }
    for (const auto& [at, moves] : held)
      Line(std::string(kReactionHeldTag) + std::to_string(at.first) + "," + std::to_string(at.second) + moves);
  }

  // A restraint's name on one line; its kind when it has none.
  static std::string RestraintLabel(const AttBaseLbc& c) {
    std::string label = c.Name().IsEmpty() ? std::string(AttCodeName(c.Type())) : c.Name().Str();
    for (char& ch : label)
      if (ch == '\n' || ch == '\r') ch = ' ';
    return label.empty() ? std::string("Restraint") : label;
  }

  const DeckRequest& req_;
  std::vector<CaeString>& reasons_;
  AnlType type_;
  std::vector<Part> parts_;
  std::vector<StepData> steps_;
  // Mating relations whose faces lie too far apart to tie a node: they join no parts.
  std::set<const AnlMateRelPair*> tiesNothing_;
  bool hasReference_ = false;
  double referenceTemperature_ = 0.0;
  // A conductivity given by temperature makes the heat step nonlinear, so that it iterates.
  bool heatStepIterates_ = false;
  // The solver's default residual criterion, written with the temperature criterion after it.
  static constexpr double kDefaultResidualCriterion = 0.005;
  // Temperature tables of heat loads in the deck; with any the step iterates until the largest
  // temperature correction is below this fraction of the largest change (unless one is asked).
  int tableCount_ = 0;
  static constexpr double kTableTemperatureCriterion = 0.001;
  bool ignored_ = false;
  std::set<const AttBaseLbc*> warned_;
  std::set<const CaeMaterial*> warnedMaterials_;
  std::vector<std::string> transforms_;
  std::map<long, Axes3> nodeAxes_;                                // the axes transforms_ give each node
  std::map<const AttBaseLbc*, NodeTransform> conditionAxes_;      // restraints whose axes the solver makes
  std::vector<const AttBaseLbc*> transformOrder_;                 // those restraints, in the order met
  std::map<std::pair<const AttBaseLbc*, long>, Axes3> holdAxes_;  // a restraint's own axes at a node
  int holdCount_ = 0;                                             // holds given so far, in order
  std::set<std::string> refusedMeetings_;  // the restraints whose meeting was refused, by their names
  std::string out_;
};

}  // namespace

int ModesKept(int numModes, int type) {
  if (numModes > 0) return numModes;
  return type == AnlBuckling ? kDefaultBucklingFactors : kDefaultVibrationModes;
}

int ModesComputed(const DeckRequest& request) {
  const int wanted = ModesKept(request.numModes, AnlVibration);
  switch (request.modeMethod) {
    case AnlWriter::kModesLowestInRange:
    case AnlWriter::kModesAbove: return wanted + AnlWriter::kModesInRangeAsked;
    case AnlWriter::kModesAllInRange: return AnlWriter::kModesInRangeAsked;
    default: return wanted;
  }
}

std::optional<AnlJob::ModeRange> ModeRangeOf(const DeckRequest& request) {
  const int type = request.type >= 0 ? request.type : request.model ? request.model->Type() : -1;
  if (type != AnlVibration || request.modeMethod == AnlWriter::kModesLowest) return std::nullopt;
  const std::string low = DeckNumber(ToSI(CaeUtFrequency, request.lowMode));
  const std::string high = DeckNumber(ToSI(CaeUtFrequency, request.highMode));
  AnlJob::ModeRange range;
  range.computed = ModesComputed(request);
  switch (request.modeMethod) {
    case AnlWriter::kModesLowestInRange:
      range.kept = ModesKept(request.numModes, AnlVibration);
      range.range = "between " + low + " and " + high + " Hz";
      break;
    case AnlWriter::kModesAbove:
      range.kept = ModesKept(request.numModes, AnlVibration);
      range.range = "above " + low + " Hz";
      break;
    default: range.range = "between " + low + " and " + high + " Hz";
  }
  return range;
}

bool BuildDeck(const DeckRequest& request, std::string& text, std::vector<CaeString>& reasons, bool& ignored) {
  ignored = false;
  DeckBuilder builder(request, reasons);
  return builder.Build(text, ignored);
}

}  // namespace fea_detail
