// Two parts of an assembly analysed as one: joined by shared nodes or tied by a mating relation,
// a two-part cantilever bends like the one-piece beam.
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ShapeRefs.h"
#include "amg/CaeConfig.h"
#include "amg/CaeMaterial.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlMateRel.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/CaeFunc.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "fea/OptConceptJob.h"
#include "fea/OptModel.h"
#include "fea_fixture.h"
#include "test_env.h"

namespace {

// Two 1 m lengths of a 0.1 m square steel beam, end to end along x; faces of each box: 1 x=min,
// 2 x=max.
class AssemblyTest : public FeaTest {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
    for (int i = 0; i < 2; ++i) {
      AnlSubModel* sub = model.NewSubModelForBody(bodies[i]->BodyRef());
      sub->AssignMaterial(NewSteel());
      meshes[i] = model.NewMesh(bodies[i]->BodyRef());
      meshes[i]->SetDefaultSize(0.05);
      sub->SetMesh(meshes[i]);
    }
    Add(AttCode::FaceRestraint, *bodies[0], 1, CaeVector(), restraints);
    Add(AttCode::FaceTotalForce, *bodies[1], 2, CaeVector(0, 0, -1000), loads);
    rc.AddLoadCase(&loads, 1.0);
    rc.AddBoundaryCase(&restraints, 1.0);
  }

  void Add(AttCode code, study::ShapeBody& body, int face, const CaeVector& value, AttLbcCase& set) {
    AddCondition(conditions, table, code, body.Ref(CaeTopoRef::kFace, face), ConstantFunc(value), set);
  }

  // The writer's check of the model for one result case: refused, its reasons one a line.
  std::string Refusal(AnlResltCase& resultCase) {
    std::unique_ptr<AnlWriter> writer(model.DeckWriter(AnlCodeSolve));
    writer->AddResltCase(&resultCase);
    CaeArray<CaeString> reasons;
    EXPECT_EQ(writer->Check(reasons), 0);
    std::string all;
    for (int i = 0; i < reasons.Count(); ++i) all += reasons[i].Str() + "\n";
    return all;
  }

  double TipDeflection() {
    FerResultSet set(CaeString("beam"));
    if (!SolveAndRead(model, rc, dir / "beam.inp", set)) return 0;
    double low = 0, high = 0;
    FerResult* u = set.FindResult(FerQtyDisplacement);
    EXPECT_TRUE(u && u->Range(0, 3, low, high));
    return high;
  }

  // P L^3 / (3 E I) for the whole 2 m beam.
  static double Expected() { return 1000.0 * 8.0 / (3 * 2.1e11 * std::pow(0.1, 4) / 12); }

  std::unique_ptr<study::ShapeBody> bodies[2] = {
      std::make_unique<study::ShapeBody>(BRepPrimAPI_MakeBox(1.0, 0.1, 0.1).Shape()),
      std::make_unique<study::ShapeBody>(BRepPrimAPI_MakeBox(gp_Pnt(1, 0, 0), 1.0, 0.1, 0.1).Shape())};
  AnlModel model{CaeString("Assembly"), AnlStress};
  AmgMesh* meshes[2] = {nullptr, nullptr};
  AttLbcDescriptTable table;
  AttLbcCase loads{CaeString("Loads"), AttLbcCase::kLoadSet};
  AttLbcCase restraints{CaeString("Restraints"), AttLbcCase::kRestraintSet};
  AnlResltCase rc{CaeString("Case 1")};
  std::vector<std::unique_ptr<AttBaseLbc>> conditions;
  kestrum::test::TempDir dir;
};

TEST_F(AssemblyTest, JoinedPartsBendAsOneBeam) {
  ASSERT_EQ(AmgMesh::MeshJoined({meshes[0], meshes[1]}), 1);
  EXPECT_NEAR(TipDeflection(), Expected(), 0.02 * Expected());
}

TEST_F(AssemblyTest, TiedPartsBendAsOneBeam) {
  AttMateRel first(bodies[0]->Ref(CaeTopoRef::kFace, 2)), second(bodies[1]->Ref(CaeTopoRef::kFace, 1));
  AnlMateRelPair pair(&first, &second);
  model.AddMateRelPair(&pair);
  model.SetMateRelTolerance(1e-4);
  EXPECT_NEAR(TipDeflection(), Expected(), 0.03 * Expected());
}

