// The mesh sheet against a CAD interface that records what it is asked, with the real engine:
// meshes made per picked body with the pages' settings, the remesh rule of an existing mesh, the
// refinements a Cancel removes, a meshing failure that stops the apply, refused input that makes
// nothing, and an untouched refinement size that goes back exactly.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopoDS_Shape.hxx>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "gui/dialogs/mesh/UIMeshPS.h"
#include "mfc/user_actions.h"
#include "res/ResourceIds.h"
#include "test_env.h"
#include "topo_ref_stub.h"
#include "uis_fixture.h"

namespace {

using kestrum::test::TopoRefStub;
using Step = uistest::RecordingDriver::Step;

// Every body is a 0.1 x 0.05 x 0.01 box: the engine's estimate is a default size of 0.005 (half
// its thickness) in the range 0.0005 .. 0.025. A face is its top, 0.1 x 0.05 (TopExp's sixth),
// which as shells is offered a tenth of its length, 0.01.
class BoxSource : public AmgShapeSource {
 public:
  static constexpr int kTop = 6;
  bool BodyShape(CaeTopoRef*, TopoDS_Shape& shape) override {
    shape = BRepPrimAPI_MakeBox(0.1, 0.05, 0.01).Shape();
    return true;
  }
  bool Locate(CaeTopoRef* ref, int& kind, int& index) override {
    if (!ref || ref->Kind() != CaeTopoRef::kFace) return false;
    kind = CaeTopoRef::kFace;
    index = kTop;
    return true;
  }
};

// A face of a body.
class FaceStub : public TopoRefStub {
 public:
  explicit FaceStub(CaeTopoRef* body) : TopoRefStub(CaeTopoRef::kFace), body_(body) {}
  CaeTopoRef* Body() override { return body_; }

 private:
  CaeTopoRef* body_;
};

// One GenerateMesh call as the CAD saw it.
struct Generated {
  std::string material;
  int start = 0;
  int maxOrder = 0;
  double tolerance = 0.0;
  double thickness = 0.0;
  double defaultSize = 0.0;
  int order = 0;
  int deferred = 0;
  CaeElemType type = CaeElemSolid;
};

class MeshCad : public uistest::RecordingCad {
 public:
  CaeString& MaterialLibraryLocation(CaeString& path) override {
    path = CaeString(library.string());
    return path;
  }
  MaterialLibrary* OpenMaterialLibrary(const CaeString& path) override { return new MaterialLibrary(path); }
  void DeleteObject(void* object) override { delete static_cast<MaterialLibrary*>(object); }

  bool PickMesh(CaeList<CaeTopoRef>& refs) override {
    for (CaeTopoRef* ref : picks) refs.Append(ref);
    return true;
  }
  AmgMesh* CreateMeshEntity(CaeTopoRef* ref) override {
    meshes.push_back(std::make_unique<AmgMesh>(ref));
    return meshes.back().get();
  }
  void GenerateMesh(AmgMesh*& mesh, const char* material, int start, int maxOrder, double tolerance,
                    double thickness) override {
    generated.push_back({material, start, maxOrder, tolerance, thickness, mesh->GetDefaultSize(),
                         mesh->GetElementOrder(), mesh->GetDeferred(), mesh->GetElementType()});
    if (throwOnGenerate) throw CaeExcept(CaeString("the mesher failed"), 0xc0000fa2);
    AnlSubModel* sub = AnlControl::GetCurrent()->CurrentAnlModel()->NewSubModel();
    sub->SetMesh(mesh);
    sub->SetMeshIsShell(mesh->GetElementType() == CaeElemShell);
    mesh->SetGenerated(!mesh->GetDeferred());
  }
  bool CreateMeshConstraint(int, double, int pickKind, double size, double x, double y, double z, int point,
                            AcBrEntity*) override {
    constraints.push_back(std::make_unique<AmgConstraint>(0, size, AmgConstrSpread, CaeVector(), nullptr));
    AnlControl::GetCurrent()->CurrentAnlModel()->AddConstraint(constraints.back().get());
    constraintKinds.push_back(pickKind);
    constraintPoints.push_back({point, CaeVector(x, y, z)});
    return true;
  }
  bool SupportsPointRefinement() override { return supportsPoint; }
  bool PickPoint(double* point) override {
    for (int i = 0; i < 3; ++i) point[i] = pickedPoint[i];
    return true;
  }
  void RecreateMeshConstraint(AmgConstraint*, int colour, double, double size, AnlModel*) override {
    recreated.push_back({colour, size});
  }
  void GetConstraintColorAndScale(AmgConstraint*, int* colour, double* scale) override {
    *colour = 5;
    *scale = 0.5;
  }
  void UndoLastStep() override { calls.push_back("undo"); }
  bool FindSubModelOfMesh(AmgMesh*&, AnlSubModel*&) override {
    calls.push_back("update");
    return true;
  }
  bool UsesPickRequests() override { return parked; }
  CaeString* GetPreselection() override { return parked ? &preselection : nullptr; }
  int RequestCommand(int code) override {
    requestPending = true;
    requests.push_back(code);
    return 1;
  }
  bool IsRequestPending() override { return requestPending; }
  int GetCommandResult(AcBrEntity** result, bool* cancelled) override {
    requestPending = false;
    *result = pickedFace;
    *cancelled = pickedFace == nullptr;
    return pickedFace ? 1 : 0;
  }
  // "Pick &Face": the face once, then nothing; it joins the picked list.
  AcBrEntity* PickEntity(int) override { return std::exchange(pickedFace, nullptr); }
  TopologyMeshState MeshOfTopology(AcBrEntity*) override { return TopologyMeshState::Unmeshed; }
  int CollectMeshesOfTopology(CaeList<CaeTopoRef>& refs, AcBrEntity*) override {
    refs.Append(face);
    return 1;
  }

