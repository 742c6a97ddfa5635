// A Concept job's run: the cycle decks made from the job's deck, the densities added to its
// results file, and the run behind the job (with the solver, stopped, and restored from a file).
#include <signal.h>
#include <sys/stat.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "ShapeRefs.h"
#include "amg/CaeConfig.h"
#include "amg/CaeInterupt.h"
#include "amg/CaeUnit.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/CaeElem.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "fea/OptConceptJob.h"
#include "fea/OptModel.h"
#include "fea/OptRun.h"
#include "fea_fixture.h"
#include "running_host.h"
#include "test_env.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A cantilever of four 10 mm cubes along x (C3D8), clamped at x = 0 and pulled down at x = 40 mm,
// its element energies printed; nodes 1 + 4i + 2j + k at (10i, 10j, 10k) mm.
std::string BeamDeck() {
  std::string deck = "*NODE\n";
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 1; ++j)
      for (int k = 0; k <= 1; ++k)
        deck += std::to_string(1 + 4 * i + 2 * j + k) + "," + std::to_string(0.01 * i) + "," +
                std::to_string(0.01 * j) + "," + std::to_string(0.01 * k) + "\n";
  deck += "*ELEMENT, TYPE=C3D8, ELSET=P1\n";
  auto n = [](int i, int j, int k) { return std::to_string(1 + 4 * i + 2 * j + k); };
  for (int i = 0; i < 4; ++i)
    deck += std::to_string(i + 1) + "," + n(i, 0, 0) + "," + n(i + 1, 0, 0) + "," + n(i + 1, 1, 0) + "," + n(i, 1, 0) +
            "," + n(i, 0, 1) + "," + n(i + 1, 0, 1) + "," + n(i + 1, 1, 1) + "," + n(i, 1, 1) + "\n";
  deck +=
      "** material steel\n*MATERIAL, NAME=M1\n*ELASTIC\n2e+11,0.3\n*DENSITY\n7850\n"
      "*SOLID SECTION, ELSET=P1, MATERIAL=M1\n*BOUNDARY\n1,1,3\n2,1,3\n3,1,3\n4,1,3\n*STEP\n*STATIC\n*CLOAD\n"
      "17,3,-100\n18,3,-100\n19,3,-100\n20,3,-100\n*NODE FILE\nU,RF\n*EL FILE\nS\n*EL PRINT, ELSET=P1\nELSE\n"
      "*END STEP\n";
  return deck;
}

std::vector<OptConceptElement> BeamElements() {
  std::vector<OptConceptElement> elements;
  for (int i = 0; i < 4; ++i) {
    OptConceptElement e;
    e.id = i + 1;
    e.centroid = CaeVector(0.01 * i + 0.005, 0.005, 0.005);
    e.volume = 1e-6;
    elements.push_back(e);
  }
  return elements;
}

