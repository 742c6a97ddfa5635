/*
 * Emulates Win32 and MFC user-facing services without a real interface. Message boxes and file
 * dialogs are passed to the registered user driver, and its answers are checked and logged; a
 * missing or invalid answer falls back to a cancelling reply. Application objects stack through
 * one static pointer. Help topics are read from text files and written to the log. Version and
 * processor queries return values that setSystemInfo can replace under a mutex, while memory
 * figures come from sysconf.
 */
#include "mfc/services.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "mfc/driver.h"
#include "mfc/gdi.h"
#include "mfc/log.h"
#include "mfc/resources.h"
#include "mfc/win32_files.h"
#include "text_format.h"

namespace {

std::string typeHex(UINT type) { return mfc::detail::format("0x%x", type); }

// Masks out the button group with MB_TYPEMASK and accepts only that group's buttons; unknown
// groups accept only IDOK. For example, IDCANCEL for MB_YESNO is rejected, so MessageBox discards
// it.
bool validAnswer(UINT type, int answer) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL: return answer == IDRETRY || answer == IDCANCEL;
    default: return answer == IDOK;
  }
}

// A function-local static is initialised before any CWinApp constructor can use it. Returning a
// reference lets the constructor and destructor swap the pointer.
CWinApp*& currentApp() {
  static CWinApp* app = nullptr;
  return app;
}

// Guards systemVersion and systemProcessor, which GetVersionExA, GetSystemInfo and setSystemInfo
// all reach under this lock.
std::mutex systemInfoMutex;
// Reported until setSystemInfo replaces it; the service-pack string stays empty.
OSVERSIONINFO systemVersion = [] {
  OSVERSIONINFO v;
  v.dwMajorVersion = 5;
  v.dwMinorVersion = 0;
  v.dwBuildNumber = 2195;
  v.dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::strcpy(v.szCSDVersion, "");
  return v;
}();
SYSTEM_INFO systemProcessor = [] {
  SYSTEM_INFO s;
  s.dwNumberOfProcessors = 1;
  s.dwProcessorType = 586;
  s.wProcessorLevel = 5;
  s.wProcessorRevision = 0x0201;
  return s;
}();

// Whether `name` fits the wildcard `pattern` ('*' any run, '?' one character), letters of either case.
bool fitsWildcard(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  // A star first matches nothing, then consumes one name character and keeps itself. With "*.txt"
  // and "a.txt", matching nothing fails at 'a'; the star takes 'a', and ".txt" then matches.
  if (*pattern == '*') return fitsWildcard(pattern + 1, name) || (*name != '\0' && fitsWildcard(pattern, name + 1));
  if (*name == '\0') return false;
  const bool same = *pattern == '?' || std::tolower(static_cast<unsigned char>(*pattern)) ==
                                           std::tolower(static_cast<unsigned char>(*name));
  return same && fitsWildcard(pattern + 1, name + 1);
}

// The file type (1-based, as the filter lists them in "text|patterns|" pairs) whose patterns
// fit the file name: `current` when it fits, else the first that does, else `current`. A person
// picks under "Save as type" the type of the name they type; a script's answer is the name alone.
DWORD typeOfName(const std::string& filter, DWORD current, const std::string& path) {
  // Only the last path component is matched, so directory names never affect the chosen type.
  const std::string name = std::filesystem::path(path).filename().string();
  std::vector<std::string> fields;
  // The `<=` bound keeps the field after the last bar. "Text|*.txt|All|*.*|" gives Text, *.txt,
  // All, *.* and an empty field, so type 1 reads field 1 and type 2 reads field 3.
  for (std::size_t at = 0; at <= filter.size();) {
    const std::size_t bar = std::min(filter.find('|', at), filter.size());
    fields.push_back(filter.substr(at, bar - at));
    at = bar + 1;
  }
  auto fits = [&](DWORD type) {
    // Type n's patterns are field 2n-1. The type == 0 test comes first, so the wrapped field for
    // type 0 is never used.
    const std::size_t field = 2 * static_cast<std::size_t>(type) - 1;
    if (type == 0 || field >= fields.size() || fields[field].empty()) return false;
    std::size_t at = 0;
    for (;;) {
      // Patterns are separated by semicolons, and each one is tried in turn until one fits.
      const std::size_t semicolon = std::min(fields[field].find(';', at), fields[field].size());
      if (fitsWildcard(fields[field].substr(at, semicolon - at).c_str(), name.c_str())) return true;
      if (semicolon == fields[field].size()) return false;
      at = semicolon + 1;
    }
  };
  if (fits(current)) return current;
  for (DWORD type = 1; 2 * type - 1 < fields.size(); ++type)
    if (fits(type)) return type;
  return current;
}

}  // namespace