  std::filesystem::path library;
  std::vector<CaeTopoRef*> picks;
  std::vector<std::unique_ptr<AmgMesh>> meshes;
  std::vector<std::unique_ptr<AmgConstraint>> constraints;
  std::vector<int> constraintKinds;
  std::vector<std::pair<int, CaeVector>> constraintPoints;  // each refinement's point flag and location
  bool supportsPoint = true;
  CaeVector pickedPoint{1.0, 2.0, 3.0};
  std::vector<Generated> generated;
  std::vector<std::pair<int, double>> recreated;
  std::vector<int> requests;
  bool throwOnGenerate = false;
  bool parked = false;
  bool requestPending = false;
  CaeString preselection{"face"};
  // What a face pick gives back (a token the CAD alone reads) and the face it stands for.
  AcBrEntity* pickedFace = nullptr;
  CaeTopoRef* face = nullptr;
};

class MeshSheetTest : public uistest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    resources_.emplace(1);
    appControl_ = std::make_unique<CadAppControl>();
    std::filesystem::copy_file(kestrum::test::sourcePath("data/zq_fea.mat"), folder_.path() / "lib.mat");
    cad_.library = folder_.path() / "lib.mat";
    control_.SetCurrent();
    model_ = control_.NewAnlModel(CaeString("Plate"), static_cast<AnlType>(0));
    control_.SetCurrentAnlModel(model_);
    previousSource_ = AmgShapeSource::SetCurrent(&source_);
    UIMeshResetModuleState();
    UIMeshDeferDefault() = FALSE;
  }
  void TearDown() override {
    UIMeshResetModuleState();
    cmdResetState();
    AmgShapeSource::SetCurrent(previousSource_);
    appControl_.reset();
    resources_.reset();
    FrameTest::TearDown();
  }
  void run(std::vector<Step> steps) {
    for (auto& step : steps) driver.add(std::move(step));
  }
  static CPropertySheet& Sheet(CWnd& window) { return dynamic_cast<CPropertySheet&>(window); }
  static CWnd& Page(CWnd& window) { return *Sheet(window).GetActivePage(); }
  // Typed as a person types: the page hears of the change.
  static void Type(CWnd& window, int id, const char* text) {
    ASSERT_EQ(mfc::userSetText(Page(window).m_hWnd, id, text), "");
  }
  static void Check(CWnd& window, int id) { ASSERT_EQ(mfc::userCheck(Page(window).m_hWnd, id, true), ""); }
  static void ClickOnPage(CWnd& window, int id) { Page(window).SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static void Press(CWnd& window, int id) { window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static void Show(CWnd& window, int page) { Sheet(window).SetActivePage(page); }
  // A body mesh of the model as the drawing would hold it: sizes, a generated state, a sub-model.
  AnlSubModel* ExistingMesh(double defaultSize, double minSize, double maxSize) {
    cad_.meshes.push_back(std::make_unique<AmgMesh>(&body_));
    AmgMesh* mesh = cad_.meshes.back().get();
    mesh->SetDefaultSize(defaultSize);
    mesh->SetMinSize(minSize);
    mesh->SetMaxSize(maxSize);
    mesh->SetCurvatureScaling(CaeOff);
    mesh->SetAnglePerElement(CaeUnit(CaeUtAngle).HostToNative(90.0));
    mesh->SetGenerated(1);
    AnlSubModel* sub = model_->NewSubModel();
    sub->SetMesh(mesh);
    sub->Name(CaeString("Bracket"));
    sub->AssignMaterial(new CaeMaterial(CaeString("S275")));
    return sub;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : driver.boxes()) texts.push_back(box.text);
    return texts;
  }

  MeshCad cad_;
  AnlControl control_{"plate"};
  AnlModel* model_ = nullptr;
  TopoRefStub body_{CaeTopoRef::kBody};
  TopoRefStub body2_{CaeTopoRef::kBody};
  FaceStub face_{&body_};

 private:
  std::optional<ResourceSetter> resources_;
  std::unique_ptr<CadAppControl> appControl_;
  kestrum::test::TempDir folder_;
  BoxSource source_;
  AmgShapeSource* previousSource_ = nullptr;
};

