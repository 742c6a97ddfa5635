/*
 * Adds a WINDOWS command that lists the windowing toolkit's top-level windows, prints one window's
 * rendering and description, or saves its picture as a PNG file. A document-manager reactor
 * numbers each open drawing and tells the toolkit which one is current, so windows can be matched
 * to their drawing. Title lookup prefers the current drawing's window, then one with no drawing,
 * then the first match. Every answer is read from the command line and trimmed before use.
 */
#include "windows_command.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "arx/acdocman.h"
#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "kestrum/text.h"
#include "mfc/afx.h"
#include "mfc/render.h"
#include "mfc/winapi.h"

namespace cadhost {
namespace {

constexpr std::size_t kAnswerBuffer = 4096;

// An answer of only blanks becomes empty after trimming and returns RTNONE, like Enter. Any other
// non-RTNORM status from acedGetString is passed on and leaves `answer` unchanged.
int askWord(const char* prompt, std::string& answer) {
  char buffer[kAnswerBuffer];
  const int status = acedGetString(1, prompt, buffer, sizeof buffer);
  if (status != RTNORM) return status;
  answer = kestrum::Trim(buffer);
  return answer.empty() ? RTNONE : RTNORM;
}

std::string titleOf(HWND window) {
  char text[512] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

// Tells the toolkit which drawing is current, so that each top-level window knows its drawing.
// Documents are numbered once each: a closed drawing's number never comes back.
class DocumentTagger : public AcApDocManagerReactor {
 public:
  void documentBecameCurrent(AcApDocument* doc) override { mfc::setCurrentDocumentTag(tagOf(doc)); }
  void documentToBeDestroyed(AcApDocument* doc) override {
    tags_.erase(doc);
    // Until the next documentBecameCurrent, the current tag is 0, meaning no drawing.
    mfc::setCurrentDocumentTag(0);
  }
  // A document seen for the first time gets next_, which then grows. If documents 1 and 2 exist
  // and document 1 closes, the next new one gets 3. A new document at a reused address also gets a
  // fresh number, because the old entry was erased. Null gives 0.
  std::uintptr_t tagOf(const AcApDocument* doc) {
    if (!doc) return 0;
    auto [at, added] = tags_.try_emplace(doc, next_);
    if (added) ++next_;
    return at->second;
  }

 private:
  std::map<const AcApDocument*, std::uintptr_t> tags_;
  std::uintptr_t next_ = 1;
};

DocumentTagger& tagger() {
  static DocumentTagger instance;
  return instance;
}

// The top-level window with that title (exactly): the current drawing's, else one that belongs to
// no drawing, else the first.
HWND findWindow(const std::string& title) {
  // With no drawing open, current is 0. The `current &&` test then keeps untagged windows from
  // counting as the current drawing's.
  const std::uintptr_t current = tagger().tagOf(acDocManagerPtr()->curDocument());
  HWND ownerless = nullptr, first = nullptr;
  for (HWND window : mfc::topLevelWindows()) {
    if (titleOf(window) != title) continue;
    const std::uintptr_t tag = mfc::documentTagOf(window);
    if (current && tag == current) return window;
    if (!ownerless && tag == 0) ownerless = window;
    if (!first) first = window;
  }
  return ownerless ? ownerless : first;
}

int listWindows() {
  const std::vector<HWND> windows = mfc::topLevelWindows();
  acutPrintf("\nTop-level windows: %zu\n", windows.size());
  for (HWND window : windows)
    acutPrintf("  \"%s\" %s\n", titleOf(window).c_str(), ::IsWindowVisible(window) ? "shown" : "hidden");
  return RTNORM;
}

HWND askWindow() {
  std::string title;
  if (askWord("\nWindow title: ", title) != RTNORM) return nullptr;
  HWND window = findWindow(title);
  if (!window) acutPrintf("\nThere is no window \"%s\".\n", title.c_str());
  return window;
}

const CWnd* objectOf(HWND window) { return CWnd::FromHandlePermanent(window); }

int showWindow() {
  HWND window = askWindow();
  if (!window) return RTERROR;
  acutPrintf("\n%s\n", mfc::renderWindow(window).c_str());
  if (const CWnd* object = objectOf(window)) {
    const std::string picture = object->DescribePicture();
    if (!picture.empty()) acutPrintf("%s", picture.c_str());
  }
  return RTNORM;
}

int savePicture() {
  HWND window = askWindow();
  if (!window) return RTERROR;
  std::string path;
  if (askWord("\nPNG file: ", path) != RTNORM) {
    acutPrintf("\nNo file was named.\n");
    return RTERROR;
  }
  // A view direction is taken only from the command's own line, as PNGOUT's "x,y,z": the line
  // after it is the next command.
  std::string direction;
  double toward[3] = {0, 0, 0};
  // A direction is asked for only while a word from the command's own line is still queued.
  // Otherwise the prompt would swallow the next command.
  if (cadhost::queuedWordCount() > 0 && askWord("\nView direction <as shown>: ", direction) == RTNORM) {
    char end = 0;
    // The trailing %c catches extra text: "1,0,0" scans 3 items and passes, while "1,0,0x" scans 4
    // and is refused.
    const bool parsed = std::sscanf(direction.c_str(), "%lf,%lf,%lf%c", &toward[0], &toward[1], &toward[2], &end) == 3;
    const bool finite = std::isfinite(toward[0]) && std::isfinite(toward[1]) && std::isfinite(toward[2]);
    if (!parsed || !finite || (toward[0] == 0 && toward[1] == 0 && toward[2] == 0)) {
      acutPrintf("\nThe view direction must be three numbers x,y,z, not all zero (\"%s\").\n", direction.c_str());
      return RTERROR;
    }
  }
  const CWnd* object = objectOf(window);
  // Preset so that a handle with no permanent CWnd object reports this reason.
  std::string error = "the window has no picture";
  const bool saved =
      object && (direction.empty() ? object->SavePicture(path, error) : object->SavePictureFrom(path, toward, error));
  if (!saved) {
    acutPrintf("\nThe picture was not saved: %s\n", error.c_str());
    return RTERROR;
  }
  acutPrintf("\nPNG image written: %s\n", path.c_str());
  return RTNORM;
}

int windowsCommand() {
  std::string option;
  const int status = askWord("\nEnter an option [List/Show/Png] <List>: ", option);
  // Enter (RTNONE) is not returned here; it falls through to List, the prompt's default.
  if (status == RTCAN || status == RTERROR) return status;
  std::string chosen = option;
  // Options are matched case-insensitively, but the error message echoes what the user typed.
  std::transform(chosen.begin(), chosen.end(), chosen.begin(), [](unsigned char c) { return std::tolower(c); });
  if (status == RTNONE || chosen == "list" || chosen == "l") return listWindows();
  if (chosen == "show" || chosen == "s") return showWindow();
  if (chosen == "png" || chosen == "p") return savePicture();
  acutPrintf("\nWINDOWS takes List, Show or Png, not \"%s\".\n", option.c_str());
  return RTERROR;
}

}  // namespace

void registerWindowsCommand() {
  addHostCommand("WINDOWS", CommandContext::kApplication, windowsCommand);
  // The reactor is the function-static tagger, so it outlives every document. The current document
  // already exists without a documentBecameCurrent for this reactor, so its tag is set directly.
  acDocManagerPtr()->addReactor(&tagger());
  mfc::setCurrentDocumentTag(tagger().tagOf(acDocManagerPtr()->curDocument()));
}

}  // namespace cadhost
