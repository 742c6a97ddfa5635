/*
 * Builds the Explorer's test bench: a CAD that counts nested transactions, holds a single document
 * lock and logs each call in `calls`; a user that takes queued steps, button answers and menu
 * labels one per request; a dialog that holds the tree in one of two modes; and the fixture that
 * parses and registers the host's dialog template, installs the user and undoes both in TearDown.
 * Tests add objects to `control`, then open the host modeless (OpenHost) or run one modally
 * (RunModal), both loading the template from the module SetUp registered, and read the tree back
 * through TreeText and Item.
 */
#include "explorer_fixture.h"

#include <gtest/gtest.h>
#include <strings.h>

#include "amg/CaeMaterial.h"
#include "amg/CaeVector.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/CaeElem.h"
#include "mfc/render.h"
#include "mfc/resource_module.h"
#include "mfc/resources.h"
#include "mfc/user_actions.h"
#include "test_env.h"

namespace uistest {
namespace {

constexpr UINT kHostTemplate = 9408;
// Parsed in SetUp into the module that OpenHost and RunModal make current; the TREEVIEW id must
// equal kTreeId, which OnInitDialog subclasses, and button id 1 is IDOK, which ends a modal run
// with that result.
const char* const kHostSource = R"(
DIALOG 9408 "Explorer Test Host" SIZE 300 400
  TREEVIEW 1198 "" 5 5 290 370
  DEFPUSHBUTTON 1 "OK" 240 380 50 14
END
)";

}  // namespace

// ---- the CAD ----

void ExplorerCad::StartTransaction() {
  ++depth;
  calls.push_back("start");
}

void ExplorerCad::EndTransaction() {
  --depth;
  calls.push_back("end");
}

void ExplorerCad::AbortTransaction() {
  // The lock is dropped before unwinding, so an UnlockDocument after an abort finds nothing held
  // and returns false without logging.
  locked = false;
  --depth;
  calls.push_back("abort");
}

bool ExplorerCad::LockDocument() {
  // A second lock while one is held fails and is neither counted nor logged, so lockCalls counts
  // only locks actually taken.
  if (locked) return false;
  locked = true;
  ++lockCalls;
  calls.push_back("lock");
  return true;
}

bool ExplorerCad::UnlockDocument() {
  if (!locked) return false;
  locked = false;
  calls.push_back("unlock");
  return true;
}

MaterialLibrary* ExplorerCad::OpenMaterialLibrary(const CaeString&) {
  // Each call opens a fresh library from the shipped file, whatever path is asked, and counts it;
  // the caller hands it back through DeleteObject.
  ++libraryOpens;
  return new MaterialLibrary(CaeString(MaterialLibrary::ShippedFile().string().c_str()));
}

// Any object passed here must be a MaterialLibrary from OpenMaterialLibrary, since it is deleted
// through that type.
void ExplorerCad::DeleteObject(void* object) { delete static_cast<MaterialLibrary*>(object); }

// ---- the user ----

bool ExplorerUser::onModalIdle(CWnd& window) {
  if (steps.empty()) return false;
  // One step runs per idle call, in queue order, and it is taken off the queue before it runs, so
  // a step that opens another modal window or queues more steps never meets itself again.
  Step step = std::move(steps.front());
  steps.pop_front();
  step(window);
  return true;
}