TEST_F(MeshSheetTest, AddMeshMeshesEachPickedBodyWithThePagesSettingsAndTheFixedAdaptivity) {
  cad_.picks = {&body_, &body2_};
  double shown = 0.0;
  run({[&](CWnd& w) {
    CString text;
    Page(w).GetDlgItem(IDC_MESH_SIZE)->GetWindowText(text);
    shown = std::stod(static_cast<const char*>(text));
    Press(w, IDOK);
  }});
  UIMeshAdd();
  // The estimate's default 0.005 as the slider's nearest position shows it.
  EXPECT_NEAR(shown, 0.005, 0.0001);
  ASSERT_EQ(cad_.generated.size(), 2u);
  for (const Generated& g : cad_.generated) {
    EXPECT_EQ(g.material, "S275");  // the library's first material
    EXPECT_EQ(g.start, 3);
    EXPECT_EQ(g.maxOrder, 10);
    EXPECT_DOUBLE_EQ(g.tolerance, 0.1);
    EXPECT_EQ(g.order, 2);
    EXPECT_EQ(g.deferred, 0);
    EXPECT_EQ(g.type, CaeElemSolid);
    EXPECT_DOUBLE_EQ(g.defaultSize, shown);
  }
  ASSERT_EQ(model_->NumSubModels(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(std::string(model_->GetSubModel(i)->Name().Text()), "SubModel1");
  EXPECT_EQ(UIMeshPendingSheet(), nullptr) << "the sheet goes when the command ends";
}

// Shell elements on a face picked beside the body (as "Pick &Face" leaves the list): one shell
// mesh on the face, of quadratic triangles. The solver's linear shell triangles are far too stiff
// in bending: a cantilever strip of them bent 21 % less than beam theory says, of quadratic ones
// 0.2 % less.
TEST_F(MeshSheetTest, AShellMeshOnAPickedFaceIsMadeOfQuadraticTriangles) {
  cad_.picks = {&body_, &face_};
  run({[&](CWnd& w) {
    Show(w, 1);
    Check(w, IDC_ELEM_SHELL);
    Press(w, IDOK);
  }});
  UIMeshAdd();
  ASSERT_EQ(cad_.generated.size(), 1u);
  EXPECT_EQ(cad_.generated[0].type, CaeElemShell);
  EXPECT_EQ(cad_.generated[0].order, 2);
}

// Picking a face for shells changes what a new mesh is made of: while the Mesh page still holds the
// size it offered (the body's, half its 0.01 thickness), it offers the face's instead, a tenth of
// its 0.1 length, shows it in its controls at once and the command line says so. The mesh is made
// at the size the page holds, whether OK is pressed on the Elements page or the page is looked at
// first, and showing it again keeps that size and its range, after a parked pick too. A size the
// designer typed stays theirs; choosing solids again after the pick gives the body's offer back.
TEST_F(MeshSheetTest, TheSizeAMeshIsMadeAtIsTheOneTheMeshPageShows) {
  struct Row {
    const char* name;
    const char* typed;  // on the Mesh page first; null: left as offered
    bool parked;        // the face comes back through a parked pick
    bool looked;        // the Mesh page is shown after the pick
    bool solidsAgain;   // "So&lid Elements" after the pick
    double size;
    CaeElemType type;
    const char* note;  // what the command line says; null: nothing
  };
  const Row rows[] = {
      {"OK on the Elements page right after the pick", nullptr, false, false, false, 0.01, CaeElemShell,
       "Shell elements on the picked face: the Mesh page now offers an element size of 0.0"},
      {"the Mesh page looked at after the pick", nullptr, false, true, false, 0.01, CaeElemShell,
       "Shell elements on the picked face"},
      {"a parked pick, then OK on the Elements page", nullptr, true, false, false, 0.01, CaeElemShell,
       "Shell elements on the picked face"},
      {"a parked pick, then the Mesh page looked at", nullptr, true, true, false, 0.01, CaeElemShell,
       "Shell elements on the picked face"},
      {"a typed size", "0.007", false, true, false, 0.007, CaeElemShell, nullptr},
      {"solids again after the pick", nullptr, false, false, true, 0.005, CaeElemSolid,
       "The Mesh page now offers an element size of 0.0"},
  };
  static char token;  // a picked face as the CAD hands it over
  cad_.face = &face_;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cad_.generated.clear();
    cad_.printed.clear();
    cad_.picks = {&body_};
    cad_.parked = row.parked;
    cad_.pickedFace = reinterpret_cast<AcBrEntity*>(&token);
    double held = 0.0, heldMin = 0.0, heldMax = 0.0, shown = 0.0;
    CString shownMin, shownMax;
    const auto afterThePick = [&](CWnd& w) {
      CMeshingPP& page = dynamic_cast<CMeshPS&>(w).m_meshPage;
      if (row.solidsAgain) Check(w, IDC_ELEM_SOLID);
      held = page.m_dDefaultSize, heldMin = page.m_dMinSize, heldMax = page.m_dMaxSize;
      if (row.looked) Show(w, 0);
      if (CWnd* edit = page.GetSafeHwnd() ? page.GetDlgItem(IDC_MESH_SIZE) : nullptr) {
        CString text;
        edit->GetWindowText(text);
        shown = std::stod(static_cast<const char*>(text));
        page.GetDlgItem(IDC_MESH_SIZE_MIN)->GetWindowText(shownMin);
        page.GetDlgItem(IDC_MESH_SIZE_MAX)->GetWindowText(shownMax);
      }
      Press(w, IDOK);
    };
    run({[&](CWnd& w) {
      if (row.typed) Type(w, IDC_MESH_SIZE, row.typed);
      Show(w, 1);
      Check(w, IDC_ELEM_SHELL);
      ClickOnPage(w, IDC_ELEM_PICK_FACE);
      if (!row.parked) afterThePick(w);
    }});
    UIMeshAdd();
    if (row.parked) {
      ASSERT_NE(UIMeshPendingSheet(), nullptr) << "parked for the pick";
      cmdClearPickPending();
      run({afterThePick});
      UIMeshAdd();
    }
    ASSERT_EQ(cad_.generated.size(), 1u);
    EXPECT_EQ(cad_.generated[0].type, row.type);
    // The slider's positions lie 2 % apart: the offer is its nearest.
    EXPECT_NEAR(cad_.generated[0].defaultSize, row.size, 0.011 * row.size);
    EXPECT_EQ(cad_.generated[0].defaultSize, held) << "made at the size the page held";
    if (!row.parked || row.looked) {
      EXPECT_EQ(shown, held) << "the size the page shows";
      const UISizeSlider format{UISizeFormat(heldMin)};
      EXPECT_EQ(std::string(shownMin), std::string(format.Show(heldMin))) << "the range the page held";
      EXPECT_EQ(std::string(shownMax), std::string(format.Show(heldMax)));
    }
    const bool noted = std::any_of(cad_.printed.begin(), cad_.printed.end(), [&](const std::string& line) {
      return row.note && line.find(row.note) != std::string::npos;
    });
    EXPECT_EQ(noted, row.note != nullptr) << ::testing::PrintToString(cad_.printed);
  }
}

// A size is refused where it is typed when it would give more elements than a mesh may hold: for
// shells, triangles of that size over the picked face (the box's top, 0.1 x 0.05), not over every
// face of the body (2.6 times the area). Over the top, 3e-5 gives 0.005 / (0.433 x 9e-10) = 1.3e7
// triangles, under the 2e7 allowed (over the whole body 3.3e7); 2e-5 gives 2.9e7.
TEST_F(MeshSheetTest, AShellSizeIsWeighedByTheTrianglesOfItsFace) {
  const struct {
    const char* size;
    bool made;
  } rows[] = {{"3e-5", true}, {"2e-5", false}};
  static char token;  // a picked face as the CAD hands it over
  cad_.face = &face_;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    cad_.generated.clear();
    cad_.picks = {&body_};
    cad_.pickedFace = reinterpret_cast<AcBrEntity*>(&token);
    const std::size_t boxes = driver.boxes().size();
    run({[&](CWnd& w) {
      Show(w, 1);
      Check(w, IDC_ELEM_SHELL);
      ClickOnPage(w, IDC_ELEM_PICK_FACE);
      Show(w, 0);
      Type(w, IDC_MESH_SIZE, row.size);
      Press(w, IDOK);
      if (w.GetSafeHwnd()) Press(w, IDCANCEL);
    }});
    UIMeshAdd();
    EXPECT_EQ(cad_.generated.size(), row.made ? 1u : 0u);
    EXPECT_EQ(driver.boxes().size() > boxes, !row.made) << "a refusal says why";
  }
}

