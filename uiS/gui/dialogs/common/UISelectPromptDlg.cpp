/*
 * Records the last shown prompt in a file-level pointer so that CloseOpen can reach it;
 * PostNcDestroy clears that record and deletes the object, so both CloseOpen and OnOK end with the
 * prompt gone. OnOK finishes the CAD request before the window goes, and runs the resume command
 * only after, without touching the object again.
 */
#include "gui/dialogs/common/UISelectPromptDlg.h"

#include <algorithm>

#include "cadInterface/CadCommands.h"
#include "cadInterface/CadInterface.h"

namespace {

CSelectPromptDlg* openPrompt = nullptr;

}  // namespace

CSelectPromptDlg::CSelectPromptDlg(CWnd* parent) : CDialog(kTemplateId, parent), parent_(parent) {}

void CSelectPromptDlg::CloseOpen() {
  if (CSelectPromptDlg* prompt = openPrompt) prompt->DestroyWindow();  // deletes the object
}

BOOL CSelectPromptDlg::Show() {
  if (!CDialog::Create(kTemplateId, parent_)) return FALSE;
  openPrompt = this;
  RECT main{};
  CadInterface* cad = CadInterface::GetCurrent();
  if (HWND window = cad ? cad->GetMainWindow() : nullptr) ::GetWindowRect(window, &main);
  // With no CAD interface or main window, `main` stays zeroed and the prompt is placed at 0,0.
  SetWindowPos(nullptr, std::max(0, static_cast<int>(main.left)), std::max(0, static_cast<int>(main.top)), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  return TRUE;
}

void CSelectPromptDlg::OnOK() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad || !cad->ProcessPendingRequest(true)) return;
  if (HWND main = cad->GetMainWindow()) ::SetActiveWindow(main);
  ShowWindow(SW_HIDE);
  DestroyWindow();  // deletes the object: nothing below may touch it
  cmdRun(kCmdResume);
}

void CSelectPromptDlg::PostNcDestroy() {
  // The record is cleared only when it points at this prompt, so destroying an older prompt does
  // not forget a newer one.
  if (openPrompt == this) openPrompt = nullptr;
  delete this;
}