// The kept elements of a model's live meshes copied into an empty mesh: each with its own nodes
// (ids and places as they were), nothing else; a shell element or an erased sub-model's element
// is no design element and never copied, whatever the ids asked.
TEST(OptConceptDesign, CopiesTheKeptSolidElementsWithTheirNodes) {
  AnlModel model(CaeString("Beam"), AnlStress);
  // Two tetrahedra sharing a face (nodes 1-3), a third apart, a shell triangle; and a tetrahedron
  // of an erased sub-model whose id (1) is asked for as well.
  const auto meshOf = [&](AnlSubModel* sub, std::vector<std::pair<long, CaeVector>> places,
                          std::vector<std::pair<long, std::vector<int>>> solids, long shell) {
    AmgMesh* mesh = model.NewMesh(nullptr);
    sub->SetMesh(mesh);
    std::vector<CaeNode*> nodes;
    CaeList<CaeNode> nodeList;
    for (const auto& [id, at] : places) nodeList.Append(nodes.emplace_back(new CaeNode(at, id)));
    CaeList<CaeElem> elements;
    for (const auto& [id, corners] : solids) {
      CaeNode* picked[4];
      for (int i = 0; i < 4; ++i) picked[i] = nodes[static_cast<std::size_t>(corners[static_cast<std::size_t>(i)])];
      elements.Append(CaeElem::Create(picked, 4, CaeElemSolid, CaeShapeTri, CaeElemLinear, id));
    }
    if (shell) elements.Append(CaeElem::Create(nodes.data(), 3, CaeElemShell, CaeShapeTri, CaeElemLinear, shell));
    mesh->AddNodes(nodeList);
    mesh->AddElements(elements);
    return mesh;
  };
  meshOf(model.NewSubModel(),
         {{1, CaeVector(0, 0, 0)},
          {2, CaeVector(1, 0, 0)},
          {3, CaeVector(0, 1, 0)},
          {4, CaeVector(0, 0, 1)},
          {5, CaeVector(0, 0, -1)},
          {6, CaeVector(5, 0, 0)},
          {7, CaeVector(6, 0, 0)},
          {8, CaeVector(5, 1, 0)},
          {9, CaeVector(5, 0, 1)}},
         {{10, {0, 1, 2, 3}}, {11, {0, 1, 2, 4}}, {12, {5, 6, 7, 8}}}, 13);
  AnlSubModel* gone = model.NewSubModel();
  meshOf(gone, {{21, CaeVector(9, 0, 0)}, {22, CaeVector(9, 1, 0)}, {23, CaeVector(9, 0, 1)}, {24, CaeVector(8, 0, 0)}},
         {{1, {0, 1, 2, 3}}}, 0);
  model.DeleteSubModel(gone);

  struct Case {
    const char* what;
    std::vector<long> kept;
    std::vector<long> elements, nodes;
  };
  const Case cases[] = {
      {"two sharing a face", {10, 11}, {10, 11}, {1, 2, 3, 4, 5}},
      {"one apart", {12}, {12}, {6, 7, 8, 9}},
      {"a shell, an erased one's and unknown ids", {13, 1, 99}, {}, {}},
      {"none", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AmgMesh design;
    EXPECT_EQ(OptConceptCopyKept(model, c.kept, design), static_cast<int>(c.elements.size()));
    CaeList<CaeElem> elements;
    design.Elements(elements);
    std::vector<long> elementIds;
    for (CaeElem* e : elements) {
      elementIds.push_back(e->Id());
      EXPECT_EQ(e->Type(), CaeElemSolid);
      EXPECT_EQ(e->NumNodes(), 4);
    }
    std::sort(elementIds.begin(), elementIds.end());
    EXPECT_EQ(elementIds, c.elements);
    CaeList<CaeNode> nodes;
    design.Nodes(nodes);
    std::vector<long> nodeIds;
    for (CaeNode* n : nodes) {
      nodeIds.push_back(n->Id());
      if (n->Id() == 6) {
        EXPECT_EQ(n->Coordinate().X(), 5.0) << "in its place";
      }
    }
    std::sort(nodeIds.begin(), nodeIds.end());
    EXPECT_EQ(nodeIds, c.nodes) << "each node once";
    EXPECT_EQ(design.Associated(), 0) << "on no geometry";
  }
}

// Each group's elements get a material whose modulus is scaled and a section of their own; the
// part's own section goes, its material stays unused; groups without elements are left out.
TEST(OptConceptDeck, PutsEachElementInItsGroupsScaledMaterial) {
  auto deck = OptConceptCycleDeck(BeamDeck(), {1, 2, 3, 4}, {0, 2, 2, 0}, {0.001, 0.5, 1.0});
  ASSERT_TRUE(deck) << deck.problem().message;
  EXPECT_TRUE(Has(*deck,
                  "*ELSET, ELSET=P1G0\n1,4\n*MATERIAL, NAME=M1G0\n*ELASTIC\n200000000,0.3\n*DENSITY\n7850\n"
                  "*SOLID SECTION, ELSET=P1G0, MATERIAL=M1G0\n"))
      << *deck;
  EXPECT_TRUE(Has(*deck, "*ELSET, ELSET=P1G2\n2,3\n*MATERIAL, NAME=M1G2\n*ELASTIC\n2e+11,0.3\n")) << *deck;
  EXPECT_FALSE(Has(*deck, "P1G1")) << "an empty group";
  EXPECT_FALSE(Has(*deck, "*SOLID SECTION, ELSET=P1, MATERIAL=M1")) << *deck;
  EXPECT_TRUE(Has(*deck, "*CLOAD\n17,3,-100")) << "the rest is kept";
}

TEST(OptConceptDeck, RefusesWhatItCannotGroup) {
  struct Row {
    const char* what;
    std::string deck;
    std::vector<long> ids;
    std::vector<int> group;
    const char* fragment;
  };
  const Row rows[] = {
      {"an element of the deck outside the design", BeamDeck(), {1, 2, 3}, {0, 0, 0}, "element 4 of the deck"},
      {"a group beyond the scales", BeamDeck(), {1, 2, 3, 4}, {0, 0, 0, 2}, "element 4 is in no material group"},
      {"groups and elements of different counts", BeamDeck(), {1, 2, 3, 4}, {0, 0}, "do not match"},
      {"a deck without a solid section", "*NODE\n1,0,0,0\n", {1}, {0}, "no solid section"},
  };
  for (const Row& row : rows) {
    auto deck = OptConceptCycleDeck(row.deck, row.ids, row.group, {0.5, 1.0});
    ASSERT_FALSE(deck) << row.what;
    EXPECT_TRUE(Has(deck.problem().message, row.fragment)) << row.what << ": " << deck.problem().message;
  }
}

// The mesh of a results file: two tetrahedra sharing a face, of volumes 1/6 and 1/3.
const std::string kTwoTetrahedra =
    "    2C                             5                                     1\n"
    " -1         1 0.00000E+00 0.00000E+00 0.00000E+00\n"
    " -1         2 1.00000E+00 0.00000E+00 0.00000E+00\n"
    " -1         3 0.00000E+00 1.00000E+00 0.00000E+00\n"
    " -1         4 0.00000E+00 0.00000E+00 1.00000E+00\n"
    " -1         5 0.00000E+00 0.00000E+00-2.00000E+00\n"
    " -3\n"
    "    3C                             2                                     1\n"
    " -1         1    3    0    1\n"
    " -2         1         2         3         4\n"
    " -1         2    3    0    1\n"
    " -2         1         3         2         5\n"
    " -3\n";

// Two tetrahedra sharing a face, of volumes 1/6 and 1/3: the nodes carry the volume-weighted
// mean density of the elements around them, read back as the Material quantity.
// The two tetrahedra as design elements, of volumes 1/6 and 1/3.
std::vector<OptConceptElement> twoTetrahedraElements() {
  std::vector<OptConceptElement> elements(2);
  elements[0].id = 1, elements[0].volume = 1.0 / 6;
  elements[1].id = 2, elements[1].volume = 1.0 / 3;
  return elements;
}

// Adds densities 1 and 0.25 to `frd`, writes the result to `out` and reads it back into `set`.
void readWithDensities(const std::filesystem::path& frd, const std::filesystem::path& out, FerResultSet& set,
                       FerResult*& density) {
  auto with = OptConceptResultsWithDensities(frd, twoTetrahedraElements(), {1.0, 0.25});
  ASSERT_TRUE(with) << with.problem().Describe();
  std::ofstream(out) << *with;
  ASSERT_TRUE(FrdReader::Read(out.string(), AnlStress, CaeUnitSystem(), set)) << *with;
  density = set.FindResult(FerQtyMaterial);
  ASSERT_NE(density, nullptr) << *with;
}

TEST(OptConceptResults, AddsTheDensitiesAtTheNodesToTheLastStep) {
  kestrum::test::TempDir dir;
  const std::filesystem::path frd = dir / "case.frd";
  std::ofstream(frd) << kTwoTetrahedra +
                            "  100CL  101 1.000000000         5                     0    1           1\n"
                            " -4  DISP        4    1\n"
                            " -5  D1          1    2    1    0\n"
                            " -5  D2          1    2    2    0\n"
                            " -5  D3          1    2    3    0\n"
                            " -5  ALL         1    2    0    0    1ALL\n"
                            " -1         1 0.00000E+00 0.00000E+00 0.00000E+00\n"
                            " -1         2 0.00000E+00 0.00000E+00 0.00000E+00\n"
                            " -1         3 0.00000E+00 0.00000E+00 0.00000E+00\n"
                            " -1         4 0.00000E+00 0.00000E+00 0.00000E+00\n"
                            " -1         5 0.00000E+00 0.00000E+00 0.00000E+00\n"
                            " -3\n"
                            " 9999\n";
  const std::vector<OptConceptElement> elements = twoTetrahedraElements();
  FerResultSet set;
  FerResult* density = nullptr;
  ASSERT_NO_FATAL_FAILURE(readWithDensities(frd, dir / "with.frd", set, density));
  struct Expected {
    long node;
    double value;
  };
  const double shared = (1.0 / 6 + 0.25 / 3) / (1.0 / 6 + 1.0 / 3);
  for (const Expected& e : {Expected{1, shared}, Expected{4, 1.0}, Expected{5, 0.25}}) {
    double value = -1;
    ASSERT_TRUE(density->NodeValue(0, e.node, 0, value)) << "node " << e.node;
    EXPECT_NEAR(value, e.value, 1e-5) << "node " << e.node;
  }
  EXPECT_FALSE(OptConceptResultsWithDensities(frd, elements, {1.0})) << "densities of other elements";
  EXPECT_FALSE(OptConceptResultsWithDensities(dir / "missing.frd", elements, {1.0, 0.25}));
}

// The density block gives every node of the mesh and says so in its own header, whatever the last
// block gave: after a block on a node set of 2 of the 5 nodes the file still reads. A file without a
// mesh gets no densities, with the reason.
TEST(OptConceptResults, TheDensityBlockAnnouncesItsOwnNodes) {
  kestrum::test::TempDir dir;
  const std::string twoNodes =
      "  100CL  101 1.000000000           2                     0    1           1\n"
      " -4  NT          1    1\n"
      " -5  T           1    1    0    0\n"
      " -1         1 2.93150E+02\n"
      " -1         4 2.93150E+02\n"
      " -3\n"
      " 9999\n";
  const std::vector<OptConceptElement> elements = twoTetrahedraElements();

  const std::filesystem::path frd = dir / "case.frd";
  std::ofstream(frd) << kTwoTetrahedra + twoNodes;
  FerResultSet before;
  ASSERT_TRUE(FrdReader::Read(frd.string(), AnlStress, CaeUnitSystem(), before)) << "the file itself reads";
  FerResultSet set;
  FerResult* density = nullptr;
  ASSERT_NO_FATAL_FAILURE(readWithDensities(frd, dir / "with.frd", set, density));
  double value = -1;
  EXPECT_TRUE(density->NodeValue(0, 5, 0, value)) << "node 5";
  EXPECT_NEAR(value, 0.25, 1e-5);

  const std::filesystem::path noMesh = dir / "no_mesh.frd";
  std::ofstream(noMesh) << "    1C\n" + twoNodes;
  auto refused = OptConceptResultsWithDensities(noMesh, elements, {1.0, 0.25});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.problem().message.find("no mesh"), std::string::npos) << refused.problem().Describe();
}

