#include "mfc/action_lines.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <thread>
#include <utility>
#include <vector>

#include "kestrum/text.h"
#include "mfc/log.h"
#include "mfc/menu.h"
#include "mfc/ole.h"
#include "mfc/render.h"
#include "mfc/resources.h"
#include "mfc/user_actions.h"
#include "mfc/winapi.h"
#include "mfc/window_drawing.h"
#include "window_internal.h"

namespace mfc {
namespace {

struct Parsed {
  std::string verb;     // "set", "select" ...
  std::string first;    // the word after the verb
  std::string rest;     // everything after the first word
  std::string all;      // everything after the verb
  std::string restRaw;  // everything after the first word, quotes kept
  std::string allRaw;   // everything after the verb, quotes kept
};

std::string trim(std::string_view text) { return std::string(kestrum::Trim(text)); }

std::string unquote(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

Parsed parse(const std::string& line) {
  Parsed p;
  std::string body = trim(line).substr(1);
  size_t space = body.find_first_of(" \t");
  p.verb = body.substr(0, space);
  p.all = space == std::string::npos ? std::string() : trim(body.substr(space));
  size_t next = p.all.find_first_of(" \t");
  p.first = p.all.substr(0, next);
  p.restRaw = next == std::string::npos ? std::string() : trim(p.all.substr(next));
  p.rest = unquote(p.restRaw);
  p.allRaw = p.all;
  p.all = unquote(p.all);
  return p;
}

bool isActionLine(const std::string& text) {
  std::string t = trim(text);
  return !t.empty() && t[0] == '@';
}

const char* const kVerbs[] = {"set",      "select", "check", "click", "menu",    "file", "show",
                              "dblclick", "rclick", "key",   "edit",  "drag",    "spin", "mouse",
                              "window",   "png",    "wait",  "sys",   "savecopy"};

// The first word of `text` (a double-quoted one may hold blanks) and the rest, unquoted.
std::pair<std::string, std::optional<std::string>> firstAndRest(const std::string& text) {
  std::string first;
  size_t end = 0;
  if (!text.empty() && text[0] == '"') {
    size_t close = text.find('"', 1);
    first = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    end = close == std::string::npos ? text.size() : close + 1;
  } else {
    end = text.find_first_of(" \t");
    first = text.substr(0, end);
    if (end == std::string::npos) end = text.size();
  }
  std::string rest = trim(text.substr(end));
  if (rest.empty()) return {first, std::nullopt};
  return {first, unquote(rest)};
}

// Key names of "@key": Delete, Enter, Escape, or a virtual-key number.
bool keyCode(const std::string& name, UINT& key) {
  if (strcasecmp(name.c_str(), "Delete") == 0)
    key = VK_DELETE;
  else if (strcasecmp(name.c_str(), "Enter") == 0)
    key = VK_RETURN;
  else if (strcasecmp(name.c_str(), "Escape") == 0 || strcasecmp(name.c_str(), "Esc") == 0)
    key = VK_ESCAPE;
  else if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 4)
    key = static_cast<UINT>(std::stoi(name));
  else
    return false;
  return true;
}

bool knownVerb(const std::string& verb) {
  for (const char* v : kVerbs)
    if (verb == v) return true;
  return false;
}

bool isNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A message about a control the window lacks names it as the line wrote it: "the window has no
// control IDC_MODES_COUNT (1384)", not only its number.
std::string withWrittenName(const std::string& error, const std::string& written) {
  int id = 0;
  if (isNumber(written) || !resolveId(written, id)) return error;
  const std::string bare = noControlMessage(id);
  const bool named = error == bare || error.starts_with(bare + ";");
  if (!named) return error;
  return "the window has no control " + written + " (" + std::to_string(id) + ")" + error.substr(bare.size());
}

// ---- modeless windows, pictures, mouse input and waiting ----

constexpr int kLongestWait = 600000;  // ms

std::string titleOf(HWND window) {
  char text[512] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

// The newest visible top-level window with that title.
HWND windowTitled(const std::string& title) {
  HWND found = nullptr;
  for (HWND window : topLevelWindows())
    if (::IsWindowVisible(window) && titleOf(window) == title) found = window;
  return found;
}

// The first hosted control among a window's descendants that has a picture, written to `path`.
bool saveHostedPicture(HWND window, const std::string& path, std::string& error) {
  for (HWND child : window->children) {
    if (HostedControl* control = hostedControl(child)) {
      if (control->savePicture(path, error)) return true;
    } else if (saveHostedPicture(child, path, error)) {
      return true;
    }
  }
  return false;
}

// "@png [TITLE] FILE": the window's own picture, else that of a control it hosts, else the window
// drawn as it stands; without a title, the waiting window's.
std::string userPicture(HWND waiting, const std::string& arguments) {
  auto [title, file] = firstAndRest(arguments);
  if (title.empty()) return "@png needs a file, after a window title or alone for the waiting window";
  HWND window = waiting;
  if (!file || file->empty()) {
    file = title;
  } else {
    window = windowTitled(title);
    if (!window) return "there is no window \"" + title + "\"";
  }
  std::string error = "the window has no picture";
  const CWnd* object = CWnd::FromHandlePermanent(window);
  if (object && object->SavePicture(*file, error)) return std::string();
  if (saveHostedPicture(window, *file, error)) return std::string();
  // A window without a picture of its own is drawn as it stands: its controls and their pixels.
  if (mfc::saveWindowImage(window, *file, error)) return std::string();
  return "the picture was not saved: " + error;
}

// The button messages a person's mouse sends to the window itself: a drag with the left button
// (down, move, up), a double click, or a click of the right button (down and up).
std::string windowMouse(HWND window, const std::string& verb, int x, int y, bool shift) {
  constexpr WPARAM kLeftButton = 0x0001, kRightButton = 0x0002, kShift = 0x0004;
  if (x < 0 || y < 0 || x > 0x7fff || y > 0x7fff) return "@mouse needs x and y from 0 to 32767";
  const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  const WPARAM keys = shift ? kShift : 0;
  if (verb == "rclick") {
    ::SendMessage(window, WM_RBUTTONDOWN, kRightButton | keys, at);
    ::SendMessage(window, WM_RBUTTONUP, keys, at);
    return std::string();
  }
  UINT message = 0;
  if (verb == "down")
    message = WM_LBUTTONDOWN;
  else if (verb == "move")
    message = WM_MOUSEMOVE;
  else if (verb == "up")
    message = WM_LBUTTONUP;
  else if (verb == "dblclick")
    message = WM_LBUTTONDBLCLK;
  else
    return "@mouse needs down, move, up, dblclick or rclick, not '" + verb + "'";
  ::SendMessage(window, message, (verb == "up" ? 0 : kLeftButton) | keys, at);
  return std::string();
}

// "@mouse ID down|move|up|dblclick X Y [shift]" on a hosted control of the window; with ID 0 on
// the window itself, where "rclick" is a click of the right button too (a popup menu then waits).
std::string userMouse(HWND window, int id, const std::string& rest) {
  char action[16] = {}, shift[16] = {};
  int x = 0, y = 0;
  const int read = std::sscanf(rest.c_str(), "%15s %d %d %15s", action, &x, &y, shift);
  const std::string verb = action;
  if (read < 3 || (read == 4 && std::string(shift) != "shift"))
    return "@mouse needs down, move, up, dblclick or rclick, x and y in pixels, and maybe 'shift'";
  if (id == 0) return windowMouse(window, verb, x, y, read == 4);
  MouseAction kind;
  if (verb == "down")
    kind = MouseAction::Down;
  else if (verb == "move")
    kind = MouseAction::Move;
  else if (verb == "up")
    kind = MouseAction::Up;
  else if (verb == "dblclick")
    kind = MouseAction::DoubleClick;
  else
    return "@mouse needs down, move, up or dblclick on a hosted control, not '" + verb + "'";
  HWND control = detail::findDescendant(window, id, false);
  HostedControl* hosted = control ? hostedControl(control) : nullptr;
  if (!control) return noControlMessage(id);
  if (!hosted) return "control " + detail::controlLabel(control) + " is not a hosted control";
  if (!hosted->mouse(kind, x, y, read == 4))
    return "control " + detail::controlLabel(control) + " takes no mouse input";
  return std::string();
}

// One short step of waiting, then posted messages and due timers are handled. With the test
// clock the clock moves instead, with a brief real pause for work that runs outside (a child
// process).
void waitStep(std::uint64_t ms, bool forOutsideWork) {
  if (usingTestClock()) {
    advanceClock(ms);
    if (forOutsideWork) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } else {
    waitForMessage(static_cast<int>(ms));
  }
  pumpMessages();
}

constexpr std::uint64_t kWaitStepMs = 20;

// "@wait SECONDS": lets the toolkit run (timers, posted messages) for that long (to the millisecond) by its clock,
// however long handling them takes, asking `pending` at every step as the host's WAIT does: the host then says what
// its runs are doing. Bare "@wait": until `pending` reports no work left, at most the longest wait.
// Either ends early once `stop` says so.
std::string userWait(const std::string& text, const std::function<int()>& pending, const std::function<bool()>& stop) {
  const auto stopped = [&] { return stop && stop(); };
  if (text.empty()) {
    if (!pending) return "@wait without seconds needs a host that reports its pending work";
    pumpMessages();
    const std::uint64_t start = clockNow();
    while (!stopped() && pending() != 0) {
      if (clockNow() - start >= static_cast<std::uint64_t>(kLongestWait))
        return "@wait gave up after " + std::to_string(kLongestWait / 1000) + " s: work is still pending";
      waitStep(kWaitStepMs, true);
    }
    return std::string();
  }
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end || !(seconds >= 0) || seconds * 1000 > kLongestWait)
    return "@wait needs seconds 0 to " + std::to_string(kLongestWait / 1000) + " or nothing";
  const auto ms = static_cast<std::uint64_t>(std::lround(seconds * 1000));
  const std::uint64_t start = clockNow();
  for (std::uint64_t waited = 0; waited < ms && !stopped(); waited = clockNow() - start) {
    waitStep(std::min(ms - waited, kWaitStepMs), false);
    if (pending) pending();
  }
  pumpMessages();
  return std::string();
}

// "@click ID" of a control `window` lacks. Meant for the fallback window (the Explorer), which has
// no OK or Cancel of its own: such a click was written for a dialog that never opened.
bool clicksAbsentControl(HWND window, const ActionLine& line) {
  const Parsed p = parse(line.text);
  int id = 0;
  return p.verb == "click" && resolveId(p.first, id) && !findControl(window, id);
}

// A box that may refuse what was typed or chosen: only OK to press, and no sign of a mere notice
// or a question.
bool isRefusalBox(UINT type) {
  const UINT icon = type & MB_ICONMASK;
  return (type & MB_TYPEMASK) == MB_OK && icon != MB_ICONINFORMATION && icon != MB_ICONQUESTION;
}

}  // namespace

ActionLineDriver::ActionLineDriver(std::function<std::optional<ActionLine>()> next,
                                   std::function<void(const std::string&)> print)
    : next_(std::move(next)), print_(std::move(print)) {}

void ActionLineDriver::report(const ActionLine& line, const std::string& what) {
  std::string text = "line " + std::to_string(line.number) + ": " + what;
  if (print_)
    print_(text + "\n");
  else
    log(text);  // printed once: hosts often echo the log as well
  if (failedLine_) failedLine_(line);
}

void ActionLineDriver::saveCopy(const ActionLine& line) {
  const std::string path = parse(line.text).all;
  if (!copier_) {
    report(line, "@savecopy needs a host that writes its drawing; ignored");
    return;
  }
  if (path.empty()) {
    report(line, "@savecopy needs a file; ignored");
    return;
  }
  if (const std::string error = copier_(path); !error.empty()) report(line, error + "; ignored");
}

bool ActionLineDriver::handleLineWithoutWindow(const ActionLine& line) {
  if (!isActionLine(line.text)) return false;
  if (parse(line.text).verb == "savecopy") {
    saveCopy(line);
    return true;
  }
  if (chosen_ && !detail::isLive(chosen_)) chosen_ = nullptr;
  HWND panel = chosen_ ? chosen_ : waitingModelessWindow();
  const bool fallback = !panel;
  if (fallback && fallback_) panel = fallback_();
  if (!panel || (fallback && clicksAbsentControl(panel, line))) {
    report(line, "no window is waiting; ignored");
    return true;
  }
  actOnWindow(panel, line);
  pumpMessages();
  return true;
}

std::optional<ActionLine> ActionLineDriver::takePutBack() {
  // A held "@" line was read before any put-back line, so it comes first.
  std::optional<ActionLine>& first = held_ ? held_ : putBack_;
  return std::exchange(first, std::nullopt);
}

std::optional<ActionLine> ActionLineDriver::nextActionLine(const std::string& waitingText) {
  if (putBack_) return std::nullopt;  // the host has a line of its own to handle first
  if (held_) {
    std::optional<ActionLine> line = std::move(held_);
    held_.reset();
    return line;
  }
  if (interactive_ && print_) print_(waitingText);
  std::optional<ActionLine> line = next_ ? next_() : std::nullopt;
  if (!line) return std::nullopt;
  if (!isActionLine(line->text)) {
    putBack_ = line;
    return std::nullopt;
  }
  return line;
}

bool ActionLineDriver::actOnWindow(HWND hwnd, const ActionLine& line) {
  Parsed p = parse(line.text);
  if (!knownVerb(p.verb)) {
    report(line, "unknown action '@" + p.verb + "'");
    return false;
  }
  if (p.verb == "show") {
    showWindowOrControl(hwnd, line, p.first);
    return false;
  }
  if (p.verb == "savecopy") {
    saveCopy(line);
    return false;  // the window was not touched
  }
  if (p.verb == "file") {
    report(line, "no file dialog is waiting; ignored");
    return false;
  }
  std::string error;
  if (p.verb == "window") {
    HWND chosen = windowTitled(p.all);
    if (!chosen) {
      report(line, "there is no window \"" + p.all + "\"; ignored");
      return false;
    }
    chosen_ = chosen;
    return true;
  }
  if (p.verb == "png") {
    error = userPicture(hwnd, p.allRaw);
  } else if (p.verb == "wait") {
    error = userWait(p.all, pendingWork_, waitStop_);
  } else if (p.verb == "sys") {
    // "@sys minimize|maximize|dblclick|close": the window's system menu or a double click on its title.
    if (p.all == "minimize") {
      ::SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (p.all == "maximize") {
      ::SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (p.all == "dblclick") {
      ::SendMessage(hwnd, WM_NCLBUTTONDBLCLK, 0, 0);
    } else if (p.all == "close") {
      ::SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      report(line, "@sys needs minimize, maximize, dblclick or close");
      return false;
    }
  } else if (p.verb == "menu") {
    error = userMenu(hwnd, p.all);
  } else {
    int id = 0;
    if (p.first.empty()) {
      report(line, "@" + p.verb + " needs a control id");
      return false;
    }
    if (!resolveId(p.first, id)) {
      report(line, "unknown control id '" + p.first + "'");
      return false;
    }
    if (p.verb == "set") {
      error = userSetText(hwnd, id, p.rest);
    } else if (p.verb == "select") {
      error = userSelect(hwnd, id, p.rest);
    } else if (p.verb == "click") {
      error = userClick(hwnd, id);
    } else if (p.verb == "dblclick") {
      error = userDoubleClickTreeItem(hwnd, id, p.rest);
    } else if (p.verb == "rclick") {
      error = userRightClickTreeItem(hwnd, id, p.rest);
    } else if (p.verb == "key") {
      UINT key = 0;
      if (!keyCode(p.rest, key)) {
        report(line, "@key needs Delete, Enter, Escape or a key number");
        return false;
      }
      error = userKey(hwnd, id, key);
    } else if (p.verb == "mouse") {
      error = userMouse(hwnd, id, p.rest);
    } else if (p.verb == "spin") {
      if (p.rest != "up" && p.rest != "down") {
        report(line, "@spin needs 'up' or 'down'");
        return false;
      }
      error = userSpin(hwnd, id, p.rest == "up");
    } else if (p.verb == "edit") {
      auto [item, text] = firstAndRest(p.restRaw);
      error = userEditTreeLabel(hwnd, id, item, text);
    } else if (p.verb == "drag") {
      auto [item, target] = firstAndRest(p.restRaw);
      if (!target) {
        report(line, "@drag needs an item and a target");
        return false;
      }
      error = userDragTreeItem(hwnd, id, item, *target);
    } else {  // check
      size_t lastSpace = p.rest.find_last_of(" \t");
      std::string onOff = lastSpace == std::string::npos ? p.rest : p.rest.substr(lastSpace + 1);
      std::string entry = lastSpace == std::string::npos ? std::string() : unquote(trim(p.rest.substr(0, lastSpace)));
      if (onOff != "on" && onOff != "off") {
        report(line, "@check needs 'on' or 'off'");
        return false;
      }
      error = entry.empty() ? userCheck(hwnd, id, onOff == "on") : userCheckEntry(hwnd, id, entry, onOff == "on");
    }
  }
  if (!error.empty()) {
    report(line, withWrittenName(error, p.first) + "; ignored");
    return false;
  }
  return true;
}

void ActionLineDriver::showWindowOrControl(HWND hwnd, const ActionLine& line, const std::string& control) {
  if (control.empty()) {
    if (print_) print_(renderWindow(hwnd));
    return;
  }
  int id = 0;
  if (!resolveId(control, id)) {
    report(line, "unknown control id '" + control + "'");
    return;
  }
  // A control on a page not shown is found too: it is shown with its state.
  HWND found = findControl(hwnd, id);
  if (!found) found = detail::findDescendant(hwnd, id, false);
  if (!found) {
    report(line, withWrittenName(noControlMessage(id), control));
    return;
  }
  if (print_) print_(renderControl(found));
}

bool ActionLineDriver::onModalIdle(CWnd& window) {
  HWND hwnd = window.m_hWnd;
  while (detail::isLive(hwnd)) {
    std::optional<ActionLine> line = nextActionLine(renderWindow(hwnd));
    if (!line) return false;
    const std::size_t refusalsBefore = refusalsSeen_;
    // A box shown while the line acts answers it; one shown while timers run ("@wait") tells of
    // work that ended meanwhile, which is no refusal.
    std::optional<ActedLine> outer = acting_;
    if (parse(line->text).verb == "wait")
      acting_.reset();
    else
      acting_ = ActedLine{hwnd, *line};
    const bool acted = actOnWindow(hwnd, *line);
    acting_ = std::move(outer);
    // The very line that was refused went through this time: what it refused was put right.
    if (refusalsSeen_ == refusalsBefore) {
      auto refused = standingRefusals_.find(hwnd);
      if (refused != standingRefusals_.end() && refused->second.line.text == line->text)
        standingRefusals_.erase(refused);
    }
    if (acted) return true;
  }
  return true;
}

void ActionLineDriver::onModalEnd(HWND window, int result) {
  auto refused = standingRefusals_.find(window);
  if (refused == standingRefusals_.end()) return;
  const Refusal refusal = std::move(refused->second);
  standingRefusals_.erase(refused);
  if (result != IDCANCEL) return;
  report(refusal.line, "the window was left with what it refused here: " + refusal.box);
}

void ActionLineDriver::noteRefusal(const MessageBoxRequest& box) {
  if (!isRefusalBox(box.type) || !acting_) return;
  const std::vector<HWND> modal = modalWindows();
  if (modal.empty() || modal.back() != acting_->window) return;
  ++refusalsSeen_;
  const std::string said(kestrum::Trim(box.text));
  standingRefusals_[acting_->window] = {acting_->line, said.empty() ? box.caption : said};
}

bool ActionLineDriver::onBusyWindow(CWnd& window) {
  if (putBack_) return false;  // the host's own line comes next
  if (!held_) held_ = next_ ? next_() : std::nullopt;
  if (!held_) return false;
  if (!isActionLine(held_->text)) {
    putBack_ = std::move(held_);
    held_.reset();
    return false;
  }
  const Parsed p = parse(held_->text);
  int id = 0;
  const bool waits = p.verb == "wait" && !p.all.empty();
  const CWnd* control = p.verb == "click" && resolveId(p.first, id) ? window.GetDlgItem(id) : nullptr;
  // A look at one of its controls (what a progress dialog says now) is meant for it too.
  const bool shows = p.verb == "show" && !p.first.empty() && resolveId(p.first, id) && window.GetDlgItem(id);
  if (!waits && !shows && !(control && control->IsWindowEnabled())) return false;
  const ActionLine line = std::move(*held_);
  held_.reset();
  return actOnWindow(window.m_hWnd, line) || shows;
}

int ActionLineDriver::onMessageBox(const MessageBoxRequest& box) {
  noteRefusal(box);
  while (true) {
    const bool outer = std::exchange(answeringBox_, true);
    std::optional<ActionLine> line = nextActionLine(renderMessageBox(box));
    answeringBox_ = outer;
    if (!line) return 0;
    Parsed p = parse(line->text);
    if (p.verb == "show") {
      if (!p.first.empty())
        report(*line, "a message box is waiting, which has no controls to show: @show alone prints it");
      else if (print_)
        print_(renderMessageBox(box));
      continue;
    }
    if (p.verb != "click") {
      report(*line, "a message box is waiting: answer it with @click; ignored");
      continue;
    }
    int id = 0;
    if (!resolveId(p.first, id) || id < IDOK || id > IDNO) {
      report(*line, "'" + p.first + "' is not a message-box button; ignored");
      continue;
    }
    return id;
  }
}

std::optional<std::string> ActionLineDriver::onFileDialog(const FileDialogRequest& dialog) {
  while (true) {
    std::optional<ActionLine> line = nextActionLine(renderFileDialog(dialog));
    if (!line) return std::nullopt;
    Parsed p = parse(line->text);
    if (p.verb == "show") {
      if (!p.first.empty())
        report(*line, "a file dialog is waiting, which has no controls to show: @show alone prints it");
      else if (print_)
        print_(renderFileDialog(dialog));
      continue;
    }
    if (p.verb != "file" || p.all.empty()) {
      report(*line, "a file dialog is waiting: answer it with @file PATH or @file cancel; ignored");
      continue;
    }
    if (p.all == "cancel") return std::nullopt;
    return p.all;
  }
}

UINT ActionLineDriver::onPopupMenu(const CMenu& menu, CWnd*) {
  while (true) {
    std::optional<ActionLine> line = nextActionLine(renderMenu(menu));
    if (!line) return 0;
    Parsed p = parse(line->text);
    if (p.verb == "show") {
      if (!p.first.empty())
        report(*line, "a popup menu is waiting, which has no controls to show: @show alone prints it");
      else if (print_)
        print_(renderMenu(menu));
      continue;
    }
    if (p.verb != "menu" || p.all.empty()) {
      report(*line, "a popup menu is waiting: pick an item with @menu TEXT; ignored");
      continue;
    }
    std::string wanted = menuTextPlain(p.all);
    std::function<UINT(const CMenu&)> find = [&](const CMenu& m) -> UINT {
      for (const CMenu::Item& item : m.items()) {
        if (item.popup) {
          if (UINT inner = find(*item.popup)) return inner;
        } else if (!(item.flags & MF_SEPARATOR) && strcasecmp(menuTextPlain(item.text).c_str(), wanted.c_str()) == 0) {
          return item.id;
        }
      }
      return 0;
    };
    UINT id = find(menu);
    if (!id) {
      report(*line, "the menu has no item '" + p.all + "'; ignored");
      continue;
    }
    return id;
  }
}

}  // namespace mfc
