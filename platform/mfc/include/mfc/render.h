// Any window as text, for scripts, tests and debugging. One line for the window, then one
// indented line per child in creation order, its id followed by its name when it has one (the
// name its dialog template gave it, or the toolkit's standard name):
//   dialog 103 "Drawing Length Unit"
//     combo 1000 IDC_DRAWING_UNIT "meter" [meter|centimeter|*millimeter]
//     button 1 IDOK "OK" default
//     button 2 IDCANCEL "Cancel" disabled
// Values: check state of check boxes and radios ("checked"), combo and list entries with the
// selected one starred, positions and ranges of sliders, spins and progress bars, rows of list
// controls, items of trees (indented by level, "*" selected, "+" collapsed with children), tabs.
// Flags: "disabled", "hidden", "default", "read-only". A hidden child dialog (an inactive
// property page) is one line without its controls. Message boxes, file dialogs and menus have
// their own forms.
#pragma once
#include <string>

#include "mfc/driver.h"

class CMenu;

namespace mfc {

std::string renderWindow(HWND window);
// One control as its window's text shows it (its line, and its items or children below).
std::string renderControl(HWND control);
std::string renderMessageBox(const MessageBoxRequest& box);
std::string renderFileDialog(const FileDialogRequest& dialog);
std::string renderMenu(const CMenu& menu);

}  // namespace mfc
