// cadhost: the CAD host program. Reads commands from the terminal or from a script
// (`--script FILE`, one input per line), optionally opening a drawing first. Lines that start
// with "@" act on the window waiting for the user (see frontend.h). Reading a script or a pipe,
// a refused answer ends its command, and the exit status is 1 when any line failed, so that
// scripts can be checked by their status. The host ends no program it started: on QUIT, at the end
// of the input and on SIGINT, SIGTERM or SIGHUP (signals.h) it stops them first.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "frontend.h"
#include "kestrum/process.h"
#include "mcad/amiapp.h"
#include "signals.h"

namespace {

void usage() { std::cerr << "usage: cadhost [--script FILE] [drawing]\n"; }

// Opens the script, or says why it cannot be read. A folder opens as a stream that reads nothing,
// so it is refused by name rather than run as an empty script.
bool openScript(const std::string& script, std::ifstream& file) {
  std::error_code error;
  if (std::filesystem::is_directory(script, error)) {
    std::cerr << "cadhost: cannot read the script \"" << script << "\": it is a folder, not a file\n";
    return false;
  }
  errno = 0;
  file.open(script);
  if (!file) {
    std::cerr << "cadhost: cannot read the script \"" << script << "\": " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string script, drawing;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--script" && i + 1 < argc) {
      script = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      usage();
      return 2;
    } else {
      drawing = arg;
    }
  }
  std::ifstream scriptFile;
  if (!script.empty() && !openScript(script, scriptFile)) return 1;
  cadhost::endOnSignals();
  std::istream& in = script.empty() ? std::cin : scriptFile;
  bool echoInput = !script.empty() || !isatty(STDIN_FILENO);

  cadhost::setPrintEcho([](std::string_view text) { std::cout << text << std::flush; });
  bool interactive = script.empty() && isatty(STDIN_FILENO);
  cadhost::FrontEnd frontEnd(in, echoInput, interactive,
                             [](const std::string& text) { std::cout << text << std::flush; });
  frontEnd.install();
  cadhost::setScriptMode(!interactive);
  cadhost::startHost(drawing.empty());
  mcadLoadApiModule();
  if (!drawing.empty() && !acDocManagerPtr()->openDocument(drawing)) acDocManagerPtr()->newDocument();
  cadhost::runCommandLoop();
  // Closing the drawings stopped their jobs' solvers; anything an add-in started and left running
  // goes now, so that nothing outlives the host.
  kestrum::StopChildProcesses();
  std::cout << std::endl;
  if (!interactive && cadhost::failedLines() > 0) {
    std::cerr << "cadhost: " << cadhost::failedLines() << " line(s) failed:\n";
    for (const std::string& line : cadhost::failedLineReports()) std::cerr << "  " << line << "\n";
    return 1;
  }
  return 0;
}