int ExplorerUser::onMessageBox(const mfc::MessageBoxRequest& box) {
  // Every box is recorded, answered or not; with no queued answer it is closed with IDOK.
  boxes_.push_back(box);
  if (answers.empty()) return IDOK;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

UINT ExplorerUser::onPopupMenu(const CMenu& menu, CWnd*) {
  shownMenus.push_back(mfc::renderMenu(menu));
  if (popups.empty()) return 0;
  const std::string wanted = popups.front();
  popups.pop_front();
  // Depth-first over submenus, comparing each command's plain text with the queued label; the
  // first match in menu order wins, and 0 comes back when the pruned menu lacks the label, so the
  // label is used up without choosing anything.
  std::function<UINT(const CMenu&)> find = [&](const CMenu& m) -> UINT {
    for (const CMenu::Item& item : m.items()) {
      if (item.popup) {
        if (UINT inner = find(*item.popup)) return inner;
      } else if (mfc::menuTextPlain(item.text) == wanted) {
        return item.id;
      }
    }
    return 0;
  };
  return find(menu);
}

// ---- the host ----

ExplorerHost::ExplorerHost(HostMode mode) : CDialog(kHostTemplate), mode_(mode) {}

BOOL ExplorerHost::OnInitDialog() {
  CDialog::OnInitDialog();
  // ResultSets copies a solve page: drag, context menu, and no optimisation models or design
  // variables; Normal copies the Explorer dialog's double-click and context menu.
  if (mode_ == HostMode::ResultSets) {
    tree.SetResultSetMode(1).EnableDrag(1).EnableContextMenu(1);
    tree.ShowOptModels = 0;
    tree.ShowDesignVariables = 0;
  } else {
    tree.EnableDoubleClick(1).EnableContextMenu(1);
  }
  tree.SubclassDlgItem(kTreeId, this);
  // The default result set is added only after the control is attached to the template's tree
  // window.
  if (mode_ == HostMode::ResultSets) tree.AddDefaultResultSet();
  return TRUE;
}

// ---- the fixture ----

void ExplorerTest::SetUp() {
  FrameTest::SetUp();
  auto module = std::make_shared<mfc::ResourceModule>();
  // The template text becomes a module whose handle is kept in templates_ for the resource-handle
  // swaps and for FreeLibrary in TearDown.
  module->parse(kHostSource, "explorer host");
  templates_ = mfc::registerModule(module, "explorer host");
  frameDriver_ = mfc::installUserDriver(&driver);
  // The tree fills from the current control, so this one must be current before any host is
  // opened.
  control.SetCurrent();
}

void ExplorerTest::TearDown() {
  // The window goes first, then the result cases it still lists are taken into unique_ptrs and
  // dropped here, so they are freed before the host itself.
  if (host && ::IsWindow(host->m_hWnd)) host->DestroyWindow();
  if (host) TakeResultCases(*host);
  host.reset();
  // A test may leave a pick pending, which would make later docked requests be dropped.
  cmdClearPickPending();
  mfc::installUserDriver(frameDriver_);
  if (templates_) FreeLibrary(templates_);
  FrameTest::TearDown();
}

std::unique_ptr<ExplorerHost> ExplorerTest::MakeHost(HostMode mode) { return std::make_unique<ExplorerHost>(mode); }

void ExplorerTest::OpenHost(HostMode mode) {
  host = MakeHost(mode);
  // The resource handle points at the registered module only while Create loads the template, then
  // goes back so other resources load as before.
  HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(templates_);
  ASSERT_TRUE(host->Create(kHostTemplate));
  AfxSetResourceHandle(previous);
  host->ShowWindow(SW_SHOW);
}

// Each raw pointer in tree.ResultCases passes to a unique_ptr, in list order; clearing the list
// keeps them from being owned twice, and discarding the result frees them.
std::vector<std::unique_ptr<AnlResltCase>> ExplorerTest::TakeResultCases(ExplorerHost& from) {
  std::vector<std::unique_ptr<AnlResltCase>> cases;
  for (AnlResltCase* resultCase : from.tree.ResultCases) cases.emplace_back(resultCase);
  from.tree.ResultCases.clear();
  return cases;
}

INT_PTR ExplorerTest::RunModal(ExplorerHost& modal) {
  HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(templates_);
  const INT_PTR result = modal.DoModal();
  AfxSetResourceHandle(previous);
  return result;
}

// Pre-order walk over each sibling and its children, expanded or not; a child of the root sits at
// depth 1 and gives two blanks, its label, a blank and its kind number, e.g. "  Loads* 3".
void ExplorerTest::Dump(HTREEITEM item, int depth, std::string& out) {
  for (; item; item = tree().GetNextSiblingItem(item)) {
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + static_cast<const char*>(tree().GetItemText(item)) + " " +
           std::to_string(tree().GetItemKind(item)) + "\n";
    Dump(tree().GetChildItem(item), depth + 1, out);
  }
}

std::string ExplorerTest::TreeText() {
  std::string out;
  Dump(tree().GetRootItem(), 0, out);
  return out;
}

HTREEITEM ExplorerTest::Item(const std::string& path) {
  // Selecting through the person's act finds the item the way "@" lines do; the selection is
  // put back afterwards.
  HTREEITEM before = tree().GetSelectedItem();
  // After ShowTree the other window is acted on; otherwise the host.
  HWND window = shownWindow_ ? shownWindow_->m_hWnd : host->m_hWnd;
  // A non-empty reply is the reason the path could not be selected, so no item is found.
  if (!mfc::userSelect(window, kTreeId, path).empty()) return nullptr;
  HTREEITEM found = tree().GetSelectedItem();
  tree().SelectItem(before);
  return found;
}

AttBaseLbc* ExplorerTest::AddCondition(AttLbcCase* set, const char* name) {
  auto* condition = Keep(new AttBaseLbc(descriptors.Find(ToAttType(AttCode::VertexForce)), 1));
  condition->SetName(name);
  set->AddLbc(condition);
  return condition;
}

// Each mesh gets a new sub-model of its own; the material is made with only a name, and tests pick
// names in or out of the library to get the other mesh item kinds.
AmgMesh* ExplorerTest::AddMesh(AnlModel* model, const char* subModelName, const char* material) {
  AnlSubModel* subModel = model->NewSubModel();
  subModel->SetName(subModelName);
  auto* mat = new CaeMaterial();  // the sub-model owns it
  mat->Name(material);
  subModel->AssignMaterial(mat);
  AmgMesh* mesh = model->NewMesh(nullptr);
  subModel->SetMesh(mesh);
  return mesh;
}

// Node ids 1 to 4 and element id 1; e.g. leg 2 gives a volume of 4 / 6, about 0.667.
void ExplorerTest::AddTetrahedron(AmgMesh& mesh, double leg) {
  CaeList<CaeNode> nodes;
  CaeNode* corners[] = {new CaeNode(CaeVector(0, 0, 0), 1), new CaeNode(CaeVector(leg, 0, 0), 2),
                        new CaeNode(CaeVector(0, leg, 0), 3), new CaeNode(CaeVector(0, 0, 1), 4)};
  for (CaeNode* node : corners) nodes.Append(node);
  CaeList<CaeElem> elements;
  elements.Append(CaeElem::Create(corners, 4, CaeElemSolid, CaeShapeTri, CaeElemLinear, 1));
  mesh.AddNodes(nodes);
  mesh.AddElements(elements);
}

AmgConstraint* ExplorerTest::Refinement() {
  return Keep(new AmgConstraint(0, 1.0, AmgConstrPoint, CaeVector(0, 0, 0), nullptr));
}

AnlJob* ExplorerTest::Job(AnlModel* model, const char* name, AnlStatus status) {
  AnlJob* job = model->NewJob();
  job->SetName(name);
  job->SetStatus(status);
  return job;
}

ExplorerUser::Step ClickStep(int id) {
  // A failing step fails the test, naming the id (for ChooseStep the text), but does not stop the
  // steps after it.
  return [id](CWnd& w) { EXPECT_EQ(mfc::userClick(w.m_hWnd, id), "") << id; };
}
ExplorerUser::Step SetStep(int id, std::string text) {
  return [id, text](CWnd& w) { EXPECT_EQ(mfc::userSetText(w.m_hWnd, id, text), "") << id; };
}
ExplorerUser::Step ChooseStep(int id, std::string text) {
  return [id, text](CWnd& w) { EXPECT_EQ(mfc::userSelect(w.m_hWnd, id, text), "") << text; };
}

}  // namespace uistest