// A zero answer means there was no driver or no choice. An answer outside the box's buttons is
// logged and treated as zero, and cancellingAnswer then supplies the reply. Every box is logged
// with its final answer.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  // A null text becomes empty and a null caption becomes "Error".
  mfc::MessageBoxRequest box{owner, text ? text : "", caption ? caption : "Error", type};
  int answer = 0;
  if (mfc::UserDriver* driver = mfc::userDriver()) answer = driver->onMessageBox(box);
  if (answer != 0 && !validAnswer(type, answer)) {
    mfc::log("message box: answer " + std::to_string(answer) + " is not one of its buttons");
    answer = 0;
  }
  if (answer == 0) answer = mfc::cancellingAnswer(type);
  mfc::log("message box [" + box.caption + "] " + box.text + " (type " + typeHex(type) + ") -> " +
           std::to_string(answer));
  return answer;
}

// The caption is the current application's name, and the owner is the main window's handle when
// there is one. The help id is ignored.
int AfxMessageBox(const char* text, UINT type, UINT) {
  CWnd* main = AfxGetMainWnd();
  return MessageBox(main ? main->m_hWnd : nullptr, text, AfxGetApp()->m_pszAppName.c_str(), type);
}

// Loads the string resource and passes the help id on unchanged.
int AfxMessageBox(UINT textId, UINT type, UINT helpId) {
  CString text;
  text.LoadString(textId);
  return AfxMessageBox(text, type, helpId);
}

// ---- application ----

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : "Kestrum Inside"), previous_(currentApp()) {
  // The new application becomes current, and previous_ keeps the one it displaced.
  currentApp() = this;
}

CWinApp::~CWinApp() {
  // Restores the previous application only while this one is still current, so out-of-order
  // destruction leaves a later application in place.
  if (currentApp() == this) currentApp() = previous_;
}

CWinApp* AfxGetApp() {
  if (CWinApp* app = currentApp()) return app;
  static CWinApp fallback;  // made only when no application exists, so it never displaces one
  return &fallback;
}

CWnd* AfxGetMainWnd() { return AfxGetApp()->m_pMainWnd; }

// The wait cursor is only counted.
void CWinApp::BeginWaitCursor() { ++waitDepth_; }

void CWinApp::EndWaitCursor() {
  // Clamped at zero, so an unmatched EndWaitCursor cannot drive the count negative.
  if (waitDepth_ > 0) --waitDepth_;
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIcon(nullptr, id); }

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  ::WinHelp(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, m_pszHelpFilePath.c_str(), command, data);
}

// ---- file dialogs ----

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                         const char* filter, CWnd*)
    : open_(openFileDialog),
      defaultExtension_(defaultExtension ? defaultExtension : ""),
      fileName_(fileName ? fileName : ""),
      filter_(filter ? filter : "") {
  // Only the flags reach m_ofn; the parent window argument is ignored.
  m_ofn.Flags = flags;
}