TEST_F(MeshSheetTest, RefusedInputKeepsTheSheetOpenAndMakesNothing) {
  struct Case {
    const char* name;
    int page;
    int id;
    const char* text;
  };
  const Case cases[] = {
      {"size of 0", 0, IDC_MESH_SIZE, "0"},
      {"negative size", 0, IDC_MESH_SIZE, "-1"},
      {"size that is not a number", 0, IDC_MESH_SIZE, "abc"},
      {"size nan", 0, IDC_MESH_SIZE, "nan"},
      {"angle above 180", 1, IDC_ELEM_ANGLE, "181"},
  };
  cad_.picks = {&body_};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool stillOpen = false;
    run({[&](CWnd& w) {
      Show(w, c.page);
      if (c.page == 1) Check(w, IDC_ELEM_SCALING_YES);  // the angle is typed only with scaling on
      Type(w, c.id, c.text);
      Press(w, IDOK);
      stillOpen = w.GetSafeHwnd() != nullptr && Sheet(w).GetActivePage() != nullptr;
      Press(w, IDCANCEL);
    }});
    const std::size_t boxes = driver.boxes().size();
    UIMeshAdd();
    EXPECT_TRUE(stillOpen);
    EXPECT_GT(driver.boxes().size(), boxes) << "the refusal says why";
    EXPECT_TRUE(cad_.generated.empty());
    EXPECT_EQ(model_->NumSubModels(), 0);
  }
  // An angle of 0 is refused only while curvature scaling is on.
  run({[&](CWnd& w) {
    Show(w, 1);
    Check(w, IDC_ELEM_SCALING_YES);
    Type(w, IDC_ELEM_ANGLE, "0");
    Press(w, IDOK);
    Press(w, IDCANCEL);
  }});
  UIMeshAdd();
  EXPECT_EQ(Boxes().back(), "The angle per element must be greater than 0 while curvature based scaling is on.");
  EXPECT_TRUE(cad_.generated.empty());
}