TEST_F(AssemblyTest, UntiedPartsAreRefused) {
  // The loaded part has no restraint of its own: without a join the solver would find it free,
  // along and about every axis, as nothing holds any node of it.
  EXPECT_EQ(Refusal(rc),
            "The part number 2 is neither restrained nor joined to a restrained part: it is free to move along X, Y "
            "and Z and to turn about X, Y and Z.\n");
  EXPECT_GT(meshes[1]->NumNodes(), 0) << "the deferred meshes were made, numbered one after the other";
}

// A pair the deck cannot tie is refused by name, and its parts do not count as joined.
TEST_F(AssemblyTest, PairsThatCannotBeTiedAreRefusedByName) {
  struct Row {
    const char* name;
    CaeTopoRef* first;
    CaeTopoRef* second;
    const char* why;
  };
  const Row rows[] = {
      {"Same part", bodies[0]->Ref(CaeTopoRef::kFace, 2), bodies[0]->Ref(CaeTopoRef::kFace, 1),
       "both faces belong to the same part"},
      {"Face to edge", bodies[0]->Ref(CaeTopoRef::kFace, 2), bodies[1]->Ref(CaeTopoRef::kEdge, 1),
       "only faces of solid parts can be tied"},
  };
  // The model keeps the pairs it was given (a deleted one marked erased) for the test's length.
  std::vector<std::unique_ptr<AttMateRel>> relations;
  std::vector<std::unique_ptr<AnlMateRelPair>> pairs;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    relations.push_back(std::make_unique<AttMateRel>(row.first));
    relations.push_back(std::make_unique<AttMateRel>(row.second));
    pairs.push_back(std::make_unique<AnlMateRelPair>(relations[relations.size() - 2].get(), relations.back().get()));
    AnlMateRelPair& pair = *pairs.back();
    pair.SetName(CaeString(row.name));
    model.AddMateRelPair(&pair);
    const std::string all = Refusal(rc);
    EXPECT_NE(all.find("The mating relation " + std::string(row.name) + " cannot be tied: " + row.why + "."),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("number 2 is neither restrained nor joined"), std::string::npos) << all;
    model.DeleteMateRelPair(&pair);
  }
}

// A mating relation from the second part's joint end (x = 1 m) to the first part's clamped end
// (x = 0) ties nothing: its faces lie 1 m apart. It joins no parts, so the loaded part is refused
// as free, with the motions nothing stops: all six, as nothing holds any node of it.
TEST_F(AssemblyTest, ARelationAcrossAGapJoinsNothingAndTheFreePartsMotionsAreNamed) {
  AttMateRel first(bodies[1]->Ref(CaeTopoRef::kFace, 1)), second(bodies[0]->Ref(CaeTopoRef::kFace, 1));
  AnlMateRelPair pair(&first, &second);
  pair.SetName(CaeString("Across"));
  model.AddMateRelPair(&pair);
  model.SetMateRelTolerance(1e-4);
  const std::string all = Refusal(rc);
  EXPECT_NE(all.find("The mating relation Across ties nothing: its faces are 1 apart"), std::string::npos) << all;
  EXPECT_NE(all.find("The part number 2 is neither restrained nor joined to a restrained part: it is free to move "
                     "along X, Y and Z and to turn about X, Y and Z.\n"),
            std::string::npos)
      << all;
  EXPECT_EQ(all.find("The part number 1 is neither"), std::string::npos) << "the clamped part is held\n" << all;
}

