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

// A megabyte figure the solver program and the engine read from the environment under `name`,
// set for the object's lifetime.
class TestMegabytesSetting {
 public:
  TestMegabytesSetting(const char* name, long megabytes) : name_(name) {
    ::setenv(name_, std::to_string(megabytes).c_str(), 1);
  }
  ~TestMegabytesSetting() { ::unsetenv(name_); }
  TestMegabytesSetting(const TestMegabytesSetting&) = delete;
  TestMegabytesSetting& operator=(const TestMegabytesSetting&) = delete;

 private:
  const char* name_;
};

// The memory the solver program and the engine take as free to a solve, `megabytes` MB at most
// (KESTRUM_SOLVER_TEST_FREE_MB): it sends a solve down the path of a factor that will not fit.
class TestFreeMemory : public TestMegabytesSetting {
 public:
  explicit TestFreeMemory(int megabytes) : TestMegabytesSetting("KESTRUM_SOLVER_TEST_FREE_MB", megabytes) {}
};

// The address-space limit (ulimit -v) the solver program and the engine take as theirs, `megabytes`
// MB (KESTRUM_SOLVER_TEST_ADDRESS_LIMIT_MB): a program built with the address sanitizer cannot run
// under a real one.
class TestAddressLimit : public TestMegabytesSetting {
 public:
  explicit TestAddressLimit(long megabytes) : TestMegabytesSetting("KESTRUM_SOLVER_TEST_ADDRESS_LIMIT_MB", megabytes) {}
};

// The memory the solver program's iterative solve takes as its need, `megabytes` MB
// (KESTRUM_SOLVER_TEST_AMG_NEED_MB): weighed against the memory free, it stops a solve, or lets one
// past the weighing that then runs out inside PETSc.
class TestIterativeNeed : public TestMegabytesSetting {
 public:
  explicit TestIterativeNeed(long megabytes) : TestMegabytesSetting("KESTRUM_SOLVER_TEST_AMG_NEED_MB", megabytes) {}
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
