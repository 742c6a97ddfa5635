// The settings the program reads from the configuration file (CaeConfig), each with the section it
// is read from: a [User] setting is looked for in [User], then in [Common]; a [Common] one in
// [Common] only. The reader warns of a [Common] setting placed in [User].
#pragma once
#include <span>

struct CaeConfigSetting {
  const char* name;
  const char* section;  // "User" or "Common"
};

// Every setting the program reads, in the order the documentation lists them.
std::span<const CaeConfigSetting> CaeConfigSettings();
