// cadhost: the CAD host program. Reads commands from the terminal or from a script
// (`--script FILE`, one input per line), optionally opening a drawing first (a drawing or script
// that is missing or no regular file is refused with the reason, exit status 1; a command line
// naming a second script or drawing, or an unknown option, exit status 2). Lines that start
// with "@" act on the window waiting for the user (see frontend.h). Reading a script or a pipe,
// a refused answer ends its command, and the exit status is 1 when any line failed, so that
// scripts can be checked by their status. The host ends no program it started: on QUIT, at the end
// of the input, on a signal that ends it and when its output is closed (signals.h) it stops them
// first.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "frontend.h"
#include "kestrum/process.h"
#include "kestrum/text.h"
#include "mcad/amiapp.h"
#include "signals.h"

namespace {

void usage() { std::cerr << "usage: cadhost [--script FILE] [drawing]\n"; }

// Opens the script (its descriptor), or says why it cannot be read (-1). Only a regular file is a
// script: a folder reads nothing, a named pipe with no writer never opens, and a device may never
// end, so each is refused by name rather than run. An empty name is refused too: the standard
// input is read when --script is not given.
int openScript(const std::string& script) {
  if (script.empty()) {
    std::cerr << "cadhost: --script names no file (an empty name); without --script the standard input is read\n";
    return -1;
  }
  if (const std::string why = kestrum::NotAFileReason(script); !why.empty()) {
    std::cerr << "cadhost: cannot read the script \"" << script << "\": " << why << "\n";
    return -1;
  }
  const int fd = ::open(script.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::cerr << "cadhost: cannot read the script \"" << script << "\": " << std::strerror(errno) << "\n";
  return fd;
}

// Whether the drawing named on the command line is a file that can be opened; says why not.
bool drawingIsAFile(const std::string& drawing) {
  const std::string why = kestrum::NotAFileReason(drawing);
  if (why.empty()) return true;
  std::cerr << "cadhost: cannot open the drawing \"" << drawing << "\": " << why << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string drawing;
  std::optional<std::string> script;
  // One script and one drawing: a second of either would be left out without a word.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--script" && i + 1 < argc) {
      if (script) {
        std::cerr << "cadhost: --script is given twice (\"" << *script << "\" and \"" << argv[i + 1]
                  << "\"); a host runs one script\n";
        return 2;
      }
      script = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      usage();
      return 2;
    } else if (!drawing.empty()) {
      std::cerr << "cadhost: two drawings are named (\"" << drawing << "\" and \"" << arg
                << "\"); a host opens one at its start, and OPEN opens more\n";
      return 2;
    } else {
      drawing = arg;
    }
  }
  const int scriptFd = script ? openScript(*script) : STDIN_FILENO;
  if (scriptFd < 0) return 1;
  cadhost::InputFile input(scriptFd, script ? "the script \"" + *script + "\"" : "the standard input",
                           script.has_value());
  if (!drawing.empty() && !drawingIsAFile(drawing)) return 1;
  cadhost::endOnSignals();
  std::istream in(&input);
  bool echoInput = script || !isatty(STDIN_FILENO);

  cadhost::setPrintEcho([](std::string_view text) { cadhost::printOut(text); });
  bool interactive = !script && isatty(STDIN_FILENO);
  cadhost::FrontEnd frontEnd(in, echoInput, interactive, [](const std::string& text) { cadhost::printOut(text); });
  frontEnd.install();
  cadhost::setScriptMode(!interactive);
  cadhost::startHost(drawing.empty());
  mcadLoadApiModule();
  // A drawing that cannot be read (damaged: the reason is printed) runs nothing in its place.
  if (!drawing.empty() && !acDocManagerPtr()->openDocument(drawing)) {
    std::cerr << "cadhost: the drawing \"" << drawing << "\" was not opened; nothing was run\n";
    acDocManagerPtr()->quit();
    kestrum::StopChildProcesses();
    return 1;
  }
  cadhost::runCommandLoop();
  // Closing the drawings stopped their jobs' solvers; anything an add-in started and left running
  // goes now, so that nothing outlives the host.
  kestrum::StopChildProcesses();
  cadhost::printOut("\n");
  if ((!interactive || !cadhost::outputClosed().empty()) && cadhost::failedLines() > 0) {
    std::cerr << "cadhost: " << cadhost::failedLines() << " line(s) failed:\n";
    for (const std::string& line : cadhost::failedLineReports()) std::cerr << "  " << line << "\n";
    return 1;
  }
  return 0;
}
