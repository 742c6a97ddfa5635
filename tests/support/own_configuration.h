// A configuration file of a test's own for the host programs it runs.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrum::test {

// Points the host programs run meanwhile at a configuration file of their own (KESTRUM_CONFIG),
// written with `text`, for the object's lifetime.
class OwnConfiguration {
 public:
  OwnConfiguration(const std::filesystem::path& file, const std::string& text) {
    if (const char* previous = std::getenv("KESTRUM_CONFIG")) previous_ = previous;
    std::ofstream(file) << text;
    ::setenv("KESTRUM_CONFIG", file.c_str(), 1);
  }
  ~OwnConfiguration() {
    if (previous_.empty())
      ::unsetenv("KESTRUM_CONFIG");
    else
      ::setenv("KESTRUM_CONFIG", previous_.c_str(), 1);
  }
  OwnConfiguration(const OwnConfiguration&) = delete;
  OwnConfiguration& operator=(const OwnConfiguration&) = delete;

 private:
  std::string previous_;
};

// The memory the solver program and the engine take as free to a solve, `megabytes` MB at most
// (KESTRUM_SOLVER_TEST_FREE_MB), for the object's lifetime: it sends a solve down the path of a
// factor that will not fit.
class TestFreeMemory {
 public:
  explicit TestFreeMemory(int megabytes) { ::setenv(kName, std::to_string(megabytes).c_str(), 1); }
  ~TestFreeMemory() { ::unsetenv(kName); }
  TestFreeMemory(const TestFreeMemory&) = delete;
  TestFreeMemory& operator=(const TestFreeMemory&) = delete;

 private:
  static constexpr const char* kName = "KESTRUM_SOLVER_TEST_FREE_MB";
};

// The memory the solver program's iterative solve takes as its need, `megabytes` MB
// (KESTRUM_SOLVER_TEST_AMG_NEED_MB), for the object's lifetime: weighed against the memory free, it
// stops a solve, or lets one past the weighing that then runs out inside PETSc.
class TestIterativeNeed {
 public:
  explicit TestIterativeNeed(long megabytes) { ::setenv(kName, std::to_string(megabytes).c_str(), 1); }
  ~TestIterativeNeed() { ::unsetenv(kName); }
  TestIterativeNeed(const TestIterativeNeed&) = delete;
  TestIterativeNeed& operator=(const TestIterativeNeed&) = delete;

 private:
  static constexpr const char* kName = "KESTRUM_SOLVER_TEST_AMG_NEED_MB";
};

// A "Solver Program" of the test's own (a shell script of `body`) in a configuration of its own,
// with the scratch folder inside the test's folder `dir`.
class OwnSolver {
 public:
  OwnSolver(const std::filesystem::path& dir, const std::string& body)
      : program_(dir / "solver.sh"),
        configuration_(dir / "kestrum.ini", "[User]\nSolver Program=" + program_.string() +
                                                "\nScratch Directory=" + (dir / "scratch").string() + "\n") {
    std::filesystem::create_directories(dir / "scratch");
    std::ofstream(program_) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
  }

 private:
  std::filesystem::path program_;
  OwnConfiguration configuration_;
};

}  // namespace kestrum::test