// The controls of a Concept model mark the design elements of a meshed 2 x 1 x 1 box (TopExp
// numbers its faces x=0, x=2, y=0, y=1, z=0, z=1): each control the elements with a corner on its
// face, edge or vertex, found here from the corners' places. Freeze keeps them, Priority removes them, Freeze wins
// where both meet; erased and inactive controls and a control without geometry mark nothing.
TEST_F(FeaTest, TheControlsMarkTheElementsOnTheirGeometry) {
  study::ShapeBody body(BRepPrimAPI_MakeBox(2.0, 1.0, 1.0).Shape());
  AnlModel simulation(CaeString("Box"), AnlStress);
  AmgMesh* mesh = simulation.NewMesh(body.BodyRef());
  mesh->SetDefaultSize(0.4);
  ASSERT_EQ(mesh->MeshIt(), 1);
  simulation.NewSubModel()->SetMesh(mesh);
  const std::vector<OptConceptElement> design = OptConceptElements(simulation);
  ASSERT_GT(design.size(), 20u);

  // The elements with a corner where `on` holds.
  auto touching = [&](const std::function<bool(const CaeVector&)>& on) {
    std::set<long> ids;
    CaeList<CaeElem> elements;
    mesh->Elements(elements);
    for (CaeElem* e : elements)
      for (int i = 0; i < 4; ++i)
        if (on(e->Node(i)->Coordinate())) ids.insert(e->Id());
    return ids;
  };
  const std::set<long> atRight = touching([](const CaeVector& p) { return std::fabs(p.X() - 2.0) < 1e-9; });
  const std::set<long> atLeft = touching([](const CaeVector& p) { return std::fabs(p.X()) < 1e-9; });
  const std::set<long> atFront = touching([](const CaeVector& p) { return std::fabs(p.Y()) < 1e-9; });
  std::set<long> rightOrFront = atRight;
  rightOrFront.insert(atFront.begin(), atFront.end());
  std::set<long> frontNotRight;
  for (long id : atFront)
    if (!atRight.count(id)) frontNotRight.insert(id);
  ASSERT_FALSE(atRight.empty());
  ASSERT_LT(frontNotRight.size(), atFront.size()) << "the two faces share elements";
  // The first edge and the first vertex of the box, whatever they are.
  TopTools_IndexedMapOfShape edges, vertices;
  TopExp::MapShapes(body.Shape(), TopAbs_EDGE, edges);
  TopExp::MapShapes(body.Shape(), TopAbs_VERTEX, vertices);
  TopoDS_Vertex first, last;
  TopExp::Vertices(TopoDS::Edge(edges(1)), first, last);
  const auto point = [](const TopoDS_Vertex& v) {
    const gp_Pnt p = BRep_Tool::Pnt(v);
    return CaeVector(p.X(), p.Y(), p.Z());
  };
  const CaeVector a = point(first), b = point(last), corner = point(TopoDS::Vertex(vertices(1)));
  const std::set<long> onEdge = touching(
      [&](const CaeVector& p) { return std::fabs((p - a).Length() + (p - b).Length() - (b - a).Length()) < 1e-9; });
  const std::set<long> atCorner = touching([&](const CaeVector& p) { return (p - corner).Length() < 1e-9; });
  ASSERT_FALSE(atCorner.empty());
  ASSERT_LT(atCorner.size(), onEdge.size());

  enum State { kLive, kErased, kInactive };
  struct Control {
    int topology;  // CaeTopoRef's kind
    int index;     // 0: no geometry
    int kind;
    State state;
  };
  constexpr int kFace = CaeTopoRef::kFace, kEdge = CaeTopoRef::kEdge, kVertex = CaeTopoRef::kVertex;
  struct Case {
    const char* what;
    std::vector<Control> controls;
    std::set<long> frozen, removed;
  };
  const Case cases[] = {
      {"Freeze on x=2", {{kFace, 2, OptConstraint::kFreeze, kLive}}, atRight, {}},
      {"Priority on x=0", {{kFace, 1, OptConstraint::kPriority, kLive}}, {}, atLeft},
      {"Freeze wins over Priority",
       {{kFace, 3, OptConstraint::kPriority, kLive}, {kFace, 2, OptConstraint::kFreeze, kLive}},
       atRight,
       frontNotRight},
      {"two Freezes",
       {{kFace, 2, OptConstraint::kFreeze, kLive}, {kFace, 3, OptConstraint::kFreeze, kLive}},
       rightOrFront,
       {}},
      {"Freeze on an edge", {{kEdge, 1, OptConstraint::kFreeze, kLive}}, onEdge, {}},
      {"Priority on a vertex", {{kVertex, 1, OptConstraint::kPriority, kLive}}, {}, atCorner},
      {"erased, inactive, no geometry",
       {{kFace, 2, OptConstraint::kFreeze, kErased},
        {kFace, 1, OptConstraint::kPriority, kInactive},
        {kFace, 0, OptConstraint::kFreeze, kLive}},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<OptConstraint>> owned;  // outlives the model's list of them
    OptModel model;
    model.Type(CaeOptConcept);
    for (const Control& control : c.controls) {
      CaeTopoRef* where = control.index ? body.Ref(control.topology, control.index) : nullptr;
      auto& made =
          owned.emplace_back(std::make_unique<OptConstraint>(CaeString("control"), 0, nullptr, OptMass, where));
      made->GenericIVal(control.kind);
      model.AddConstraint(made.get());
      if (control.state == kErased) made->MarkAsErased();
      if (control.state == kInactive) made->Deactivate();
    }
    std::vector<OptConceptElement> elements = design;
    std::set<long> frozen, removed;
    const int marked = OptConceptApplyControls(model, simulation, elements);
    for (const OptConceptElement& e : elements) {
      if (e.frozen) frozen.insert(e.id);
      if (e.removed) removed.insert(e.id);
    }
    EXPECT_EQ(frozen, c.frozen);
    EXPECT_EQ(removed, c.removed);
    std::set<long> either = c.frozen;
    either.insert(c.removed.begin(), c.removed.end());
    EXPECT_EQ(marked, static_cast<int>(either.size()));
  }
}

class ConceptJobTest : public FeaTest {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  }
  void TearDown() override {
    CaeInterupt::SetCurrent(nullptr);
    CaeConfig::SetValue(CaeString("Solver Program"), CaeString("ccx"), 0);
    FeaTest::TearDown();
  }

  std::unique_ptr<OptConceptJobRun> BeamRun(int cycles, const char* name = "beam") {
    OptConceptJobSetup setup;
    setup.elements = BeamElements();
    setup.settings.maxCycles = cycles;
    setup.deck = BeamDeck();
    setup.base = dir / name;
    setup.threads = 1;
    return std::make_unique<OptConceptJobRun>(std::move(setup));
  }

  // Polls the job as the host does until it is no longer pending; false when it still is after two
  // minutes (a hang: the runs here take seconds).
  static bool PollToEnd(AnlConstrJob& job) {
    return kestrum::test::within(std::chrono::seconds(120), [&] {
      job.Check();
      return !job.IsPending();
    });
  }

  kestrum::test::TempDir dir;
};

