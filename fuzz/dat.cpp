// The solver's printed output reader (element energies and their totals, stresses and strains,
// buckling factors, frequencies, and temperatures and heat flows at nodes).
#include <string>

#include "fuzz_support.h"
#include "solve/DatReader.h"

// Each reader gets the whole input as one text under the same file name. The only check is that a
// refusal carries a message; what a reader accepts is not looked at further.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fea_detail;
  const std::string text = kestrum::fuzz::Text(data, size);
  // The && means problem() is asked only of a failed read. Each result lives just for its if
  // statement, and the const text is the same for every reader.
  if (const auto read = ReadElementEnergies(text, "input.dat"); !read && read.problem().message.empty())
    kestrum::fuzz::Fail("energies refused without a reason");
  if (const auto read = ReadTotalEnergies(text, "input.dat"); !read && read.problem().message.empty())
    kestrum::fuzz::Fail("total energies refused without a reason");
  if (const auto read = ReadBucklingFactors(text, "input.dat"); !read && read.problem().message.empty())
    kestrum::fuzz::Fail("buckling factors refused without a reason");
  if (const auto read = ReadFrequencies(text, "input.dat"); !read && read.problem().message.empty())
    kestrum::fuzz::Fail("frequencies refused without a reason");
  if (const auto read = ReadNodeTemperatures(text, "input.dat"); !read && read.problem().message.empty())
    kestrum::fuzz::Fail("temperatures refused without a reason");
  if (const auto read = ReadNodeHeatFlows(text, "input.dat"); !read && read.problem().message.empty())
    kestrum::fuzz::Fail("heat flows refused without a reason");
  // Stress and strain go through one reader, so the text is read twice, once per tensor kind, and
  // each refusal must give a reason.
  for (ElementTensor tensor : {ElementTensor::Stress, ElementTensor::Strain}) {
    if (const auto read = ReadElementTensors(text, tensor, "input.dat"); !read && read.problem().message.empty())
      kestrum::fuzz::Fail("tensors refused without a reason");
  }
  // A broken check has already aborted in Fail, so reaching here means every refusal gave a
  // reason.
  return 0;
}