TEST_F(MeshSheetTest, AMaterialTheLibraryLacksIsRefusedAndShellsWithoutAFaceAsk) {
  cad_.picks = {&body_};
  run({[&](CWnd& w) {
    auto* combo = static_cast<CComboBox*>(Page(w).GetDlgItem(IDC_MESH_MATERIAL));
    combo->SetCurSel(-1);
    dynamic_cast<CMeshPS&>(w).m_meshPage.m_strMaterial = "Unobtainium";
    Press(w, IDOK);
    Press(w, IDCANCEL);
  }});
  UIMeshAdd();
  EXPECT_EQ(Boxes().back(), "pick a material for the mesh");
  EXPECT_TRUE(cad_.generated.empty());

  // Shell elements with only the body picked: No keeps the sheet open, Yes meshes solids.
  driver.answer(IDNO);
  driver.answer(IDYES);
  run({[&](CWnd& w) {
    Show(w, 1);
    Check(w, IDC_ELEM_SHELL);
    Press(w, IDOK);
    Press(w, IDOK);
  }});
  UIMeshAdd();
  ASSERT_EQ(cad_.generated.size(), 1u);
  EXPECT_EQ(cad_.generated[0].type, CaeElemSolid);
}

// A meshing failure queues the command's undo: the apply stops there, so the next body is not
// meshed only to be undone.
TEST_F(MeshSheetTest, AMeshingFailureStopsTheApplyAndUndoesTheStepOnce) {
  cad_.picks = {&body_, &body2_};
  cad_.throwOnGenerate = true;
  run({[&](CWnd& w) { Press(w, IDOK); }});
  UIMeshAdd();
  EXPECT_EQ(cad_.generated.size(), 1u);
  EXPECT_EQ(std::count(cad_.calls.begin(), cad_.calls.end(), "undo"), 1);
  EXPECT_EQ(UIMeshPendingSheet(), nullptr);
}