// The job returns from Run at once and is pending; each cycle solves, appends to the history and
// leaves the job's results file with the densities; the job is done with the run's exit code. A
// job named with blanks reads its cycles' printed energies all the same.
class ConceptJobNamed : public ConceptJobTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ConceptJobNamed, RunsTheOptimiserBehindTheJob) {
  AnlConstrJob job;
  job.Create(CaeString((dir / GetParam()).string()));
  job.SetConceptRun(BeamRun(3, GetParam()));
  ASSERT_EQ(job.Run(), 1);
  EXPECT_EQ(job.IsPending(), 1);
  ASSERT_TRUE(PollToEnd(job)) << "the run never ended";
  ASSERT_EQ(job.HaveResults(), 1) << job.FailureReason().Str();
  EXPECT_TRUE(job.ConceptExitCode() == OptExitConverged || job.ConceptExitCode() == OptExitLastDesign)
      << job.ConceptExitMessage();
  const int cycles = static_cast<int>(job.ConceptRun()->Run().Cycles().size());
  EXPECT_GE(cycles, 2);
  EXPECT_EQ(job.ConceptRun()->CyclesDone(), cycles);
  auto history = opt_history::Read(OptConceptHistoryFile(dir / GetParam()));
  ASSERT_TRUE(history) << history.problem().Describe();
  ASSERT_EQ(static_cast<int>(history->size()), cycles);
  for (std::size_t k = 0; k < history->size(); ++k) {
    const OptConceptCycle& cycle = job.ConceptRun()->Run().Cycles()[k];
    EXPECT_GT((*history)[k].objective, 0) << "cycle " << k;
    EXPECT_DOUBLE_EQ((*history)[k].objective, cycle.compliance[0]);
    ASSERT_EQ((*history)[k].constraints.size(), 1u);
    EXPECT_NEAR((*history)[k].constraints[0], cycle.volumeFraction, 1e-6);
  }
  FerResultSet set;
  ASSERT_TRUE(FrdReader::Read(job.ResultsFile().Str(), AnlStress, CaeUnitSystem(), set));
  EXPECT_NE(set.FindResult(FerQtyDisplacement), nullptr);
  EXPECT_NE(set.FindResult(FerQtyMaterial), nullptr);
  EXPECT_EQ(job.Run(), 0) << "a run starts once";
  // Removing the job removes the cycles' files and the history with its own.
  job.CleanUp();
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) ADD_FAILURE() << entry.path() << " stayed";
}

