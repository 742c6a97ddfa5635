// Paths as the engine stores them ("\" or "/" between names) in the form the file system takes.
#pragma once

#include <filesystem>
#include <string>

#include "amg/CaeString.h"

inline std::filesystem::path FeaPath(const CaeString& text) {
  std::string s = text.Str();
  for (char& c : s)
    if (c == '\\') c = '/';
  return std::filesystem::path(s);
}
