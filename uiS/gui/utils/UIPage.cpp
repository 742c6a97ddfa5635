#include "gui/utils/UIPage.h"

#include "cadInterface/CadResources.h"

bool CUIPage::ShowHelpOn(LPARAM lParam, LRESULT* result, DWORD helpContext) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || static_cast<int>(header->code) != PSN_HELP) return false;
  UIShowHelp(helpContext, HELP_CONTEXT);
  if (result) *result = 1;
  return true;
}

BOOL CUIPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (helpContext_ != 0 && ShowHelpOn(lParam, result, helpContext_)) return TRUE;
  return CPropertyPage::OnNotify(wParam, lParam, result);
}