// Refinements made before a parked pick are still the sheet's: Cancel removes them all and
// leaves the model's older ones.
TEST_F(MeshSheetTest, CancelRemovesEveryRefinementMadeSinceTheSheetFirstOpened) {
  cad_.constraints.push_back(std::make_unique<AmgConstraint>(0, 1.0, AmgConstrSpread, CaeVector(), nullptr));
  model_->AddConstraint(cad_.constraints.back().get());
  cad_.picks = {&body_};
  cad_.parked = true;
  // First run: a refinement on a face, then the parked face pick of the Elements page.
  cad_.parked = false;
  run({[&](CWnd& w) {
    Show(w, 2);
    ClickOnPage(w, IDC_REFINE_FACE);
    cad_.parked = true;
    Show(w, 1);
    Check(w, IDC_ELEM_SHELL);
    ClickOnPage(w, IDC_ELEM_PICK_FACE);
  }});
  UIMeshAdd();
  ASSERT_NE(UIMeshPendingSheet(), nullptr) << "parked for the pick";
  EXPECT_EQ(cad_.requests, std::vector<int>{2});
  EXPECT_EQ(model_->NumConstraints(), 2);
  // The resumed run: another refinement, then Cancel.
  cmdClearPickPending();
  cad_.parked = false;
  int shownPage = -1;
  run({[&](CWnd& w) {
    shownPage = Sheet(w).GetActiveIndex();
    Show(w, 2);
    ClickOnPage(w, IDC_REFINE_EDGE);
    Press(w, IDCANCEL);
  }});
  UIMeshAdd();
  EXPECT_EQ(shownPage, 1) << "back on the Elements page";
  ASSERT_EQ(model_->NumConstraints(), 3);
  EXPECT_FALSE(model_->GetConstraint(0)->IsMarkedAsErased()) << "older than the sheet";
  EXPECT_TRUE(model_->GetConstraint(1)->IsMarkedAsErased());
  EXPECT_TRUE(model_->GetConstraint(2)->IsMarkedAsErased());
  EXPECT_EQ(cad_.constraintKinds, (std::vector<int>{1, 2}));
  EXPECT_TRUE(cad_.generated.empty());
}

