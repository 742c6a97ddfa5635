// How the host program ends on SIGINT, SIGTERM and SIGHUP: it stops the programs it started (the
// solvers, each in a process group of its own that the terminal's signals do not reach) and then
// ends as the signal would have ended it. A signal the program was started ignoring (nohup) stays
// ignored.
#pragma once

namespace cadhost {

// Installs the handlers and starts the thread that does the work: the handler only writes the
// signal's number to a pipe, which that thread reads.
void endOnSignals();

}  // namespace cadhost
