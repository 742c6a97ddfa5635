// Host scripts: the host program's script reader, its command line and the "@" action lines, run
// in-process on the input as `cadhost --script` runs a file, with the part modeller. A line
// "ARXLOAD .../kestrum.arx" loads the add-in built with this program, whatever folder it names, so
// that the add-in's commands and dialogs run as in the shipped scripts; its jobs run a solver
// program that fails at once (a solve would take seconds; the solver's files have targets of their
// own). Checks: no crash, no leak, no hang; the host reaches the end of the script and shuts down,
// which unloads the add-in. The run works in the scratch folder; lines that could reach outside it
// (a word that is an absolute or home path or climbs with "..") or load another module are left
// out.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>

#include "CadInterface/AcCadEntry.h"
#include "amg/CaeConfig.h"
#include "arx/acutads.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "frontend.h"
#include "fuzz_support.h"
#include "mcad/amiapp.h"
#include "mfc/winapi.h"

namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// The line that loads the add-in built with this program, when `line` loads the add-in from any
// folder; empty otherwise.
std::string AddInLoad(const std::string& line) {
  std::istringstream words(line);
  std::string command, module, more;
  if (!(words >> command >> module) || words >> more || Upper(command) != "ARXLOAD") return {};
  const size_t slash = module.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? module : module.substr(slash + 1);
  return Upper(file) == "KESTRUM.ARX" ? std::string("ARXLOAD ") + KESTRUM_FUZZ_ADDIN : std::string();
}

bool StaysInside(const std::string& line) {
  const std::string upper = Upper(line);
  if (upper.find("ARX") != std::string::npos && upper.rfind("ARXUNLOAD", 0) != 0) return false;
  if (line.find("..") != std::string::npos) return false;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    const size_t start = word.find_first_not_of("\"'(");
    if (start != std::string::npos && (word[start] == '/' || word[start] == '\\' || word[start] == '~')) return false;
    if (word.find(":\\") != std::string::npos || word.find(":/") != std::string::npos) return false;
  }
  return true;
}

std::string Kept(const std::string& script) {
  std::istringstream in(script);
  std::string kept, line;
  while (std::getline(in, line)) {
    if (const std::string load = AddInLoad(line); !load.empty()) {
      kept += load + "\n";
    } else if (StaysInside(line)) {
      kept += line + "\n";
    }
  }
  return kept;
}

// The add-in's jobs run a program that fails at once, through the configuration.
void KeepSolvesShort() {
  static const bool configured = [] {
    const auto file = kestrum::fuzz::WriteText("[User]\nSolver Program = /bin/false\n", "kestrum.ini");
    setenv("KESTRUM_CONFIG", file.c_str(), 1);
    CaeConfig::Reset();
    return true;
  }();
  (void)configured;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The add-in's entry named here makes the program need the add-in, so that it is loaded with the
  // program (its coverage counters with it) and ARXUNLOAD leaves it mapped.
  static volatile auto addInEntry = &acrxEntryPoint;
  (void)addInEntry;
  KeepSolvesShort();
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(kestrum::fuzz::ScratchDir());
  // "@wait SECONDS" moves the toolkit's clock at once instead of sleeping.
  mfc::useTestClock(true);
  {
    std::istringstream script(Kept(kestrum::fuzz::Text(data, size)));
    cadhost::FrontEnd frontEnd(script, false, false, [](const std::string&) {});
    frontEnd.install();
    cadhost::setScriptMode(true);
    cadhost::startHost(true);
    mcadLoadApiModule();
    cadhost::runCommandLoop();
    cadhost::shutdownHost();
    frontEnd.uninstall();
  }
  mcadResetServices();
  cadhost::clearInput();
  cadhost::clearPrintedText();
  std::filesystem::current_path(before);
  return 0;
}
