#include "signals.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "kestrum/process.h"

namespace cadhost {
namespace {

// The signals sent to end a program: their default action ends it, and nothing in the program
// raised them (a fault's signal is left to its default action).
std::vector<int> endingSignals() {
  std::vector<int> numbers = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM,
                              SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGSTKFLT, SIGPWR};
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) numbers.push_back(number);
  return numbers;
}

// The pipe from the handler to the thread that ends the program.
int signalPipe[2] = {-1, -1};

// Set by the handler itself, before the ending thread runs: the main thread checks it before every
// line it reads.
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

// Async-signal-safe: a lock-free store and one write, errno kept for the code the signal
// interrupted. A signal's number fits a byte (the real-time ones end at 64).
void noteSignal(int number) {
  ending.store(true);
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  (void)!::write(signalPipe[1], &byte, 1);
  errno = saved;
}

// SIGPIPE: nothing; the write that raised it fails with EPIPE, and printOut meets that.
void ignorePipe(int) {}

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

// Installs `handler` for `number` unless the program was started ignoring it.
void handle(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  struct sigaction previous {};
  if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  ::sigaction(number, &action, nullptr);
}

// The standard output: why it was closed, empty while it is open.
std::mutex outputMutex;
std::string closedReason;
std::atomic<bool> outputGone{false};

}  // namespace

void holdWhileEnding() {
  if (!ending.load()) return;
  for (;;) ::pause();  // the ending thread ends the whole program
}

void endOnSignals() {
  // A handler, not SIG_IGN: a program the host starts gets the default action back at its exec.
  handle(SIGPIPE, ignorePipe);
  if (::pipe2(signalPipe, O_CLOEXEC) != 0) return;
  pthread_t thread;
  if (::pthread_create(&thread, nullptr, endWhenSignalled, nullptr) != 0) return;
  ::pthread_detach(thread);
  for (const int number : endingSignals()) handle(number, noteSignal);
}

void printOut(std::string_view text) {
  std::lock_guard lock(outputMutex);
  if (outputGone.load()) return;
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written >= 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {  // an output left non-blocking by whoever opened it: wait for room
      struct pollfd output = {STDOUT_FILENO, POLLOUT, 0};
      ::poll(&output, 1, -1);
      continue;
    }
    closedReason = std::strerror(errno);
    outputGone.store(true);
    return;
  }
}

std::string outputClosed() {
  if (!outputGone.load()) return std::string();
  std::lock_guard lock(outputMutex);
  return closedReason;
}

}  // namespace cadhost