// With only the first part meshed, a load and a mating relation on the second part lie on a body
// without a mesh: each is refused saying so, and nothing of them lands on the meshed part (whose
// face of the same number is its joint end).
TEST_F(AssemblyTest, ConditionsOnABodyWithoutAMeshAreRefused) {
  model.DeleteSubModel(model.GetSubModel(1));
  AttMateRel first(bodies[0]->Ref(CaeTopoRef::kFace, 2)), second(bodies[1]->Ref(CaeTopoRef::kFace, 1));
  AnlMateRelPair pair(&first, &second);
  pair.SetName(CaeString("Joint"));
  model.AddMateRelPair(&pair);
  conditions.back()->Name(CaeString("Tip load"));
  const std::string all = Refusal(rc);
  EXPECT_NE(all.find("The condition Tip load cannot be applied: it lies on a body that has no mesh.\r\n"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("The mating relation Joint cannot be tied: a side lies on a body that has no mesh."),
            std::string::npos)
      << all;
  EXPECT_EQ(all.find("same part"), std::string::npos) << all;
}

// Meshes numbered over each other (as a drawing saved with such meshes holds them) are refused
// for the node used twice; no warning is given of a load on restrained nodes that is only a load
// on nodes of the other part sharing their ids.
TEST_F(AssemblyTest, MeshesNumberedOverEachOtherAreRefusedWithoutWarningsOfTheirIds) {
  for (AmgMesh* mesh : meshes) ASSERT_EQ(mesh->MeshIt(), 1);  // each from node 1
  AttLbcCase joint{CaeString("Joint end"), AttLbcCase::kRestraintSet};
  Add(AttCode::FaceRestraint, *bodies[0], 2, CaeVector(), joint);
  AnlResltCase jointCase{CaeString("Case 2")};
  jointCase.AddLoadCase(&loads, 1.0);
  jointCase.AddBoundaryCase(&joint, 1.0);
  const std::string all = Refusal(jointCase);
  EXPECT_NE(all.find("Node 1 is used twice at different places."), std::string::npos) << all;
  EXPECT_FALSE(Logged(1, "acts where the model is restrained"));
}

// Where a sub-shape of an axis-aligned box lies: the box its vertices span. A point lies on a face,
// an edge or a vertex of the box when it lies in that span.
struct Span {
  CaeVector low, high;
  bool Holds(const CaeVector& p) const {
    for (int k = 0; k < 3; ++k)
      if (p[k] < low[k] - 1e-9 || p[k] > high[k] + 1e-9) return false;
    return true;
  }
};

Span SpanOf(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape vertices;
  TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
  Span span;
  for (int i = 1; i <= vertices.Extent(); ++i) {
    const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)));
    const CaeVector v(p.X(), p.Y(), p.Z());
    for (int k = 0; k < 3; ++k) {
      span.low[k] = i == 1 ? v[k] : std::min(span.low[k], v[k]);
      span.high[k] = i == 1 ? v[k] : std::max(span.high[k], v[k]);
    }
  }
  return span;
}

// The sub-shape of kind (0 vertex, 1 edge, 2 face) and TopExp index of a body's shape.
TopoDS_Shape SubShape(const TopoDS_Shape& body, int kind, int index) {
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(body,
                    kind == CaeTopoRef::kFace   ? TopAbs_FACE
                    : kind == CaeTopoRef::kEdge ? TopAbs_EDGE
                                                : TopAbs_VERTEX,
                    map);
  return map(index);
}

// The spans of the sub-shapes that bound one: a face's edges, an edge's vertices; none for a vertex.
std::vector<Span> BoundarySpans(const TopoDS_Shape& shape, int kind) {
  std::vector<Span> spans;
  if (kind == CaeTopoRef::kVertex) return spans;
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(shape, kind == CaeTopoRef::kFace ? TopAbs_EDGE : TopAbs_VERTEX, map);
  for (int i = 1; i <= map.Extent(); ++i) spans.push_back(SpanOf(map(i)));
  return spans;
}

