/*
 * Handlers for menu and toolbar commands. Each checks what its command needs in the current CAD
 * state, refuses with a localised message when something is missing, and otherwise passes on to
 * the dialog or wizard routine behind the command. Every handler answers 0, except the
 * optimisation ones, which pass on the answer of the routine they call. The mesh command checks,
 * in this order: a current model without result sets, a material library holding at least one
 * material, and valid geometry.
 */
#include "gui/commands/UICommandHandlers.h"

#include <memory>
#include <string>

#include "amg/CaeList.h"
#include "amg/CaeString.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "mfc/win32_files.h"
#include "res/ResourceIds.h"

namespace {

// Shows the refusal text task-modally and answers 0, so a handler can refuse and return in one
// statement.
int refuse(unsigned stringId) {
  CadRefuseCommand(stringId, MB_TASKMODAL);
  return 0;
}

// Why the library at the configured location cannot be used, in words that name its file; empty
// when it holds at least one material. The library goes back to the CAD that made it (its
// DeleteObject knows the real type).
std::string materialLibraryProblem(CadInterface& cad) {
  CaeString path;
  cad.MaterialLibraryLocation(path);
  // The unique_ptr gives the library back through CadReturnLibrary on every return path below,
  // including the early empty answer.
  const std::unique_ptr<MaterialLibrary, CadReturnLibrary> library(cad.OpenMaterialLibrary(path),
                                                                   CadReturnLibrary{&cad});
  CaeOwningList<CaeString> names;
  // A library that failed to open leaves names empty, so it counts as unusable, just as an empty
  // one does.
  if (library) library->ListNames(names);
  if (names.Count() > 0) return {};
  // The file named is the opened library's own file; without a library it is the configured path
  // converted by mfc::posixPath.
  const std::string file = library ? library->File().string() : mfc::posixPath(path.c_str());
  const std::string problem = library ? library->OpenProblem() : "no library can be opened here";
  CString reason;
  // Two templates exist: one takes the file and the reason, the other only the file. An opened
  // library with no problem text therefore uses IDS_MATLIB_HOLDS_NONE.
  if (!problem.empty())
    reason.Format(resLoadString(IDS_MATLIB_HOLDS_NONE_BECAUSE).c_str(), file.c_str(), problem.c_str());
  else
    reason.Format(resLoadString(IDS_MATLIB_HOLDS_NONE).c_str(), file.c_str());
  return static_cast<const char*>(reason);
}

}  // namespace

int UICmdMesh() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return 0;
  // Meshing is refused both without a model and when result sets already exist.
  if (!CadHasCurrentModel() || CadCountResultSets() != 0) return refuse(IDS_MODEL_WITHOUT_RESULTS_REQUIRED);
  if (const std::string problem = materialLibraryProblem(*cad); !problem.empty()) {
    // The general requirement comes first, then a blank line, then the specific reason built by
    // materialLibraryProblem.
    const std::string text = resLoadString(IDS_MATERIAL_LIBRARY_REQUIRED).Str() + "\n\n" + problem;
    CadRefuseCommandText(text.c_str(), MB_TASKMODAL);
    return 0;
  }
  // Geometry is checked after the library, so a library problem is reported even when the geometry
  // is also invalid.
  if (!cad->IsGeometryValid()) return refuse(IDS_INVALID_GEOMETRY);
  UIMeshAdd();
  return 0;
}

int UICmdTopics() {
  UIShowHelp(0, HELP_FINDER);
  return 0;
}

int UICmdUndo() {
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->UndoLastStep();
  return 0;
}

// The three tab commands differ only in the argument to UIAttNew: 0, 1 and 2, in the order of the
// load, restraint and thermal commands.
int UICmdLoadTab() {
  UIAttNew(0);
  return 0;
}

int UICmdRestTab() {
  UIAttNew(1);
  return 0;
}

int UICmdThermTab() {
  UIAttNew(2);
  return 0;
}

int UICmdLoadImport() { return refuse(IDS_NOT_YET_SUPPORTED); }

int UICmdResultsTab() {
  UIShowResultsSheet();
  return 0;
}

// Each pair differs only in its first argument: 0 for the plain command, 1 for the Topo variant.
int UICmdOptWizard() { return UIOptWizardCommand(0); }
int UICmdOptWizardTopo() { return UIOptWizardCommand(1); }
int UICmdOptModel() { return UIOptEditModel(0, nullptr, 0); }
int UICmdOptModelTopo() { return UIOptEditModel(1, nullptr, 0); }
int UICmdOptObjective() { return UIOptEditObjective(0); }
int UICmdOptObjectiveTopo() { return UIOptEditObjective(1); }
int UICmdOptVariable() { return UIOptDefineVariable(0, 0); }
int UICmdOptAnlResCase() { return UIOptNewResultSet(0); }
int UICmdOptConstraint() { return UIOptNewConstraint(0); }
int UICmdOptConstraintTopo() { return UIOptNewConstraint(1); }
int UICmdOptSubmit() { return UIOptSubmit(0); }
int UICmdOptSubmitTopo() { return UIOptSubmit(1); }
int UICmdOptUpdateModel() { return UIOptUpdateModel(); }
int UICmdOptHistoryGraph() { return UIOptHistoryGraphCommand(0); }
int UICmdOptSensitivityGraph() { return UIOptSensitivityGraphCommand(); }
int UICmdOptLocalTrendGraph() { return UIOptLocalTrendGraphCommand(); }
int UICmdOptResTab() { return UIOptShowResults(0, 1); }
int UICmdOptResTabTopo() { return UIOptShowResults(1, 1); }
