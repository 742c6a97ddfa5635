// The results import's scan of an input deck against the results file computed from it. The input
// holds the deck and then the results file (see kestrum::fuzz::Files). Whatever they hold: no
// crash; the deck and file are taken with the deck's analysis type, or refused with a reason.
#include <string>
#include <vector>

#include "fea/FrdReader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> files = kestrum::fuzz::Files(data, size, 2);
  const auto deck = kestrum::fuzz::WriteText(files[0], "import.inp");
  const auto frd = kestrum::fuzz::WriteText(files[1], "import.frd");
  const auto type = FrdReader::CheckAgainstDeck(frd.string(), deck.string());
  if (!type) {
    if (type.problem().message.empty()) kestrum::fuzz::Fail("a refused deck gave no reason");
  } else if (*type != AnlStress && *type != AnlVibration && *type != AnlBuckling && *type != AnlHeatTransfer) {
    kestrum::fuzz::Fail("a deck was taken with no analysis type");
  }
  return 0;
}