INSTANTIATE_TEST_SUITE_P(ConceptJobTest, ConceptJobNamed, ::testing::Values("beam", "the beam"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).find(' ') == std::string::npos ? "OneWord" : "WithABlank";
                         });

// A delayed job's run starts at the first check at or after its time, not at Run.
TEST_F(ConceptJobTest, ADelayedRunStartsAtItsTime) {
  AnlConstrJob job;
  job.Create(CaeString((dir / "beam").string()));
  job.SetConceptRun(BeamRun(1));
  const std::time_t soon = std::time(nullptr) + 60;
  StandingJobClock clock(soon - 1);
  std::tm when{};
  localtime_r(&soon, &when);
  job.SetDelayedStart(when);
  ASSERT_EQ(job.Run(), 1);
  job.Check();
  EXPECT_EQ(job.IsPending(), 1);
  job.Check();
  EXPECT_FALSE(job.ConceptRun()->Started()) << "started early";
  clock.MoveTo(soon);
  ASSERT_TRUE(PollToEnd(job)) << "the run never ended";
  EXPECT_EQ(job.HaveResults(), 1) << job.FailureReason().Str();
}

// A solver that runs until the test lets it go (two minutes at most): the interrupt, or the job's
// end (a drawing closed), stops the run and its solver at once, which the solver's note of its own
// end, missing when the job has ended, shows; nothing usable came of it. The job ended with its
// drawing leaves the mark of it, and opened again it has ended with the cycles it finished: none.
TEST_F(ConceptJobTest, TheInterruptAndTheJobsEndStopTheRunAndItsSolver) {
  const std::filesystem::path script = dir / "solver.sh", pidFile = dir / "solver.pid", finished = dir / "finished",
                              release = dir / "release";
  std::ofstream(script) << "#!/bin/sh\necho $$ > '" << pidFile.string() << "'\ni=0\nwhile [ ! -f '" << release.string()
                        << "' ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\necho not stopped > '"
                        << finished.string() << "'\n";
  ::chmod(script.c_str(), 0755);
  CaeConfig::SetValue(CaeString("Solver Program"), CaeString(script.string()), 0);
  {
    AnlConstrJob job;
    job.Create(CaeString((dir / "beam").string()));
    job.SetConceptRun(BeamRun(3));
    ASSERT_EQ(job.Run(), 1);
    CaeInterupt interrupt;
    CaeInterupt::SetCurrent(&interrupt);
    interrupt.Cancel();
    ASSERT_TRUE(PollToEnd(job)) << "the interrupted run never ended";
    EXPECT_FALSE(std::filesystem::exists(finished)) << "the solver was waited for";
    EXPECT_EQ(job.Failed(), 1);
    EXPECT_EQ(job.ConceptExitCode(), OptExitNothingUsable);
    EXPECT_TRUE(Has(job.ConceptExitMessage(), "interrupted (cycle 0)")) << job.ConceptExitMessage();
    CaeInterupt::SetCurrent(nullptr);
  }
  std::filesystem::remove(pidFile);
  long pid = 0;
  {
    AnlConstrJob job;
    job.Create(CaeString((dir / "beam").string()));
    job.SetConceptRun(BeamRun(3));
    ASSERT_EQ(job.Run(), 1);
    ASSERT_TRUE(kestrum::test::within(std::chrono::seconds(120), [&] {
      job.Check();
      return static_cast<bool>(std::ifstream(pidFile) >> pid);
    })) << "the first cycle's solver never started";
    EXPECT_EQ(job.IsPending(), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(finished)) << "the job's end waited for its solver";
  std::ofstream(release) << "go\n";  // a solver that was not stopped ends
  EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "the solver was not stopped and reaped with its job";
  EXPECT_TRUE(std::filesystem::exists(dir / "beam.stopped"));
  AnlConstrJob restored;
  restored.Create(CaeString((dir / "beam").string()));
  restored.SetStatus(AnlStatusPending);
  restored.Check();
  EXPECT_EQ(restored.Failed(), 1);
  EXPECT_EQ(restored.ConceptExitCode(), OptExitNothingUsable);
  EXPECT_TRUE(Has(restored.ConceptExitMessage(), "0 cycle")) << restored.ConceptExitMessage();
}

// What the jobs reported as failed work (AnlJob's failure hook), while a test listens.
std::vector<std::string>& ReportedFailures() {
  static std::vector<std::string> reported;
  return reported;
}

// Listens to the failure hook for its lifetime.
class FailureListener {
 public:
  FailureListener()
      : previous_(AnlJob::SetFailureHook([](const CaeString& text) { ReportedFailures().push_back(text.Str()); })) {
    ReportedFailures().clear();
  }
  ~FailureListener() { AnlJob::SetFailureHook(previous_); }
  FailureListener(const FailureListener&) = delete;
  FailureListener& operator=(const FailureListener&) = delete;

 private:
  AnlJob::FailureHook previous_;
};

// A solver that solves the first cycle and fails every later one: the run stops at cycle 1 with
// the solver's reason, the first cycle's design stands (the job has its results), and the job is
// reported as failed work all the same, so that a script that ran it ends non-zero. A run that
// runs its course is reported as nothing.
TEST_F(ConceptJobTest, ALaterCycleThatFailsLeavesTheLastGoodDesignAndIsReportedAsFailedWork) {
  const std::filesystem::path script = dir / "solver.sh", calls = dir / "calls";
  std::ofstream(script) << "#!/bin/sh\necho x >> '" << calls.string() << "'\nif [ $(wc -l < '" << calls.string()
                        << "') -gt 1 ]; then echo ' *ERROR: out of memory'; exit 3; fi\nexec ccx \"$@\"\n";
  ::chmod(script.c_str(), 0755);
  CaeConfig::SetValue(CaeString("Solver Program"), CaeString(script.string()), 0);
  const FailureListener listener;
  AnlConstrJob job;
  job.Create(CaeString((dir / "beam").string()));
  job.SetConceptRun(BeamRun(3));
  ASSERT_EQ(job.Run(), 1);
  ASSERT_TRUE(PollToEnd(job)) << "the run never ended";
  EXPECT_EQ(job.HaveResults(), 1) << job.FailureReason().Str();
  EXPECT_EQ(job.ConceptExitCode(), OptExitStopped) << job.ConceptExitMessage();
  EXPECT_TRUE(Has(job.ConceptExitMessage(), "(cycle 1)")) << job.ConceptExitMessage();
  ASSERT_EQ(ReportedFailures().size(), 1u);
  EXPECT_TRUE(Has(ReportedFailures()[0], "stopped short: ")) << ReportedFailures()[0];
  EXPECT_TRUE(Has(ReportedFailures()[0], job.ConceptExitMessage() + "; its last good design stands."))
      << ReportedFailures()[0];

  CaeConfig::SetValue(CaeString("Solver Program"), CaeString("ccx"), 0);
  AnlConstrJob whole;
  whole.Create(CaeString((dir / "whole").string()));
  whole.SetConceptRun(BeamRun(2, "whole"));
  ASSERT_EQ(whole.Run(), 1);
  ASSERT_TRUE(PollToEnd(whole)) << "the run never ended";
  EXPECT_EQ(whole.HaveResults(), 1) << whole.FailureReason().Str();
  EXPECT_EQ(ReportedFailures().size(), 1u) << "a run that ran its course is no failure";
}

// Without a run the job solves its deck as any job does: its checks follow the solver, not a run.
TEST_F(ConceptJobTest, WithoutARunTheJobSolvesItsDeck) {
  const std::filesystem::path script = dir / "solver.sh";
  std::ofstream(script) << "#!/bin/sh\nsleep 1; printf '    1C\\n 9999\\n' > $2.frd\n";
  ::chmod(script.c_str(), 0755);
  CaeConfig::SetValue(CaeString("Solver Program"), CaeString(script.string()), 0);
  // A deck that asks for nothing, which the solver's empty results answer.
  std::ofstream(dir / "plain.inp") << "*NODE, NSET=NALL\n1,0,0,0\n";
  AnlConstrJob job;
  job.Create(CaeString((dir / "plain").string()));
  ASSERT_EQ(job.Run(), 1);
  job.Check();
  EXPECT_EQ(job.IsPending(), 1) << "the solver still runs";
  ASSERT_TRUE(PollToEnd(job)) << "the run never ended";
  EXPECT_EQ(job.HaveResults(), 1) << job.FailureReason().Str();
  EXPECT_EQ(job.ConceptExitCode(), 0);
}

// A job saved pending and opened again has no run: it has ended with the cycles its files hold.
TEST_F(ConceptJobTest, ARestoredPendingJobEndsWithTheCyclesItsFilesHold) {
  struct Row {
    int cycles;
    AnlStatus status;
    int exitCode;
  };
  for (const Row& row : {Row{2, AnlStatusDone, OptExitLastDesign}, Row{0, AnlStatusFailed, OptExitNothingUsable}}) {
    SCOPED_TRACE(row.cycles);
    const std::filesystem::path base = dir / ("restored" + std::to_string(row.cycles));
    if (row.cycles > 0) {
      ASSERT_TRUE(opt_history::Start(OptConceptHistoryFile(base), 0, 1));
      for (int k = 0; k < row.cycles; ++k) {
        OptCycle cycle;
        cycle.index = k;
        cycle.objective = 1.0;
        cycle.constraints = {0.5};
        ASSERT_TRUE(opt_history::Append(OptConceptHistoryFile(base), cycle));
      }
      std::ofstream(base.string() + ".frd") << "    1C\n 9999\n";
    }
    AnlConstrJob job;
    job.Create(CaeString(base.string()));
    job.SetStatus(AnlStatusPending);
    job.Check();
    EXPECT_EQ(job.GetStatus(), row.status);
    EXPECT_EQ(job.ConceptExitCode(), row.exitCode);
    EXPECT_TRUE(Has(job.ConceptExitMessage(), std::to_string(row.cycles) + " cycle")) << job.ConceptExitMessage();
  }
}

}  // namespace
