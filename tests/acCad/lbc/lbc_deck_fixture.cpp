/*
 * Builds the same boundary conditions two ways and compares the analysis decks they write. The
 * structural and thermal rows each give a condition code, the topology it sits on, up to three
 * values, six digit flags and its axes. engineCondition turns a row into engine objects in load or
 * restraint sets, and drawingCondition creates the same condition through the CAD interface inside
 * asCommand's undo group and transaction. writeDeck writes the current model with one result case
 * and returns the text, which DeckLines reduces to sorted lines per condition block plus summed
 * forces, heat and restrained node/degree pairs. makeModel must run before writeDeck, because the
 * writer is built on that model.
 */
#include "lbc_deck_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "amg/CaeCoordSys.h"
#include "amg/CaeList.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeString.h"
#include "amg/CaeTransform.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadTransactionScope.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/AttLbcDescript.h"
#include "fea/CaeFunc.h"
#include "test_env.h"
#include "topo/acTopoRef.h"

namespace lbctest {

namespace {

// An empty temperature table.
class NoRows : public CaeList<AttTableTempValue> {
 public:
  // The base's destructor cannot reach DeleteItem: the rows go here.
  ~NoRows() override { RemoveAll(); }

 protected:
  // Each row removed from the table is freed here with delete.
  void DeleteItem(AttTableTempValue* item) override { delete item; }
};

// Built on first use and shared by every engineCondition call, which looks up each row's
// descriptor in it.
const AttLbcDescriptTable& descriptors() {
  static const AttLbcDescriptTable table;
  return table;
}

}  // namespace

// A vertex is named by its three faces joined with '&' and an edge by its two faces joined with
// '|'. Model rows leave the name empty because refOf gives them no topology. Each flag character
// is one digit, read as flags[i] - '0'.
const std::vector<Row>& structuralRows() {
  static const std::vector<Row> rows = {
      {AttCode::VertexForce, Where::Vertex, "plate/bottom&plate/front&plate/right", {0, 0, 50}, "000000", Axes::Global},
      {AttCode::FaceDistributedForce, Where::Face, "plate/front", {0, 0.2, 0}, "000000", Axes::Global},
      {AttCode::EdgeDistributedForce, Where::Edge, "plate/right|plate/top", {0, 0, -1.5}, "000000", Axes::Global},
      {AttCode::Pressure, Where::Face, "plate/top", {2, 0, 0}, "000000", Axes::Global},
      {AttCode::VertexRestraint, Where::Vertex, "plate/back&plate/bottom&plate/left", {}, "000111", Axes::Global},
      {AttCode::EdgeRestraint, Where::Edge, "plate/bottom|plate/left", {}, "100111", Axes::Global},
      {AttCode::FaceRestraint, Where::Face, "plate/left", {}, "010000", Axes::Rotated},
      {AttCode::VertexEnforcedDisplacement,
       Where::Vertex,
       "plate/back&plate/right&plate/top",
       {0, 0, 0.01},
       "110111",
       Axes::Global},
      {AttCode::EdgeEnforcedDisplacement, Where::Edge, "plate/back|plate/top", {0, 0, -0.01}, "110111", Axes::Global},
      {AttCode::FaceEnforcedDisplacement, Where::Face, "plate/right", {0.02, 0, 0}, "011111", Axes::Cylindric},
      {AttCode::Spin, Where::Model, "", {0, 0, 10}, "000000", Axes::Global},
      {AttCode::Gravity, Where::Model, "", {0, 0, -9.81}, "000000", Axes::Global},
      {AttCode::Acceleration, Where::Model, "", {1, 0, 0}, "000000", Axes::Global},
      {AttCode::FaceTotalForce, Where::Face, "plate/back", {0, -300, 0}, "000000", Axes::Global},
      {AttCode::EdgeTotalForce, Where::Edge, "plate/front|plate/top", {0, 0, -40}, "000000", Axes::Global},
      {AttCode::PinnedRestraint, Where::Face, "hole1/side", {}, "000000", Axes::Global},
      {AttCode::Moment, Where::Face, "plate/right", {0, 0, 500}, "000000", Axes::Global},
  };
  return rows;
}

// BodyTemperature gives two values, read as the part temperature and then the reference.
// FaceConvection gives the film coefficient and then the ambient temperature, in the order
// engineCondition and drawingCondition pass them.
const std::vector<Row>& thermalRows() {
  static const std::vector<Row> rows = {
      {AttCode::BodyTemperature, Where::Model, "", {320, 293, 0}, "000000", Axes::Global},
      {AttCode::VertexHeatFlow,
       Where::Vertex,
       "plate/bottom&plate/front&plate/right",
       {5, 0, 0},
       "000000",
       Axes::Global},
      {AttCode::FaceHeatFlux, Where::Face, "plate/top", {0.01, 0, 0}, "000000", Axes::Global},
      {AttCode::EdgeHeatFlow, Where::Edge, "plate/right|plate/top", {0.2, 0, 0}, "000000", Axes::Global},
      {AttCode::FaceConvection, Where::Face, "plate/bottom", {25, 290, 0}, "000000", Axes::Global},
      {AttCode::VolumetricHeatFlow, Where::Body, "", {0.001, 0, 0}, "000000", Axes::Global},
      {AttCode::VertexFixedTemperature,
       Where::Vertex,
       "plate/back&plate/bottom&plate/left",
       {300, 0, 0},
       "000000",
       Axes::Global},
      {AttCode::FaceFixedTemperature, Where::Face, "plate/left", {310, 0, 0}, "000000", Axes::Global},
      {AttCode::EdgeFixedTemperature, Where::Edge, "plate/back|plate/top", {305, 0, 0}, "000000", Axes::Global},
  };
  return rows;
}

DeckLines::DeckLines(const std::string& deck) {
  std::istringstream in(deck);
  std::string line, block;
  bool inStep = false;
  while (std::getline(in, line)) {
    // Comment lines are skipped before the '*' test, which would otherwise take "**" lines as
    // keywords.
    if (line.rfind("**", 0) == 0) continue;
    // A keyword line sets the current block to the keyword alone, cut at its first comma, so
    // "*CLOAD, ..." becomes "*CLOAD". An empty line reads the string's terminating null and is
    // handled as data.
    if (line[0] == '*') {
      block = line.substr(0, line.find(','));
      if (block == "*STEP") inStep = true;
      if (block == "*END STEP") inStep = false;
      // These two keywords carry options that differ between decks, so their keyword lines are
      // kept as well as their data.
      if (block == "*TRANSFORM" || block == "*INITIAL CONDITIONS") blocks[block].push_back(line);
      continue;
    }
    const bool conditionBlock = block == "*BOUNDARY" || block == "*CLOAD" || block == "*DLOAD" || block == "*CFLUX" ||
                                block == "*DFLUX" || block == "*FILM" || block == "*TEMPERATURE" ||
                                block == "*INITIAL CONDITIONS";
    // Data counts only in condition blocks inside a step; initial conditions are kept even outside
    // any step.
    if (!conditionBlock || (!inStep && block != "*INITIAL CONDITIONS")) continue;
    blocks[block].push_back(line);
    std::vector<double> v;
    std::istringstream fields(line);
    // Each comma-separated field goes through atof, so a field that is not a number, such as a set
    // name, becomes 0.
    for (std::string f; std::getline(fields, f, ',');) v.push_back(std::atof(f.c_str()));
    // A *CLOAD line is node, degree of freedom and magnitude. For example, "12, 3, -4.5" adds -4.5
    // to force[2]. Degrees outside 1..3 are left out of the sums.
    if (block == "*CLOAD" && v.size() >= 3 && v[1] >= 1 && v[1] <= 3) force[static_cast<int>(v[1]) - 1] += v[2];
    if (block == "*CFLUX" && v.size() >= 3) heat += v[2];
    // Only the node and the first degree are recorded; a set name in place of the node is recorded
    // as node 0.
    if (block == "*BOUNDARY" && v.size() >= 2) boundary.insert({static_cast<long>(v[0]), static_cast<int>(v[1])});
  }
  // Sorting makes the comparison independent of the order in which the writer emits lines within a
  // block.
  for (auto& [name, lines] : blocks) std::sort(lines.begin(), lines.end());
}

DeckFixture::DeckFixture() = default;
DeckFixture::~DeckFixture() = default;

void DeckFixture::SetUp() {
  TopoTest::SetUp();
  // The part is loaded here so that every row's named faces, edges and vertices resolve against
  // it.
  plate = loadPart("plate_with_hole");
}

void DeckFixture::TearDown() {
  conditions.clear();
  model.reset();
  TopoTest::TearDown();
}

// Replaces any earlier model, and so also the sub-model and mesh pointers. The mesh uses a default
// size of 20 with first-order elements.
void DeckFixture::makeModel(AnlType type) {
  model = std::make_unique<AnlModel>(CaeString("Plate"), type);
  AcTopoRef* body = bodyOf(plate);
  sub = model->NewSubModelForBody(body);
  auto* steel = new CaeMaterial(CaeString("Steel"));
  steel->AddProp(293.15, 7850, 2.1e11, 0.3, 2.5e8, 4e8, 50, 1.2e-5, 450);
  sub->AssignMaterial(steel);
  mesh = model->NewMesh(body);
  mesh->SetDefaultSize(20.0);
  mesh->SetElementOrder(1);
  sub->SetMesh(mesh);
}

// Model rows return null, which engineCondition and drawingCondition treat as a condition on the
// whole model; Body rows return the part's body.
AcTopoRef* DeckFixture::refOf(const Row& row) {
  switch (row.where) {
    case Where::Vertex: return TopoTest::refOf(plate, Ami::kVertexKey, row.name);
    case Where::Edge: return TopoTest::refOf(plate, Ami::kEdgeKey, row.name);
    case Where::Face: return TopoTest::refOf(plate, Ami::kFaceKey, row.name);
    case Where::Body: return bodyOf(plate);
    case Where::Model: return nullptr;
  }
  return nullptr;
}

// The caller owns the returned system. Global returns null, meaning no system is attached. Rotated
// turns x by pi/6 about z, giving an x axis of (0.866, 0.5, 0). Face binds the system to the row's
// own topology.
std::unique_ptr<CaeCoordSys> DeckFixture::axesOf(const Row& row, AcTopoRef* ref) const {
  switch (row.axes) {
    case Axes::Global: return nullptr;
    case Axes::Rotated: {
      const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
      return std::make_unique<CaeCoordSysCartesian>(
          CaeTransform(CaeVector(c, s, 0), CaeVector(-s, c, 0), CaeVector(0, 0, 1), CaeVector(0, 0, 0)));
    }
    case Axes::Identity: return std::make_unique<CaeCoordSysCartesian>(CaeTransform());
    case Axes::Cylindric:
      return std::make_unique<CaeCoordSysCylindric>(CaeTransform(CaeVector(100, 50, 0), CaeVector(0, 0, 1)));
    case Axes::Face: {
      auto face = std::make_unique<CaeCoordSysFace>();
      face->SetTopoRef(ref);
      return face;
    }
  }
  return nullptr;
}

// The class is chosen by code first, then by the descriptor's kind. The flags become components,
// and the three values become one defining vector of a linear function. A descriptor of restraint
// kind sends the object to the restraint set; every other kind goes to the load set.
AttBaseLbc* DeckFixture::engineCondition(const Row& row, AttLbcCase& loads, AttLbcCase& restraints) {
  const AttLbcDescript* descriptor = descriptors().Find(ToAttType(row.code));
  AcTopoRef* ref = refOf(row);
  AttLbcComponents components;
  for (int i = 0; i < 6; ++i) components.flag[i] = row.flags[i] - '0';
  auto value = std::make_unique<CaeFuncLinear>();
  value->SetDefiningValuesVec(1, &row.value, nullptr, nullptr, nullptr);
  std::unique_ptr<AttBaseLbc> made;
  if (row.code == AttCode::BodyTemperature)
    made = std::make_unique<AttModelTemp>(descriptor, nullptr, row.value[0], row.value[1]);
  else if (row.code == AttCode::FaceConvection)
    made = std::make_unique<AttLbcConv>(descriptor, ref, row.value[0], row.value[1]);
  else if (row.code == AttCode::VolumetricHeatFlow)
    made = std::make_unique<AttLbcHgen>(descriptor, ref, row.value[0]);
  else if (descriptor->kind == AttKindModelLoad)
    made = std::make_unique<AttModelLbc>(descriptor, value.release(), axesOf(row, ref).release(), &components);
  else
    made = std::make_unique<AttLbc>(descriptor, ref, value.release(), axesOf(row, ref).release(), &components);
  (descriptor->kind == AttKindRestraint ? restraints : loads).AddLbc(made.get());
  // The fixture keeps ownership, so the raw pointer held by the set stays valid until conditions
  // is cleared.
  conditions.push_back(std::move(made));
  return conditions.back().get();
}

// Combines the two sets at factor 1.0 into one result case. Write returns 1 on success. On any
// other result, the writer's message is recorded as a test failure and an empty string is
// returned, which parses to a DeckLines with no blocks.
std::string DeckFixture::writeDeck(AttLbcCase& loads, AttLbcCase& restraints) {
  AnlResltCase resultCase(CaeString("Case 1"));
  resultCase.AddLoadCase(&loads, 1.0);
  resultCase.AddBoundaryCase(&restraints, 1.0);
  AnlWriter writer(model.get());
  writer.AddResltCase(&resultCase);
  kestrum::test::TempDir dir;
  CaeString message;
  const auto path = dir / "deck.inp";
  int written = 0;
  asCommand([&] { written = writer.Write(CaeString(path.string()), message); });
  if (written != 1) {
    ADD_FAILURE() << message.Str();
    return {};
  }
  return kestrum::test::readFile(path);
}

// The undo group is ended on both paths, and the exception is rethrown after ending it. The
// transaction is committed only when body returns normally.
void DeckFixture::asCommand(const std::function<void()>& body) {
  db()->beginUndoGroup("command");
  try {
    CadTransactionScope scope(*CadInterface::GetCurrent());
    scope.Start();
    body();
    scope.Commit();
  } catch (...) {
    db()->endUndoGroup();
    throw;
  }
  db()->endUndoGroup();
}

// The model and sets selected here become the current ones returned by currentLoads and
// currentRestraints.
void DeckFixture::makeDrawingSets(const char* modelName, AnlType type, const char* loads, const char* restraints) {
  asCommand([&] {
    CadInterface& cad = *CadInterface::GetCurrent();
    cad.SelectOrCreateModel(modelName, type);
    cad.SelectOrCreateLoadCase(loads);
    cad.SelectOrCreateRestraintCase(restraints);
  });
}

AttLbcCase* DeckFixture::currentLoads() { return AnlControl::GetCurrent()->CurrentLoadCase(); }
AttLbcCase* DeckFixture::currentRestraints() { return AnlControl::GetCurrent()->CurrentRestraintCase(); }

// Flags and values are copied into plain arrays for the CAD calls. The empty NoRows table is
// passed as the temperature table for convection and heat generation. The axes from axesOf live
// only for the CreateLbc call. made ends as 1 on success, and the prescribed temperature's boolean
// result is turned into 1 or 0.
void DeckFixture::drawingCondition(const Row& row) {
  CadInterface& cad = *CadInterface::GetCurrent();
  AcTopoRef* ref = refOf(row);
  AcBrEntity* entity = ref ? ref->GetBrEntity() : nullptr;
  int flags[6];
  for (int i = 0; i < 6; ++i) flags[i] = row.flags[i] - '0';
  double value[3] = {row.value[0], row.value[1], row.value[2]};
  const int type = ToAttType(row.code);
  const CaeString name(AttCodeName(type).data());
  int made = 0;
  asCommand([&] {
    NoRows rows;
    if (row.code == AttCode::BodyTemperature)
      made = cad.CreatePrescribedTemperature(name, 1, 1.0, value[0], value[1], 0) ? 1 : 0;
    else if (row.code == AttCode::FaceConvection)
      made = cad.CreateConvection({.name = name,
                                   .colour = 3,
                                   .conditionType = type,
                                   .filmCoefficient = value[0],
                                   .ambientTemperature = value[1]},
                                  rows, entity);
    else if (row.code == AttCode::VolumetricHeatFlow)
      made = cad.CreateHeatGeneration(name, 1, 1.0, type, 1, value[0], rows, entity);
    else
      made = cad.CreateLbc(name, 3, 1.0, type, flags, value, axesOf(row, ref).get(), entity);
  });
  EXPECT_EQ(made, 1) << name.Str();
}

void DeckFixture::saveAs(const std::string& name) {
  // Clearing first means the checks below see only the output of this save.
  cadhost::clearPrintedText();
  command("SAVEAS \"" + (dir / name).string() + "\"");
  EXPECT_TRUE(std::filesystem::exists(dir / name)) << cadhost::printedText();
  EXPECT_EQ(cadhost::printedText().find("General Error"), std::string::npos) << cadhost::printedText();
}

// REGENALL runs after OPEN so the reopened drawing is regenerated before the caller uses it.
void DeckFixture::reopen(const std::string& name) {
  command("CLOSE");
  command("OPEN \"" + (dir / name).string() + "\"");
  command("REGENALL");
}

}  // namespace lbctest
