// The add-in's records in a DXF file: the host opens the file with the add-in loaded (see
// addin_host.h), so that the add-in's classes read their records by DXF name, and the first
// command after the open runs the add-in's post-load pass over them. Checks: no crash, no leak; a
// file that cannot be opened says why on the command line; one that opens is written as DXF, and
// what it wrote opens again and writes the same entities and objects (the add-in's records). The
// sections before them are left out of the comparison: each write gives the blocks' begin and end
// markers handles of their own, past the handle seed it writes.
#include <string>

#include "addin_host.h"
#include "fuzz_support.h"

namespace {

// The entities and objects sections of a DXF text, to its end.
std::string EntitiesAndObjects(const std::string& dxf) {
  const size_t start = dxf.find("\n  2\nENTITIES\n");
  return start == std::string::npos ? dxf : dxf.substr(start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrum::fuzz::OpenWriteAndClose;
  kestrum::fuzz::StartHostWithAddIn();
  const auto dir = kestrum::fuzz::ScratchDir();
  const std::string once =
      OpenWriteAndClose(kestrum::fuzz::WriteInput(data, size, "input.dxf"), dir / "once.dxf", true);
  if (once.empty()) return 0;
  const std::string twice = OpenWriteAndClose(dir / "once.dxf", dir / "twice.dxf", true);
  if (twice.empty()) kestrum::fuzz::Fail("a written DXF file does not open again");
  if (EntitiesAndObjects(twice) != EntitiesAndObjects(once))
    kestrum::fuzz::Fail("a DXF file written twice gives other records");
  return 0;
}
