// The add-in's records inside a drawing: the host opens the drawing with the add-in loaded (see
// addin_host.h), so that its simulation and optimisation records are read by the add-in's own
// classes (not kept as proxies), and the first command after the open runs the add-in's post-load
// pass over them. Checks: no crash, no leak; a drawing that cannot be opened says why on the
// command line; one that opens saves, and what it saved opens again and saves to the same bytes.
// An input that starts like a drawing gets its header's length and checksum made right first, so
// that mutations reach the records (the header checks have tests of their own). The seed drawing's
// results data file and optimisation histories lie beside the input, as they lie beside a drawing.
#include <string>

#include "addin_host.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrum::fuzz::OpenWriteAndClose;
  kestrum::fuzz::StartHostWithAddIn();
  std::string bytes = kestrum::fuzz::Text(data, size);
  kestrum::fuzz::MendDrawingHeader(bytes);
  const auto dir = kestrum::fuzz::ScratchDir();
  const std::string once = OpenWriteAndClose(kestrum::fuzz::WriteText(bytes, "input.dwg"), dir / "once.dwg", false);
  if (once.empty()) return 0;
  const std::string twice = OpenWriteAndClose(dir / "once.dwg", dir / "twice.dwg", false);
  if (twice.empty()) kestrum::fuzz::Fail("a saved drawing does not open again");
  if (twice != once) kestrum::fuzz::Fail("a drawing saved twice gives other bytes");
  return 0;
}
