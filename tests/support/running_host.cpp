#include "running_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace kestrum::test {

bool within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

RunningHost::RunningHost(const TempDir& dir, const std::string& lines, Output to) : output_(hostOutputFile(dir)) {
  const std::string program = buildPath("bin/cadhost").string();
  const std::string folder = dir.path().string(), output = output_.string();
  // A socket rather than a pipe: a line typed after the host has gone fails (MSG_NOSIGNAL)
  // instead of ending the test program by SIGPIPE.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  int piped[2] = {-1, -1};
  if (to == Output::kPipe && ::pipe2(piped, O_CLOEXEC) != 0) return;
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  pid_ = ::fork();
  if (pid_ == 0) {  // only async-signal-safe calls until exec
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number)
      if (number != SIGKILL && number != SIGSTOP) ::sigaction(number, &standard, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(ends[1], STDIN_FILENO);
    ::dup2(piped[1] >= 0 ? piped[1] : out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    if (::chdir(folder.c_str()) == 0) ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  input_ = ends[0];
  if (piped[1] >= 0) {
    ::close(piped[1]);
    outputPipe_ = piped[0];
    copier_ = std::thread([this, out] {
      char buffer[4096];
      while (!stopCopying_.load()) {
        pollfd ready = {outputPipe_, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0) continue;
        const ssize_t got = ::read(outputPipe_, buffer, sizeof buffer);
        if (got <= 0) break;
        if (::write(out, buffer, static_cast<std::size_t>(got)) != got) break;
      }
      ::close(out);
    });
  } else {
    ::close(out);
  }
  type(lines);
}

RunningHost::~RunningHost() {
  endInput();
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  closeOutput();
}

void RunningHost::closeOutput() {
  stopCopying_.store(true);
  if (copier_.joinable()) copier_.join();
  if (outputPipe_ >= 0) ::close(outputPipe_);
  outputPipe_ = -1;
}

bool RunningHost::type(const std::string& lines) {
  for (std::size_t done = 0; done < lines.size();) {
    const ssize_t sent = input_ < 0 ? -1 : ::send(input_, lines.data() + done, lines.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

void RunningHost::endInput() {
  if (input_ < 0) return;
  ::close(input_);
  input_ = -1;
}

int RunningHost::waitsUntil(const std::function<bool()>& done) {
  // A WAIT 1 returns once the lines typed before it have run (the first one's: a mesh, a solve and
  // its checks) and the timer work it handles is done (a design meshed on the host's thread): past
  // 120 s under the sanitizers at a load of 15 on 8 cores, so it is waited for while the host runs.
  return typedUntil(done, "WAIT 1\n",
                    [&](int waits) { return whileRunning([&] { return asksAfter(output(), "WAIT 1", waits); }); });
}

int RunningHost::dialogWaitsUntil(const std::function<bool()>& done) {
  return typedUntil(done, "@wait 1\n",
                    [&](int waits) { return whileRunning([&] { return countOf(output(), "@wait 1\n") >= waits; }); });
}

int RunningHost::typedUntil(const std::function<bool()>& done, const std::string& line,
                            const std::function<bool(int)>& taken) {
  int waits = 0;
  while (!done()) {
    if (!type(line) || !taken(++waits)) return -1;
  }
  return waits;
}

bool RunningHost::running() {
  if (ended_) return false;
  int status = 0;
  const pid_t got = pid_ > 0 ? ::waitpid(pid_, &status, WNOHANG) : -1;  // -1: it never started
  if (got == 0) return true;
  ended_ = true;
  status_ = got == pid_ ? status : -1;
  return false;
}

bool RunningHost::whileRunning(const std::function<bool()>& done) {
  while (!done()) {
    if (!running()) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string RunningHost::output() const { return readFile(output_); }

bool RunningHost::shows(const std::string& text, int times, std::chrono::seconds limit) const {
  return within(limit, [&] { return countOf(output(), text) >= times; });
}

namespace {

constexpr char kPrompt[] = "Command: ";

// How often the host echoed `command` as it read it: after its prompt, or on a line of its own when
// work it did while waiting for the line (a shape run's design meshed) said its steps in between.
int EchoesOf(const std::string& text, const std::string& command) {
  return countOf(text, kPrompt + command + "\n") + countOf(text, "\n" + command + "\n");
}

}  // namespace

bool RunningHost::asksAfter(const std::string& text, const std::string& command, int commands) {
  return EchoesOf(text, command) >= commands && text.size() >= sizeof kPrompt - 1 &&
         text.compare(text.size() - (sizeof kPrompt - 1), std::string::npos, kPrompt) == 0;
}

bool RunningHost::waitsAfter(const std::string& command, int commands, std::chrono::seconds limit) const {
  return within(limit, [&] { return asksAfter(output(), command, commands); });
}

void RunningHost::signal(int number) const {
  if (!ended_) ::kill(pid_, number);
}

int RunningHost::ended(std::chrono::seconds limit) {
  endInput();
  if (!within(limit, [&] { return !running(); })) return -1;
  return status_;
}

int RunningHost::endedAfterItsWork() {
  endInput();
  whileRunning([] { return false; });
  return status_;
}

}  // namespace kestrum::test
