/*
 * Helpers for the results commands. One runs a command's dialog only when a result set is current
 * and otherwise refuses with directions. One opens a written file and ends the dialog. One derives
 * a default file name from the current result set or model.
 */
#include "gui/utils/UIResultsCommand.h"

#include <string>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/FerResult.h"
#include "mfc/afx.h"
#include "mfc/services.h"
#include "res/ResourceIds.h"

int UIRunResultsCommand(const std::function<void()>& showDialog) {
  ResourceSetter resources(1);
  if (!CadHasCurrentResultSet()) {
    // The refusal says what to do next, as the empty results window does.
    const std::string text =
        resLoadString(IDS_MODEL_WITH_RESULTS_REQUIRED).Str() + "\n" + resLoadString(IDS_RESULTS_HOW_TO_OPEN).Str();
    CadRefuseCommandText(text.c_str(), MB_OK);
    // 1 means the command was refused; 0 means the dialog ran.
    return 1;
  }
  showDialog();
  return 0;
}

void UIOpenWrittenFile(CDialog& dialog, const char* path) {
  // The ShellExecute result is not checked, and the dialog ends with IDOK either way.
  ShellExecute(nullptr, nullptr, path, nullptr, nullptr, SW_SHOWNORMAL);
  dialog.EndDialog(IDOK);
}

// Builds the name plus a dot plus the extension string; for example, a set named "Bracket" and
// "csv" give "Bracket.csv". With no control, set or model the name is empty, giving ".csv".
CString UIResultsDefaultFile(unsigned extensionId) {
  AnlControl* control = CadCurrentAnlControl();
  CString name;
  if (FerResultSet* set = control ? control->CurrentResultSet() : nullptr)
    name = set->Name().Text();
  else if (AnlModel* model = control ? control->CurrentAnlModel() : nullptr)
    name = model->Name().Text();
  return name + "." + resLoadString(extensionId).c_str();
}