// The two boxes number their faces, edges and vertices alike, so each index below names something
// on both. Every way a face, edge or vertex is turned into nodes or elements finds them in the
// mesh of the reference's own body only: what lies there by the nodes' places, and nothing of the
// other body's mesh (which has a face, edge and vertex of that number too).
TEST_F(AssemblyTest, AFaceEdgeOrVertexIsLookedUpOnlyInTheMeshOfItsOwnBody) {
  meshes[1]->SetFirstIds(100001, 100001);  // ids apart, so that elements are told apart by id
  for (AmgMesh* mesh : meshes) ASSERT_EQ(mesh->MeshIt(), 1);
  const std::vector<OptConceptElement> design = OptConceptElements(model);
  using Ids = std::set<long>;
  // What one way finds of a reference in the model: node or element ids.
  using Lookup = std::function<Ids(CaeTopoRef*)>;
  auto nodesOnTopo = [&](CaeTopoRef* ref) {
    Ids ids;
    for (AmgMesh* mesh : meshes) {
      CaeList<CaeNode> nodes;
      mesh->NodesOnTopo(ref, nodes, 0);
      for (CaeNode* node : nodes) ids.insert(node->Id());
    }
    return ids;
  };
  auto walkedNodes = [&](CaeTopoRef* ref) {
    Ids ids;
    for (AmgMesh* mesh : meshes)
      for (CaeNode* node = mesh->FirstNodeOnTopo(ref); node; node = mesh->NextNodeOnTopo(ref)) ids.insert(node->Id());
    return ids;
  };
  auto frozenByAControl = [&](CaeTopoRef* ref) {
    OptConstraint control(CaeString("Keep"), 0, nullptr, OptMass, ref);
    control.GenericIVal(OptConstraint::kFreeze);
    OptModel controls;
    controls.Type(CaeOptConcept);
    controls.AddConstraint(&control);
    std::vector<OptConceptElement> elements = design;
    OptConceptApplyControls(controls, model, elements);
    Ids ids;
    for (const OptConceptElement& e : elements)
      if (e.frozen) ids.insert(e.id);
    return ids;
  };
  // What lies there by the places of a mesh's nodes, for each way.
  using Expected = std::function<Ids(const AmgMesh&, const Span&, const std::vector<Span>&)>;
  auto nodesIn = [](const AmgMesh& mesh, const Span& span, const std::vector<Span>& boundary, bool withBoundary) {
    Ids ids;
    CaeList<CaeNode> nodes;
    mesh.Nodes(nodes);
    for (CaeNode* node : nodes) {
      const CaeVector& p = node->Coordinate();
      const bool onBoundary = std::any_of(boundary.begin(), boundary.end(), [&](const Span& b) { return b.Holds(p); });
      if (span.Holds(p) && (withBoundary || !onBoundary)) ids.insert(node->Id());
    }
    return ids;
  };
  auto elementsTouching = [](const AmgMesh& mesh, const Span& span, const std::vector<Span>&) {
    Ids ids;
    CaeList<CaeElem> elements;
    mesh.Elements(elements);
    for (CaeElem* e : elements)
      for (int i = 0; i < e->NumNodes(); ++i)
        if (span.Holds(e->Node(i)->Coordinate())) ids.insert(e->Id());
    return ids;
  };
  const struct {
    const char* name;
    Lookup found;
    Expected expected;
  } ways[] = {
      {"nodes with its boundary (a shape optimisation's responses)", nodesOnTopo,
       [&](const AmgMesh& m, const Span& s, const std::vector<Span>& b) { return nodesIn(m, s, b, true); }},
      {"nodes inside it (the drawing's record of a mesh)", walkedNodes,
       [&](const AmgMesh& m, const Span& s, const std::vector<Span>& b) { return nodesIn(m, s, b, false); }},
      {"elements touching it (a Concept control)", frozenByAControl, elementsTouching},
  };
  const struct {
    const char* name;
    int kind, index;
  } shapes[] = {
      {"face 2 (x at the box's end)", CaeTopoRef::kFace, 2},
      {"edge 1", CaeTopoRef::kEdge, 1},
      {"vertex 1", CaeTopoRef::kVertex, 1},
  };
  for (const auto& way : ways)
    for (const auto& shape : shapes)
      for (int owner = 0; owner < 2; ++owner) {
        SCOPED_TRACE(std::string(way.name) + ", " + shape.name + " of body " + std::to_string(owner + 1));
        const TopoDS_Shape sub = SubShape(bodies[owner]->Shape(), shape.kind, shape.index);
        const Ids expected = way.expected(*meshes[owner], SpanOf(sub), BoundarySpans(sub, shape.kind));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(way.found(bodies[owner]->Ref(shape.kind, shape.index)), expected);
      }
}

// A mesh size on a face of one body refines that body's mesh only: the other's, whose face of the
// same number lies elsewhere, is made as it is without the size.
TEST_F(AssemblyTest, AMeshSizeOnAFaceRefinesOnlyTheMeshOfItsBody) {
  const AmgConstraint onSecond(1, 0.01, AmgConstrSpread, CaeVector(), bodies[1]->Ref(CaeTopoRef::kFace, 2));
  const struct {
    const char* name;
    int mesh;
    int taken;
  } rows[] = {{"the first body's mesh", 0, 0}, {"the second body's mesh", 1, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AmgMesh& mesh = *meshes[row.mesh];
    ASSERT_EQ(mesh.MeshIt(), 1);
    const int plain = mesh.NumNodes();
    EXPECT_EQ(mesh.AddConstraint(onSecond), row.taken);
    ASSERT_EQ(mesh.MeshIt(), 1);
    if (row.taken)
      EXPECT_GT(mesh.NumNodes(), plain);
    else
      EXPECT_EQ(mesh.NumNodes(), plain);
    mesh.ClearLocalSizes();
  }
}

}  // namespace
