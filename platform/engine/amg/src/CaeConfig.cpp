#include "amg/CaeConfig.h"
#include "amg/CaeConfigSettings.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "EngineMessages.h"
#include "amg/CaeAtomicFile.h"
#include "amg/CaeMsgCall.h"
#include "kestrum/installed_tree.h"
#include "kestrum/text.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNoSection = -1;
constexpr int kOtherSection = 2;

struct ParsedLine {
  enum Kind { kBlank, kSection, kSetting, kMalformed } kind = kBlank;
  int section = kNoSection;  // for kSection: the scope it opens
  std::string key;
  std::string value;
};

struct Store {
  bool loaded = false;
  fs::path path;
  std::vector<std::string> lines;  // the file as read, kept verbatim so a rewrite loses nothing
  // Why the file was not read, or empty: the path is no file (a folder, a named pipe, a device),
  // which could hang or never end, or a read of it failed. It is then not replaced by a write,
  // which would lose the settings it holds.
  std::string notAFile;
  bool readFailed = false;  // the second kind: a file was there, and its read failed
  // The lines (number, value) already warned of as no number: each is told once.
  std::set<std::pair<int, std::string>> numbersRefused;
  // The lines (index, value) already warned of as naming no folder: each is told once.
  std::set<std::pair<int, std::string>> foldersRefused;
};

std::mutex mutex;
Store store;

std::string Trim(std::string_view text) { return std::string(kestrum::Trim(text)); }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

const char* SectionName(int scope) { return scope == 0 ? "User" : "Common"; }

// Every setting the program reads. A [User] one is read from [User], else from [Common]; a
// [Common] one from [Common] only.
constexpr CaeConfigSetting kSettings[] = {
    {"Solver Program", "User"},       {"Solver Threads", "User"},
    {"Scratch Directory", "User"},    {"MatLibLoc", "User"},
    {"EnableBrowserRebuild", "User"}, {"Root Directory", "Common"},
    {"Common Directory", "Common"},   {"MCAD Installation Directory", "Common"},
    {"Graph Font", "Common"},         {"Graph Axes Font", "Common"},
};

bool ReadFromCommonOnly(std::string_view key) {
  for (const CaeConfigSetting& setting : kSettings)
    if (SameName(key, setting.name)) return std::string_view(setting.section) == "Common";
  return false;
}

int ScopeOfSection(std::string_view name) {
  if (SameName(name, "User")) return 0;
  if (SameName(name, "Common")) return 1;
  return kOtherSection;
}

ParsedLine Parse(const std::string& raw) {
  ParsedLine line;
  std::string text = Trim(raw);
  if (text.empty() || text[0] == ';' || text[0] == '#') return line;
  if (text.front() == '[') {
    if (text.back() != ']') {
      line.kind = ParsedLine::kMalformed;
      return line;
    }
    line.kind = ParsedLine::kSection;
    line.section = ScopeOfSection(Trim(std::string_view(text).substr(1, text.size() - 2)));
    return line;
  }
  std::size_t equals = text.find('=');
  std::string key = equals == std::string::npos ? std::string() : Trim(std::string_view(text).substr(0, equals));
  if (key.empty()) {
    line.kind = ParsedLine::kMalformed;
    return line;
  }
  line.kind = ParsedLine::kSetting;
  line.key = key;
  line.value = Trim(std::string_view(text).substr(equals + 1));
  return line;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

fs::path ConfigPath() {
  if (const char* file = std::getenv("KESTRUM_CONFIG"); file && *file) return fs::path(file);
  return CaeConfig::UserFolder() / "kestrum.ini";
}

// Any object of this library: the loader says which file its address lies in, and so which tree
// (a build tree, a copy of one, an install prefix) the program runs from.
const char kLibraryMark = 0;

// A folder found from the library as a value; none when the loader could not say where it lies.
std::optional<std::string> PathValue(const fs::path& path) {
  if (path.empty()) return std::nullopt;
  return path.string();
}

// Warnings are collected while the store is locked and shown after it is released, so a message
// routine that reads the configuration cannot deadlock.
struct Warning {
  std::uint32_t code;
  CaeArray<CaeString> args;
};
using Warnings = std::vector<Warning>;

void Show(const Warnings& warnings) {
  for (const Warning& w : warnings) CaeMsgCall::Message(1, w.code, w.args);
}

// A value as a warning shows it: a long one cut, with its length.
constexpr std::size_t kValueShown = 40;
std::string Shown(const std::string& value) {
  if (value.size() <= kValueShown) return value;
  return value.substr(0, kValueShown) + "... (" + std::to_string(value.size()) + " characters)";
}

// How many characters must be changed, added or removed to turn one name into the other, ASCII
// case ignored; counted up to `most` + 1, where it stops.
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t most) {
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    std::size_t least = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
      least = std::min(least, row[j]);
    }
    if (least > most) return most + 1;
  }
  return std::min(row[b.size()], most + 1);
}

