// How the host program's run ends other than at QUIT or at the end of its input.
//
// A signal sent to the host whose default action ends a program (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR, SIGSTKFLT and
// the real-time signals): the host stops the programs it started (the solvers, each
// in a process group of its own that the terminal's signals do not reach) and then ends as the
// signal would have ended it. A signal the program was started ignoring (nohup) stays ignored.
// The faults a program's own code raises (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
// SIGSYS) are left to their default actions, and SIGKILL and SIGSTOP cannot be caught.
//
// SIGPIPE ends nothing by itself: a write to a pipe whose reader is gone fails instead (EPIPE).
// When that pipe is the standard output, the output is closed for good and the run ends as at the
// end of its input: no further line is read, a wait stops waiting, and the drawings are closed,
// which stops their solvers.
#pragma once

#include <string>
#include <string_view>

namespace cadhost {

// Installs the handlers and starts the thread that does the work: the handler only notes that the
// program is ending and writes the signal's number to a pipe, which that thread reads.
void endOnSignals();

// Once a signal is ending the program, never returns: the calling thread waits for the end, so
// that the host reads and runs no further line and offers nothing while its children are stopped.
// Returns at once otherwise. Called before each input line is read and at each step of a wait.
void holdWhileEnding();

// Writes `text` to the standard output, unless it was closed. A write that fails there closes it:
// nothing more is written, and outputClosed() tells the host to end its run.
void printOut(std::string_view text);
// Why the standard output was closed (the system's reason, "Broken pipe"); empty while it is open.
std::string outputClosed();

}  // namespace cadhost
