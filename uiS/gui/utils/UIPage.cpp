/*
 * Answers the property sheet's Help notification with the page's topic: OnNotify asks HelpContext
 * only for PSN_HELP, shows that topic through ShowHelpOn, and passes every other notification, or
 * a zero topic, to CPropertyPage.
 */
#include "gui/utils/UIPage.h"

#include "cadInterface/CadResources.h"

bool CUIPage::IsHelpRequest(LPARAM lParam) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  return header && static_cast<int>(header->code) == PSN_HELP;
}

bool CUIPage::ShowHelpOn(LPARAM lParam, LRESULT* result, DWORD helpContext) {
  if (!IsHelpRequest(lParam)) return false;
  UIShowHelp(helpContext, HELP_CONTEXT);
  if (result) *result = 1;
  return true;
}

BOOL CUIPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const DWORD topic = IsHelpRequest(lParam) ? HelpContext() : 0;
  // A zero topic falls through, so the property page handles Help itself.
  if (topic != 0 && ShowHelpOn(lParam, result, topic)) return TRUE;
  return CPropertyPage::OnNotify(wParam, lParam, result);
}
