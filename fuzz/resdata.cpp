// The results data file a drawing keeps beside itself: any file is read into the result set it
// belongs to or refused with a reason and the set left without values, never a crash; what is
// read writes back to a file that reads again and writes the same bytes. The set is one the
// solver's results file gives (a static solve and a modal one, from the frd target's seeds), as
// a drawing holds it; an input that starts like a data file gets its checksum made right first,
// so that mutations reach the mesh and the values (the checksum has tests of its own).
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "amg/CaeUnit.h"
#include "fea/FerResult.h"
#include "fea/FerResultData.h"
#include "fea/FileIdentity.h"
#include "fea/FrdReader.h"
#include "fuzz_support.h"
#include "kestrum/text.h"

namespace {

std::unique_ptr<FerResultSet> SetOf(const char* seed, AnlType type) {
  auto set = std::make_unique<FerResultSet>(CaeString("Fuzz"));
  const auto frd = std::filesystem::path(KESTRUM_FUZZ_SOURCE_DIR) / "fuzz/corpus/frd" / seed;
  if (!FrdReader::Read(frd.string(), type, CaeUnitSystem(), *set))
    kestrum::fuzz::Fail("a seed results file is refused");
  return set;
}

std::string Written(FerResultSet& set, const char* name) {
  const auto path = kestrum::fuzz::ScratchDir() / name;
  if (const kestrum::Result<FileIdentity> written = FerResultData::Write(path, set); !written)
    kestrum::fuzz::Fail(("a read result set cannot be written: " + written.problem().message).c_str());
  auto bytes = kestrum::ReadWholeFile(path);
  if (!bytes) kestrum::fuzz::Fail("a written data file cannot be read as a file");
  return *bytes;
}

void Check(const std::filesystem::path& input, const char* seed, AnlType type) {
  auto set = SetOf(seed, type);
  if (const kestrum::Status read = FerResultData::Read(input, *set); !read) {
    if (read.problem().message.empty()) kestrum::fuzz::Fail("a refused data file gave no reason");
    return;
  }
  const std::string once = Written(*set, "once.kres");
  auto again = SetOf(seed, type);
  if (const kestrum::Status read = FerResultData::Read(kestrum::fuzz::ScratchDir() / "once.kres", *again); !read)
    kestrum::fuzz::Fail(("a written data file does not read back: " + read.problem().message).c_str());
  if (Written(*again, "twice.kres") != once) kestrum::fuzz::Fail("a data file written twice gives other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes = kestrum::fuzz::Text(data, size);
  if (bytes.size() >= 20 && bytes.compare(0, 8, "KRESDATA") == 0) {
    const uint64_t checksum = Fnv1a64(std::string_view(bytes).substr(0, bytes.size() - 8));
    std::memcpy(bytes.data() + bytes.size() - 8, &checksum, sizeof checksum);
  }
  const auto input = kestrum::fuzz::WriteText(bytes, "input.kres");
  Check(input, "static.frd", AnlStress);
  Check(input, "modes.frd", AnlVibration);
  return 0;
}