const CaeConfigSetting* Known(std::string_view key) {
  for (const CaeConfigSetting& setting : kSettings)
    if (SameName(key, setting.name)) return &setting;
  return nullptr;
}

// The setting a mistyped name most likely meant: the nearest, when two letters or a fifth of the
// name at most set them apart; none when none is that near.
const CaeConfigSetting* Nearest(std::string_view key) {
  const CaeConfigSetting* nearest = nullptr;
  std::size_t best = std::max<std::size_t>(2, key.size() / 5);
  for (const CaeConfigSetting& setting : kSettings) {
    const std::size_t distance = EditDistance(key, setting.name, best);
    if (distance <= best && (!nearest || distance < best)) {
      nearest = &setting;
      best = distance;
    }
  }
  return nearest;
}

// A setting the program reads in the section it is in, as the lines give it first.
struct Given {
  int line;
  std::string value;
};

// Warns of a setting the program never reads (with the one meant, when a name is near) and of one
// given again in its section, whose first value is the one read.
void CheckName(const ParsedLine& line, int section, int number, std::map<std::pair<int, std::string>, Given>& given,
               Warnings& warnings) {
  const CaeString file(store.path.string());
  const CaeString key(line.key), value(Shown(line.value)), lineNumber(CaeString::FromInt(number));
  const CaeConfigSetting* known = Known(line.key);
  if (!known) {
    if (const CaeConfigSetting* meant = Nearest(line.key))
      warnings.push_back({amg_msg::kConfigUnknownNear, {file, lineNumber, key, value, CaeString(meant->name)}});
    else
      warnings.push_back({amg_msg::kConfigUnknown, {file, lineNumber, key, value}});
    return;
  }
  const auto [first, isFirst] = given.try_emplace({section, known->name}, Given{number, line.value});
  if (!isFirst)
    warnings.push_back({amg_msg::kConfigRepeated,
                        {file, lineNumber, key, value, CaeString::FromInt(first->second.line),
                         CaeString(Shown(first->second.value))}});
}

// Why the program cannot use a line read in `section`, as a message code; nothing when it can.
std::optional<std::uint32_t> LineProblem(const ParsedLine& line, int section) {
  if (line.kind == ParsedLine::kMalformed) return amg_msg::kConfigBadLine;
  if (line.kind != ParsedLine::kSetting) return std::nullopt;
  if (section != 0 && section != 1) return amg_msg::kConfigNoSection;
  if (section == 0 && ReadFromCommonOnly(line.key)) return amg_msg::kConfigCommonOnly;
  return std::nullopt;
}

