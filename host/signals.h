// How the host program ends on SIGINT, SIGTERM and SIGHUP: it stops the programs it started (the
// solvers, each in a process group of its own that the terminal's signals do not reach) and then
// ends as the signal would have ended it. A signal the program was started ignoring (nohup) stays
// ignored.
#pragma once

namespace cadhost {

// Installs the handlers and starts the thread that does the work: the handler only notes that the
// program is ending and writes the signal's number to a pipe, which that thread reads.
void endOnSignals();

// Once a signal is ending the program, never returns: the calling thread waits for the end, so
// that the host reads and runs no further line and offers nothing while its children are stopped.
// Returns at once otherwise. Called before each input line is read and at each step of a wait.
void holdWhileEnding();

}  // namespace cadhost
