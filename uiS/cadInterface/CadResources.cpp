/*
 * Finds, loads and serves the module's localised resource library. resSetModuleState stores the
 * loaded library and the MFC resource handle seen at load time in file-level globals.
 * ResourceSetter swaps the MFC module state's resource and instance handles to one of these for
 * its lifetime and counts the setters constructed but not yet destroyed. The string and message
 * readers use the stored string handle and answer empty text while none is set. Help file names
 * come from configuration and the user's language abbreviation.
 */
#include "cadInterface/CadResources.h"

#include <string>
#include <vector>

#include "amg/CaeConfig.h"
#include "cadInterface/CadInterface.h"
#include "mfc/afx.h"

namespace {

HINSTANCE resourceModule = nullptr;
HINSTANCE loadTimeHandle = nullptr;
// LoadStringA and FormatMessageA read this module; while it is null every lookup answers empty
// text.
HINSTANCE stringHandle = nullptr;
// Each ResourceSetter constructor raises it and each destructor lowers it; resResetModuleState
// forces it to 0.
int nestingCount = 0;

// Strings longer than this are cut, as the fixed buffers of the resource calls do.
constexpr int kStringBufferSize = 256;

CaeString ConfiguredFolder(const char* name) {
  CaeString folder;
  CaeConfig::GetValue(1, name, folder);
  return folder;
}

// Both handles are switched together so code reading either one sees the same module;
// ResourceSetter::Restore undoes both.
void SetBothHandles(HINSTANCE handle) {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  state->m_hCurrentResourceHandle = handle;
  state->m_hCurrentInstanceHandle = handle;
}

// Drops one trailing "\r\n"; a lone "\n" stays.
void TrimMessageEnd(std::string& text) {
  // E.g. "Done\r\n\r\n" becomes "Done\r\n", and "Done\n" is kept whole.
  if (text.size() >= 2 && text.back() == '\n' && text[text.size() - 2] == '\r') text.resize(text.size() - 2);
}

}  // namespace

CaeString resResourceModuleName() {
  CaeString name;
  // Without a Common Directory setting the name is just prefix and locale, left to LoadLibraryA's
  // own search; with a folder such as C:\Cae it becomes C:\Cae\res\ZqFEA_ plus the locale.
  if (CaeConfig::GetValue("Common Directory", 1)) name = ConfiguredFolder("Common Directory") + "\\res\\";
  name += "ZqFEA_";
  name += CaeConfig::GetOndrelLocale();
  return name;
}

HINSTANCE resLoadResourceModule() {
  const CaeString name = resResourceModuleName();
  if (name.Length() >= 260) return nullptr;  // the loader's path limit
  return LoadLibraryA(name.c_str());
}

// Until this runs, setters switch to null handles and string lookups answer empty text.
void resSetModuleState(HINSTANCE module, HINSTANCE loadTime) {
  resourceModule = module;
  stringHandle = module;
  loadTimeHandle = loadTime;
}

void resResetModuleState() {
  resourceModule = nullptr;
  stringHandle = nullptr;
  loadTimeHandle = nullptr;
  nestingCount = 0;
}

// The handles are saved in the initialiser list, before SetBothHandles overwrites them, so nested
// setters put things back correctly when they are destroyed in reverse order.
ResourceSetter::ResourceSetter(int selector)
    : savedResource_(AfxGetModuleState()->m_hCurrentResourceHandle),
      savedInstance_(AfxGetModuleState()->m_hCurrentInstanceHandle) {
  SetBothHandles(selector == 1 ? resourceModule : loadTimeHandle);
  ++nestingCount;
}

ResourceSetter::~ResourceSetter() {
  --nestingCount;
  Restore();
}

void ResourceSetter::Restore() {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  state->m_hCurrentResourceHandle = savedResource_;
  state->m_hCurrentInstanceHandle = savedInstance_;
}

int ResourceSetter::NestingCount() { return nestingCount; }

HINSTANCE ResourceSetter::ResourceModule() { return resourceModule; }

// Only the resource handle changes and nothing is recorded: the caller hands the answer to
// SetResourceHandle to undo it.
HINSTANCE ResourceSetter::UseResourceModule() {
  const HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(resourceModule);
  return previous;
}

void ResourceSetter::SetResourceHandle(HINSTANCE handle) { AfxSetResourceHandle(handle); }

CaeString& resLoadString(CaeString& text, unsigned id) {
  char buffer[kStringBufferSize];
  // LoadStringA answers the copied length, at most 255 plus the terminator, or 0 for a missing id;
  // at 0 the buffer is not read.
  const int length = stringHandle ? LoadStringA(stringHandle, id, buffer, kStringBufferSize) : 0;
  text = CaeString(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

CaeString resLoadString(unsigned id) {
  CaeString text;
  return resLoadString(text, id);
}

CaeString resLoadStringWith(unsigned id, const CaeString& insert) {
  // The insert is concatenated, not formatted, so a "%" in it stays literal: "Open %s?" with "50%"
  // gives "Open 50%?".
  const std::string text(resLoadString(id).c_str());
  const std::size_t at = text.find("%s");
  if (at == std::string::npos) return CaeString(text);
  return CaeString(text.substr(0, at) + insert.c_str() + text.substr(at + 2));
}

CaeString resEngineMessageText(std::uint32_t code, const CaeArray<CaeString>* args) {
  // Each entry points into the character data of an argument in args, which lives for the whole
  // FormatMessageA call.
  std::vector<DWORD_PTR> inserts;
  if (args) {
    for (int i = 0; i < args->Count(); ++i) inserts.push_back(reinterpret_cast<DWORD_PTR>((*args)[i].c_str()));
  }
  char* block = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER, FormatMessageA allocates the text itself and stores its
  // address in block, hence the pointer-to-pointer cast and the LocalFree calls.
  const DWORD flags = FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  const DWORD length = stringHandle ? FormatMessageA(flags, stringHandle, code, 0, reinterpret_cast<LPSTR>(&block), 0,
                                                     inserts.empty() ? nullptr : inserts.data())
                                    : 0;
  if (length > 0 && block) {
    std::string text(block, length);
    LocalFree(block);
    TrimMessageEnd(text);
    return CaeString(text);
  }
  if (block) LocalFree(block);
  // String ids are 16 bits: an engine code above them (its severity bits set) names no string.
  constexpr std::uint32_t kHighestStringId = 0xFFFF;
  // With arguments there is no fallback because string-table text cannot take them: code 300 alone
  // reads string 300, but code 300 with arguments answers empty.
  if (args || code > kHighestStringId) return CaeString();
  return resLoadString(code);
}

CaeString resHelpFileName() {
  CaeString prefix;
  if (CaeConfig::GetValue("Root Directory", 1)) {
    CString cadName;
    if (CadInterface* cad = CadInterface::GetCurrent()) cad->GetCadName(cadName);
    prefix = ConfiguredFolder("Root Directory") + "\\" + CaeString(static_cast<const char*>(cadName)) + "\\Help\\";
  }
  prefix += "ZqFEA_";
  char language[4] = {};
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, language, sizeof language);
  const CaeString localised = prefix + language + ".hlp";
  // _access with mode 0 tests only whether the file exists; the ENU name is answered without that
  // test.
  if (_access(localised.c_str(), 0) == 0) return localised;
  return prefix + "ENU.hlp";
}

void UIShowHelp(DWORD_PTR data, UINT command) {
  CWnd* main = AfxGetMainWnd();
  // Without a main window, WinHelp opens with no owner window.
  WinHelpA(main ? main->GetSafeHwnd() : nullptr, resHelpFileName().c_str(), command, data);
}