// Reads the file into the store (lines verbatim) and reports the lines it cannot use.
void LoadLocked(Warnings& warnings) {
  store = Store();
  store.loaded = true;
  store.path = ConfigPath();
  // Told of, and only the defaults used, when the file is there and is not read.
  const auto notRead = [&warnings](std::string why, bool readFailed) {
    store.notAFile = std::move(why);
    store.readFailed = readFailed;
    const char* from = std::getenv("KESTRUM_CONFIG") ? "named by KESTRUM_CONFIG" : "in the per-user folder";
    warnings.push_back(
        {amg_msg::kConfigNotAFile, {CaeString(store.path.string()), CaeString(from), CaeString(store.notAFile)}});
  };
  std::error_code error;
  if (fs::exists(store.path, error)) {
    if (std::string why = kestrum::NotAFileReason(store.path); !why.empty()) return notRead(std::move(why), false);
  } else {
    fs::path folder = store.path.parent_path();
    if (std::getenv("KESTRUM_CONFIG") && !folder.empty() && !fs::is_directory(folder, error))
      warnings.push_back({amg_msg::kConfigNoFolder, {CaeString(store.path.string())}});
    return;
  }
  const kestrum::Result<std::string> text = kestrum::ReadWholeFile(store.path);
  if (!text) return notRead("it " + text.problem().message, true);
  std::istringstream in(*text);
  std::string raw;
  int number = 0;
  int section = kNoSection;
  std::map<std::pair<int, std::string>, Given> given;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const ParsedLine line = Parse(raw);
    if (line.kind == ParsedLine::kSection) section = line.section;
    if (std::optional<std::uint32_t> problem = LineProblem(line, section))
      warnings.push_back({*problem,
                          {CaeString(store.path.string()), CaeString::FromInt(number),
                           CaeString(line.kind == ParsedLine::kSetting ? line.key : raw)}});
    else if (line.kind == ParsedLine::kSetting)
      CheckName(line, section, number, given, warnings);
    store.lines.push_back(raw);
  }
}

void EnsureLoaded(Warnings& warnings) {
  if (!store.loaded) LoadLocked(warnings);
}

// Index of the first setting `name` in the section of `scope`, or -1.
int FindSetting(const std::string& name, int scope) {
  int section = kNoSection;
  for (std::size_t i = 0; i < store.lines.size(); ++i) {
    ParsedLine line = Parse(store.lines[i]);
    if (line.kind == ParsedLine::kSection) section = line.section;
    if (line.kind == ParsedLine::kSetting && section == scope && SameName(line.key, name)) return static_cast<int>(i);
  }
  return -1;
}

// Where a new setting of `scope` goes: after the last non-blank line of its section; -1 when the
// file has no such section.
int InsertionPoint(int scope) {
  int section = kNoSection;
  int point = -1;
  for (std::size_t i = 0; i < store.lines.size(); ++i) {
    ParsedLine line = Parse(store.lines[i]);
    if (line.kind == ParsedLine::kSection) {
      section = line.section;
      if (section == scope && point < 0) point = static_cast<int>(i) + 1;
      continue;
    }
    if (section == scope && line.kind != ParsedLine::kBlank) point = static_cast<int>(i) + 1;
  }
  return point;
}

fs::path ScratchFolder() {
  if (const char* dir = std::getenv("KESTRUM_USER_DIR"); dir && *dir) return fs::path(dir) / "scratch";
  return fs::path(EnvOr("TMPDIR", "/tmp")) / ("kestrum-" + std::to_string(::getuid()));
}

std::optional<std::string> Default(const std::string& name) {
  if (SameName(name, "Root Directory")) return PathValue(kestrum::ShippedDataFolderOf(&kLibraryMark));
  if (SameName(name, "Common Directory")) return PathValue(kestrum::TreeRootOf(&kLibraryMark));
  if (SameName(name, "Graph Font")) return std::string("Arial");
  if (SameName(name, "Scratch Directory")) {
    fs::path folder = ScratchFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    return folder.string();
  }
  return std::nullopt;
}

// Index of the line that gives `name` at `scope` (a user setting falls back to [Common]), or -1.
int FindInScope(const std::string& name, int scope) {
  for (int s = scope == 0 ? 0 : 1; s <= 1; ++s)
    if (int index = FindSetting(name, s); index >= 0) return index;
  return -1;
}

std::optional<std::string> LookupLocked(const std::string& name, int scope) {
  if (int index = FindInScope(name, scope); index >= 0)
    return Parse(store.lines[static_cast<std::size_t>(index)]).value;
  return Default(name);
}

