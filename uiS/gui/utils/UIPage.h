// The base of the property and wizard pages that answer the sheet's Help button with their own
// help topic. A page that only shows its topic needs no notification handler of its own; a page
// whose topic changes with its state overrides HelpContext; a page with more to handle calls this
// base for everything it does not answer itself.
#pragma once
#include "cadInterface/CadResources.h"
#include "mfc/afx.h"
#include "mfc/propsheet.h"

class CUIPage : public CPropertyPage {
 public:
  // `helpContext` 0 leaves the Help notification to the property page.
  CUIPage(UINT templateId, DWORD helpContext) : CPropertyPage(templateId), helpContext_(helpContext) {}

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The topic the sheet's Help shows for this page now; 0 for none.
  virtual DWORD HelpContext() const { return helpContext_; }
  // A sheet that uses the page for a purpose of its own gives it that purpose's topic.
  void SetHelpContext(DWORD helpContext) { helpContext_ = helpContext; }

  // Whether `lParam` is the sheet's Help notification.
  static bool IsHelpRequest(LPARAM lParam);
  // Shows `helpContext` when `lParam` is the sheet's Help notification; false for anything else.
  static bool ShowHelpOn(LPARAM lParam, LRESULT* result, DWORD helpContext);

 protected:
  // For pages that build from their own copy of the template (CWizBasePP): the property page
  // keeps no template id, so that a page whose copy failed is not built from the resource.
  explicit CUIPage(DWORD helpContext) : helpContext_(helpContext) {}

 private:
  DWORD helpContext_;
};
