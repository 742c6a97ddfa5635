// The drawing file reader: any bytes give a drawing or a message, never a crash. An input that
// starts like a drawing gets its header's length and checksum made right first, so that mutations
// reach the records instead of stopping at the checksum (the header checks have tests of their own).
#include <string>
#include <vector>

#include "arx/dbdatabase.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes = kestrum::fuzz::Text(data, size);
  kestrum::fuzz::MendDrawingHeader(bytes);
  const std::string path =
      kestrum::fuzz::WriteInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "input.dwg").string();
  AcDbDatabase db(false);
  std::vector<std::string> messages;
  if (db.readDwgFile(path, &messages) != Acad::eOk && messages.empty())
    kestrum::fuzz::Fail("a refused drawing gave no message");
  return 0;
}