std::optional<long> NumberLocked(const std::string& name, int scope, const CaeConfigNumber& range, Warnings& warnings) {
  const int index = FindInScope(name, scope);
  if (index < 0) return std::nullopt;
  const std::string value = Parse(store.lines[static_cast<std::size_t>(index)]).value;
  if (value.empty()) return std::nullopt;  // set to nothing: as if absent
  long number = 0;
  if (CaeString(value).ToInt(number) && number >= range.low && number <= range.high) return number;
  if (store.numbersRefused.insert({index, value}).second)
    warnings.push_back(
        {amg_msg::kConfigNotANumber,
         {CaeString(store.path.string()), CaeString::FromInt(index + 1), CaeString(name), CaeString(Shown(value)),
          CaeString::FromInt(range.low), CaeString::FromInt(range.high), CaeString(range.instead)}});
  return std::nullopt;
}

// The folder a folder setting's value names as a designer means it: a pair of quotes around it
// dropped (copied from a shell), a backslash read as "/", and "~" alone or before "/" read as the home
// folder ($HOME). Why it names no folder the program can use, else empty: an empty value, and a
// folder that is not absolute, which would follow the folder each program is started in.
std::string FolderOf(std::string value, fs::path& folder) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = Trim(std::string_view(value).substr(1, value.size() - 2));
  if (value.empty()) return "is empty";
  std::replace(value.begin(), value.end(), '\\', '/');
  if (value == "~" || value.rfind("~/", 0) == 0) {
    const std::string home = EnvOr("HOME", "");
    if (home.empty() || home.front() != '/') return "starts with ~, and HOME names no home folder";
    value = home + value.substr(1);
  }
  folder = fs::path(value);
  if (!folder.is_absolute()) return "is not an absolute folder (it would follow the folder each program is started in)";
  return {};
}

// The Scratch Directory: as set, else the default. One that names no folder is told of once per
// file read, and the default is used in its place.
std::optional<fs::path> ScratchLocked(Warnings& warnings) {
  const std::string name = "Scratch Directory";
  const int index = FindInScope(name, 0);
  if (index >= 0) {
    const std::string value = Parse(store.lines[static_cast<std::size_t>(index)]).value;
    fs::path folder;
    const std::string why = FolderOf(value, folder);
    if (why.empty()) return folder;
    const std::optional<std::string> fallback = Default(name);
    if (store.foldersRefused.insert({index, value}).second)
      warnings.push_back(
          {amg_msg::kConfigNotAFolder,
           {CaeString(store.path.string()), CaeString::FromInt(index + 1), CaeString(name),
            CaeString(value.empty() ? "\"\"" : Shown(value)), CaeString(why), CaeString(fallback.value_or("(none)"))}});
    if (!fallback) return std::nullopt;
    return fs::path(*fallback);
  }
  const std::optional<std::string> folder = Default(name);
  if (!folder) return std::nullopt;
  return fs::path(*folder);
}

std::optional<std::string> Lookup(const std::string& name, int scope) {
  Warnings warnings;
  std::optional<std::string> value;
  {
    std::lock_guard lock(mutex);
    EnsureLoaded(warnings);
    value = LookupLocked(name, scope);
  }
  Show(warnings);
  return value;
}

