// Host scripts: the host program's script reader, its command line and the "@" action lines, run
// in-process on the input as `cadhost --script` runs a file (with the part modeller, without the
// add-in). Checks: no crash, no leak, no hang; the host reaches the end of the script and shuts
// down. The run works in the scratch folder; lines that could reach outside it (a word that is an
// absolute or home path or climbs with "..") or load a module are left out.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>

#include "arx/acutads.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "frontend.h"
#include "fuzz_support.h"
#include "mcad/amiapp.h"
#include "mfc/winapi.h"

namespace {

bool StaysInside(const std::string& line) {
  std::string upper = line;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  if (upper.find("ARX") != std::string::npos || line.find("..") != std::string::npos) return false;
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
  while (std::getline(in, line))
    if (StaysInside(line)) kept += line + "\n";
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
