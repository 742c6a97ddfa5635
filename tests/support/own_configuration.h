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

}  // namespace kestrum::test