bool ValidText(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

bool ValidName(const std::string& name) {
  std::string trimmed = Trim(name);
  return !trimmed.empty() && trimmed == name && ValidText(name) && name.find('=') == std::string::npos &&
         name[0] != '[' && name[0] != ';' && name[0] != '#';
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string content;
  for (const std::string& line : lines) content += line + "\n";
  return content;
}

// Writes the setting into a copy of the lines and, once the file holds them, into the store.
bool StoreLocked(const std::string& key, const std::string& value, int scope, Warnings& warnings) {
  std::string text = Trim(value);
  if (!store.notAFile.empty()) {
    warnings.push_back({amg_msg::kConfigWriteFailed, {CaeString(store.path.string()), CaeString(store.notAFile)}});
    return false;
  }
  if (!ValidName(key) || !ValidText(text)) {
    warnings.push_back(
        {amg_msg::kConfigWriteFailed, {CaeString(store.path.string()), CaeString("invalid name or value: " + key)}});
    return false;
  }
  int section = scope == 0 ? 0 : 1;
  std::vector<std::string> lines = store.lines;
  std::string setting = key + "=" + text;
  if (int index = FindSetting(key, section); index >= 0) {
    lines[static_cast<std::size_t>(index)] = setting;
  } else if (int point = InsertionPoint(section); point >= 0) {
    lines.insert(lines.begin() + point, setting);
  } else {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back(std::string("[") + SectionName(section) + "]");
    lines.push_back(setting);
  }
  std::error_code ignored;
  if (!std::getenv("KESTRUM_CONFIG")) fs::create_directories(store.path.parent_path(), ignored);
  std::string error;
  if (!CaeFile::WriteAtomically(store.path, Joined(lines), error)) {
    warnings.push_back({amg_msg::kConfigWriteFailed, {CaeString(store.path.string()), CaeString(error)}});
    return false;
  }
  store.lines = std::move(lines);
  return true;
}

}  // namespace

void CaeConfig::InitSystem(int, const CaeString&, const CaeString&, const CaeString&) {
  Warnings warnings;
  {
    std::lock_guard lock(mutex);
    LoadLocked(warnings);
  }
  Show(warnings);
}

std::optional<CaeString> CaeConfig::GetValue(const CaeString& name, int scope) {
  std::optional<std::string> value = Lookup(name.Str(), scope);
  if (!value) return std::nullopt;
  return CaeString(*value);
}

bool CaeConfig::GetValue(int scope, const CaeString& name, CaeString& value) {
  std::optional<CaeString> found = GetValue(name, scope);
  if (!found) return false;
  value = *found;
  return true;
}

std::optional<long> CaeConfig::GetNumber(const CaeString& name, int scope, const CaeConfigNumber& range) {
  Warnings warnings;
  std::optional<long> value;
  {
    std::lock_guard lock(mutex);
    EnsureLoaded(warnings);
    value = NumberLocked(name.Str(), scope, range, warnings);
  }
  Show(warnings);
  return value;
}

bool CaeConfig::SetValue(const CaeString& name, const CaeString& value, int scope) {
  Warnings warnings;
  bool stored;
  {
    std::lock_guard lock(mutex);
    EnsureLoaded(warnings);
    stored = StoreLocked(name.Str(), value.Str(), scope, warnings);
  }
  Show(warnings);
  return stored;
}

bool CaeConfig::SetValue(int scope, const CaeString& name, const CaeString& value) {
  return SetValue(name, value, scope);
}

std::span<const CaeConfigSetting> CaeConfigSettings() { return kSettings; }

std::optional<fs::path> CaeConfig::ScratchDirectory() {
  Warnings warnings;
  std::optional<fs::path> folder;
  {
    std::lock_guard lock(mutex);
    EnsureLoaded(warnings);
    folder = ScratchLocked(warnings);
  }
  Show(warnings);
  return folder;
}

CaeString CaeConfig::GetOndrelLocale() { return "ENU"; }

fs::path CaeConfig::UserFolder() {
  if (const char* dir = std::getenv("KESTRUM_USER_DIR"); dir && *dir) return fs::path(dir);
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return fs::path(xdg) / "kestrum";
  return fs::path(EnvOr("HOME", ".")) / ".config" / "kestrum";
}

std::string CaeConfig::ReadFailure() {
  Warnings warnings;
  std::string failure;
  {
    std::lock_guard lock(mutex);
    EnsureLoaded(warnings);
    if (store.readFailed) failure = store.notAFile;
  }
  Show(warnings);
  return failure;
}

fs::path CaeConfig::FilePath() {
  Warnings warnings;
  fs::path path;
  {
    std::lock_guard lock(mutex);
    EnsureLoaded(warnings);
    path = store.path;
  }
  Show(warnings);
  return path;
}

void CaeConfig::Reset() {
  std::lock_guard lock(mutex);
  store = Store();
}
