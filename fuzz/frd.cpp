// The solver's results file reader, read as each analysis type: a result set, or a problem with a
// reason and the set untouched.
#include "fuzz_support.h"
#include "read_results.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrum::fuzz::ReadAsEachAnalysisType(kestrum::fuzz::WriteInput(data, size, "input.frd").string());
  return 0;
}
