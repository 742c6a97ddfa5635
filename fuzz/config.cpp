// The configuration file reader: any file can be read, and a value set on top of it reads back
// after the file is read again.
#include <cstdlib>

#include "amg/CaeConfig.h"
#include "engine_messages.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrum::fuzz::HearEngineMessages();  // one warning per line the reader refuses
  const auto path = kestrum::fuzz::WriteInput(data, size, "kestrum.ini");
  setenv("KESTRUM_CONFIG", path.c_str(), 1);
  CaeConfig::Reset();
  for (int scope : {0, 1}) {
    (void)CaeConfig::GetValue(CaeString("Root Directory"), scope);
    (void)CaeConfig::GetNumber(CaeString("EnableBrowserRebuild"), scope, CaeConfigNumber{0, 1, "on (1)"});
  }
  if (CaeConfig::SetValue(CaeString("Fuzz Value"), CaeString("42"), 0)) {
    CaeConfig::Reset();
    const auto value = CaeConfig::GetValue(CaeString("Fuzz Value"), 0);
    if (!value || value->Str() != "42") kestrum::fuzz::Fail("a value written does not read back");
  }
  return 0;
}