// Asks the driver up to three times. A refused name, either missing under OFN_FILEMUSTEXIST or
// with overwrite not confirmed, shows a message box and asks again. An accepted name is stored,
// and the filter index is set to match it.
INT_PTR CFileDialog::DoModal() {
  mfc::FileDialogRequest request{static_cast<bool>(open_),
                                 defaultExtension_,
                                 fileName_,
                                 filter_,
                                 m_ofn.Flags,
                                 static_cast<int>(m_ofn.nFilterIndex)};
  mfc::UserDriver* driver = mfc::userDriver();
  if (!driver) {
    mfc::log(std::string("no user driver: ") + (open_ ? "open" : "save") + " file dialog cancelled");
    return IDCANCEL;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::optional<std::string> chosen = driver->onFileDialog(request);
    // No value from the driver means the person cancelled.
    if (!chosen) return IDCANCEL;
    std::string path = *chosen;
    // The default extension is added only to names without one: "report" with "txt" becomes
    // "report.txt", while "report.csv" stays as it is.
    if (!defaultExtension_.empty() && std::filesystem::path(path).extension().empty()) path += "." + defaultExtension_;
    bool exists = std::filesystem::exists(path);
    if ((m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
      MessageBox(nullptr, (path + "\nFile not found.\nPlease verify the correct file name was given.").c_str(),
                 open_ ? "Open" : "Save As", MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    // Save dialogs only. Any reply other than IDYES refuses the name, including the cancelling
    // default when no driver answers.
    if (!open_ && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && exists &&
        MessageBox(nullptr, (path + " already exists.\nDo you want to replace it?").c_str(), "Save As",
                   MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      continue;
    path_ = path;
    if (!filter_.empty()) m_ofn.nFilterIndex = typeOfName(filter_, m_ofn.nFilterIndex, path);
    return IDOK;
  }
  mfc::log("file dialog cancelled after three refused names");
  return IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(path_); }

CString CFileDialog::GetFileName() const {
  std::string normal = path_;
  // Both slash kinds count as separators.
  size_t slash = normal.find_last_of("/\\");
  return CString(slash == std::string::npos ? normal : normal.substr(slash + 1));
}

CString CFileDialog::GetFileExt() const {
  std::string name = GetFileName().str();
  // Searching only the file name ignores dots in directories: "a.tar.gz" gives extension "gz" and
  // title "a.tar".
  size_t dot = name.rfind('.');
  return CString(dot == std::string::npos ? std::string() : name.substr(dot + 1));
}

CString CFileDialog::GetFileTitle() const {
  std::string name = GetFileName().str();
  size_t dot = name.rfind('.');
  return CString(dot == std::string::npos ? name : name.substr(0, dot));
}

// ---- help, shell, locale, system ----

namespace {

// A help file in the stand-in's text form: "TOPIC <context> <title>" starts a topic, whose text is
// the lines up to the next TOPIC. Lines before the first topic are comments. Answers false when
// the file cannot be read or has no topic of that context.
bool logHelpTopic(const char* file, unsigned long long context) {
  std::ifstream in(mfc::posixPath(file));
  if (!in) return false;
  const std::string topic = "TOPIC " + std::to_string(context) + " ";
  std::string line;
  bool inTopic = false, found = false;
  while (std::getline(in, line)) {
    // Drops the carriage return left by CRLF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("TOPIC ", 0) == 0) {
      // Every TOPIC line ends the previous topic. The trailing space in the prefix keeps context 1
      // from matching "TOPIC 12".
      inTopic = line.rfind(topic, 0) == 0;
      if (inTopic) mfc::log("help topic " + std::to_string(context) + ": " + line.substr(topic.size()));
      // A later topic with the same context is logged as well.
      found = found || inTopic;
    } else if (inTopic) {
      mfc::log("  " + line);
    }
  }
  return found;
}

}  // namespace

BOOL WinHelp(HWND, const char* helpFile, UINT command, DWORD_PTR data) {
  mfc::log(mfc::detail::format("WinHelp %s command %u data 0x%llx", helpFile ? helpFile : "", command,
                               static_cast<unsigned long long>(data)));
  // Only HELP_CONTEXT with a file looks anything up; other commands succeed after being logged.
  if (command != HELP_CONTEXT || !helpFile) return TRUE;
  return logHelpTopic(helpFile, static_cast<unsigned long long>(data)) ? TRUE : FALSE;
}

INT_PTR ShellExecute(HWND, const char* verb, const char* file, const char*, const char*, int) {
  // Nothing is launched; the request is only logged.
  mfc::log(std::string("ShellExecute ") + (verb && *verb ? verb : "open") + " " + (file ? file : ""));
  return 42;
}

int GetLocaleInfoA(DWORD, DWORD type, char* buffer, int size) {
  // Only the abbreviated language name is answered, and the buffer must hold three letters plus a
  // terminator.
  if (type != LOCALE_SABBREVLANGNAME || !buffer || size < 4) return 0;
  const char* fromEnvironment = std::getenv("KESTRUM_LANGUAGE");
  // The environment value is used only when it is exactly three characters; otherwise "ENU" is
  // used.
  std::string language = fromEnvironment && std::strlen(fromEnvironment) == 3 ? fromEnvironment : "ENU";
  // Copies the terminator too, and the returned count of 4 includes it.
  std::memcpy(buffer, language.c_str(), 4);
  return 4;
}

BOOL GetVersionExA(OSVERSIONINFO* info) {
  if (!info) return FALSE;
  // Holding the lock stops a concurrent setSystemInfo from being read half-written.
  std::lock_guard lock(systemInfoMutex);
  *info = systemVersion;
  return TRUE;
}

void GetSystemInfo(SYSTEM_INFO* info) {
  if (!info) return;
  std::lock_guard lock(systemInfoMutex);
  *info = systemProcessor;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  *status = MEMORYSTATUS{};
  long pages = sysconf(_SC_PHYS_PAGES);
  long available = sysconf(_SC_AVPHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  status->dwTotalPhys = static_cast<UINT_PTR>(pages) * static_cast<UINT_PTR>(pageSize);
  status->dwAvailPhys = static_cast<UINT_PTR>(available) * static_cast<UINT_PTR>(pageSize);
  // Virtual figures are twice the physical ones, and the page file figures equal the physical
  // ones.
  status->dwTotalVirtual = status->dwTotalPhys * 2;
  status->dwAvailVirtual = status->dwAvailPhys * 2;
  status->dwTotalPageFile = status->dwTotalPhys;
  status->dwAvailPageFile = status->dwAvailPhys;
  // Load is the percentage in use: 1000 pages with 250 available gives 100 - 25 = 75. A zero page
  // count gives zero.
  status->dwMemoryLoad = pages > 0 ? static_cast<DWORD>(100 - available * 100 / pages) : 0;
}

namespace mfc {

// Both values are replaced under one lock, so readers always see a matching pair.
void setSystemInfo(const OSVERSIONINFO& version, const SYSTEM_INFO& processor) {
  std::lock_guard lock(systemInfoMutex);
  systemVersion = version;
  systemProcessor = processor;
}

}  // namespace mfc
