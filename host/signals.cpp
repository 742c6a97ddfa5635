#include "signals.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "kestrum/process.h"

namespace cadhost {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The pipe from the handler to the thread that ends the program.
int signalPipe[2] = {-1, -1};

// Set by the handler itself, before the ending thread runs: the main thread checks it before every
// line it reads.
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

// Async-signal-safe: a lock-free store and one write, errno kept for the code the signal
// interrupted.
void noteSignal(int number) {
  ending.store(true);
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  (void)!::write(signalPipe[1], &byte, 1);
  errno = saved;
}

// Waits for a signal's number, stops the children and ends the program by that signal.
void* endWhenSignalled(void*) {
  unsigned char number = 0;
  while (::read(signalPipe[0], &number, 1) != 1)
    if (errno != EINTR) return nullptr;
  kestrum::StopChildProcesses();
  ::signal(number, SIG_DFL);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, number);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(number);
  ::_exit(128 + number);  // not reached: the signal's default action ends the program
}

}  // namespace

void holdWhileEnding() {
  if (!ending.load()) return;
  for (;;) ::pause();  // the ending thread ends the whole program
}

void endOnSignals() {
  if (::pipe2(signalPipe, O_CLOEXEC) != 0) return;
  pthread_t thread;
  if (::pthread_create(&thread, nullptr, endWhenSignalled, nullptr) != 0) return;
  ::pthread_detach(thread);
  struct sigaction action {};
  action.sa_handler = noteSignal;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : kEndingSignals) {
    struct sigaction previous {};
    if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(number, &action, nullptr);
  }
}

}  // namespace cadhost