// A concentrated refinement: where the CAD picks points, only "&Point" is offered until a point
// is picked; it then reads "&Vertex" and makes the refinement at that point. Where it does not,
// faces and edges stay offered and the refinement is made concentrated on the face picked.
TEST_F(MeshSheetTest, AConcentratedRefinementIsMadeAtThePickedPointOrOnThePickedFace) {
  struct Row {
    const char* name;
    bool supportsPoint;
    std::vector<int> clicks;  // after "Concentrated"
    bool facesOfferedFirst;
    int kind;
  };
  const Row rows[] = {
      {"a picked point", true, {IDC_REFINE_POINT, IDC_REFINE_POINT}, false, 3},
      {"a face", false, {IDC_REFINE_FACE}, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cad_.supportsPoint = row.supportsPoint;
    cad_.constraintKinds.clear();
    cad_.constraintPoints.clear();
    cad_.picks = {&body_};
    bool facesOffered = !row.facesOfferedFirst;
    std::string pointCaption;
    run({[&](CWnd& w) {
      Show(w, 2);
      ASSERT_EQ(mfc::userClick(Page(w).m_hWnd, IDC_REFINE_CONCENTRATED), "");
      facesOffered = Page(w).GetDlgItem(IDC_REFINE_FACE)->IsWindowEnabled();
      for (int id : row.clicks) {
        ClickOnPage(w, id);
        if (id == IDC_REFINE_POINT && pointCaption.empty()) {
          CString text;
          Page(w).GetDlgItem(IDC_REFINE_POINT)->GetWindowText(text);
          pointCaption = static_cast<const char*>(text);
        }
      }
      Press(w, IDCANCEL);
    }});
    UIMeshAdd();
    EXPECT_EQ(facesOffered, row.facesOfferedFirst);
    if (row.supportsPoint) {
      EXPECT_EQ(pointCaption, "&Vertex") << "a point is picked";
    }
    ASSERT_EQ(cad_.constraintKinds, std::vector<int>{row.kind});
    ASSERT_EQ(cad_.constraintPoints.size(), 1u);
    EXPECT_EQ(cad_.constraintPoints[0].first, 1) << "concentrated";
    if (row.supportsPoint) {
      EXPECT_TRUE(cad_.constraintPoints[0].second.Equal(cad_.pickedPoint, 1e-12));
    }
  }
}

TEST_F(MeshSheetTest, ApplyNowThenAnUnchangedOkClosesWithoutASecondApplyAndAChangedOneAppliesTheChange) {
  cad_.picks = {&body_};
  run({[&](CWnd& w) {
    Press(w, ID_APPLY_NOW);
    EXPECT_EQ(Sheet(w).GetPageCount(), 2) << "Mesh and Elements only";
    Press(w, IDOK);
  }});
  UIMeshAdd();
  EXPECT_EQ(cad_.generated.size(), 1u);

  run({[&](CWnd& w) {
    Press(w, ID_APPLY_NOW);
    Type(w, IDC_MESH_NAME, "Renamed");
    Press(w, IDOK);
  }});
  UIMeshAdd();
  EXPECT_EQ(cad_.generated.size(), 2u) << "a name alone does not mesh again";
  EXPECT_EQ(std::string(model_->GetSubModel(1)->Name().Text()), "Renamed");
}

// The remesh rule of "Modify Mesh": a default size changed by 10 % or more meshes again, less does
// not; a name or material alone never does.
TEST_F(MeshSheetTest, ModifyMeshRegeneratesOnlyWhenTheRuleSaysSo) {
  struct Case {
    const char* name;
    const char* size;
    bool regenerated;
  };
  const Case cases[] = {
      {"unchanged", "10", false}, {"+5 %", "10.5", false}, {"+9.9 %", "10.99", false},
      {"+10 %", "11", true},      {"+20 %", "12", true},   {"-20 %", "8", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cad_.generated.clear();
    AnlSubModel* sub = ExistingMesh(10.0, 1.0, 100.0);
    run({[&](CWnd& w) {
      Type(w, IDC_MESH_SIZE, c.size);
      Type(w, IDC_MESH_NAME, "Renamed");
      Press(w, IDOK);
    }});
    UIMeshModify(sub, model_);
    EXPECT_EQ(cad_.generated.size(), c.regenerated ? 1u : 0u);
    if (!c.regenerated) {
      EXPECT_EQ(std::string(sub->Name().Text()), "Renamed");
      EXPECT_FALSE(sub->IsMarkedAsErased());
    } else {
      EXPECT_TRUE(sub->IsMarkedAsErased()) << "replaced by the new mesh's";
      EXPECT_DOUBLE_EQ(cad_.generated[0].defaultSize, std::stod(c.size));
    }
  }
}

TEST_F(MeshSheetTest, ResultsOnTheModelStopARegenerationWithTheEnginesMessage) {
  AnlSubModel* sub = ExistingMesh(10.0, 1.0, 100.0);
  model_->NewResultSet(CaeString("Static"));
  run({[&](CWnd& w) {
    Type(w, IDC_MESH_SIZE, "20");
    Press(w, IDOK);
    Press(w, IDCANCEL);
  }});
  UIMeshModify(sub, model_);
  EXPECT_TRUE(cad_.generated.empty());
  EXPECT_FALSE(sub->IsMarkedAsErased());
  ASSERT_FALSE(driver.boxes().empty());
  EXPECT_EQ(Boxes().back().rfind("Results are associated with this mesh.", 0), 0u) << Boxes().back();
}

// A mesh whose size lies outside its range widens the range to it and puts the slider at the end.
TEST_F(MeshSheetTest, AnExistingMeshsRangeWidensToItsSize) {
  AnlSubModel* sub = ExistingMesh(5.0, 1.0, 4.0);
  int position = -1;
  CString maximum, size;
  run({[&](CWnd& w) {
    position = static_cast<CSliderCtrl*>(Page(w).GetDlgItem(IDC_MESH_SIZE_SLIDER))->GetPos();
    Page(w).GetDlgItem(IDC_MESH_SIZE_MAX)->GetWindowText(maximum);
    Page(w).GetDlgItem(IDC_MESH_SIZE)->GetWindowText(size);
    Press(w, IDCANCEL);
  }});
  UIMeshModify(sub, model_);
  EXPECT_EQ(position, UISizeSlider::kPositions - 1);
  EXPECT_EQ(std::string(maximum), "5.00");
  EXPECT_EQ(std::string(size), "5");
}

// An existing mesh's size is shown and kept as it is, not as the nearest slider position rounds
// it (10 in 1 .. 100 would be 10.12): a remesh for another reason keeps it.
TEST_F(MeshSheetTest, AnExistingMeshsUntouchedSizeStaysExactlyItsOwn) {
  AnlSubModel* sub = ExistingMesh(10.0, 1.0, 100.0);
  CString size;
  run({[&](CWnd& w) {
    Page(w).GetDlgItem(IDC_MESH_SIZE)->GetWindowText(size);
    Show(w, 1);
    Check(w, IDC_ELEM_STRAIGHT);  // another edge shape: meshed again
    Press(w, IDOK);
  }});
  UIMeshModify(sub, model_);
  EXPECT_EQ(std::string(size), "10");
  ASSERT_EQ(cad_.generated.size(), 1u);
  EXPECT_EQ(cad_.generated[0].defaultSize, 10.0);
}

// An untouched refinement size goes back exactly (not as the slider rounds it) and marks no mesh
// for remeshing; a changed one marks every mesh of the model.
TEST_F(MeshSheetTest, MeshRefinementKeepsAnUntouchedSizeAndMarksMeshesOnlyWhenItChanged) {
  AnlSubModel* sub = ExistingMesh(10.0, 1.0, 100.0);
  AmgConstraint constraint(1, 2.0, AmgConstrSpread, CaeVector(), nullptr);
  CString shown;
  run({[&](CWnd& w) {
    Page(w).GetDlgItem(IDC_REFINE_SIZE)->GetWindowText(shown);
    Press(w, IDOK);
  }});
  EXPECT_EQ(UIMeshEditRefinement(&constraint, model_), IDOK);
  EXPECT_EQ(std::string(shown), "2");
  ASSERT_EQ(cad_.recreated.size(), 1u);
  EXPECT_EQ(cad_.recreated[0].second, 2.0);
  EXPECT_EQ(cad_.recreated[0].first, 5) << "the constraint's own colour";
  EXPECT_EQ(sub->Mesh()->GetRemeshRequired(), 0);

  run({[&](CWnd& w) {
    Type(w, IDC_REFINE_SIZE, "3");
    Press(w, IDOK);
  }});
  UIMeshEditRefinement(&constraint, model_);
  ASSERT_EQ(cad_.recreated.size(), 2u);
  EXPECT_EQ(cad_.recreated[1].second, 3.0);
  EXPECT_EQ(sub->Mesh()->GetRemeshRequired(), 1);
}

TEST_F(MeshSheetTest, TheShellThicknessSpinStepsByTwoHundredthsAndLeavesTextThatIsNoNumber) {
  struct Case {
    const char* start;
    int delta;
    const char* after;
  };
  const Case cases[] = {{"1", 1, "1.02"}, {"1", -1, "0.98"}, {"abc", 1, "abc"}, {"1x", -1, "1x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    CShellPropDlg dialog;
    CString after;
    driver.add([&](CWnd& w) {
      w.GetDlgItem(IDC_SHELL_THICKNESS)->SetWindowText(c.start);
      NMUPDOWN notice{};
      notice.hdr.idFrom = IDC_SHELL_SPIN;
      notice.hdr.code = static_cast<UINT>(UDN_DELTAPOS);
      notice.iDelta = c.delta;
      w.SendMessage(WM_NOTIFY, IDC_SHELL_SPIN, reinterpret_cast<LPARAM>(&notice));
      w.GetDlgItem(IDC_SHELL_THICKNESS)->GetWindowText(after);
      Press(w, IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(std::string(after), c.after);
    EXPECT_EQ(dialog.m_dThickness, 1.0) << "Cancel keeps the thickness";
  }
}

}  // namespace
