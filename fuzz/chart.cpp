// The chart control's files, the graph windows' saved charts (state) and series data: any text is
// read as a chart or refused with a reason, never a crash; what is read draws, and saves to text
// that reads back to the same values and the same text.
#include <string>

#include "fuzz_support.h"
#include "model.h"

namespace {

template <class Value>
void Check(const std::string& text, std::optional<Value> (*read)(const std::string&, std::string&),
           std::string (*write)(const Value&), const char* kind) {
  std::string error;
  const std::optional<Value> value = read(text, error);
  if (!value) {
    if (error.empty()) kestrum::fuzz::Fail((std::string("a refused chart ") + kind + " file gave no reason").c_str());
    return;
  }
  const std::string once = write(*value);
  const std::optional<Value> again = read(once, error);
  if (!again)
    kestrum::fuzz::Fail((std::string("a saved chart ") + kind + " file does not read back: " + error).c_str());
  if (!(*again == *value) || write(*again) != once)
    kestrum::fuzz::Fail((std::string("a saved chart ") + kind + " file reads back other values").c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = kestrum::fuzz::Text(data, size);
  Check<chart::Model>(text, chart::ReadStateText, chart::StateText, "state");
  Check<chart::Data>(text, chart::ReadDataText, chart::DataText, "data");
  std::string error;
  if (const auto model = chart::ReadStateText(text, error)) (void)chart::Draw(*model, 160, 120);
  return 0;
}
