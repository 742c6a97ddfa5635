// The optimisation history reader: any file gives its cycles or a problem naming the line and why;
// what it accepts, written again with the history's own writer (start, then one append a cycle),
// reads back to the same cycles and records and writes the same bytes a second time.
#include <string>
#include <vector>

#include "fea/OptRun.h"
#include "fuzz_support.h"
#include "kestrum/text.h"

namespace {

using Records = std::vector<opt_history::Record>;

// Writes the cycles and records as a run would and answers the file's bytes.
std::string Rewritten(const std::vector<OptCycle>& cycles, const Records& records, const char* name) {
  int variables = 0, constraints = 0;
  for (const opt_history::Record& record : records) {
    variables += record.kind == opt_history::Record::Kind::Variable;
    constraints += record.kind == opt_history::Record::Kind::Constraint;
  }
  if (records.empty() && !cycles.empty()) {
    variables = static_cast<int>(cycles.front().design.size());
    constraints = static_cast<int>(cycles.front().constraints.size());
  }
  const auto path = kestrum::fuzz::ScratchDir() / name;
  if (!opt_history::Start(path, variables, constraints, records)) kestrum::fuzz::Fail("a history cannot be started");
  for (const OptCycle& cycle : cycles)
    if (!opt_history::Append(path, cycle)) kestrum::fuzz::Fail("a cycle cannot be appended");
  auto text = kestrum::ReadWholeFile(path);
  if (!text) kestrum::fuzz::Fail("a written history cannot be read as a file");
  return *text;
}

bool SameRecords(const Records& a, const Records& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].id != b[i].id || a[i].lower != b[i].lower || a[i].upper != b[i].upper ||
        a[i].name != b[i].name || a[i].response != b[i].response || a[i].unit != b[i].unit ||
        a[i].resultCase != b[i].resultCase)
      return false;
  return true;
}

bool SameCycles(const std::vector<OptCycle>& a, const std::vector<OptCycle>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].index != b[i].index || a[i].objective != b[i].objective || a[i].maxConstraint != b[i].maxConstraint ||
        a[i].design != b[i].design || a[i].constraints != b[i].constraints ||
        a[i].objectiveSensitivity != b[i].objectiveSensitivity)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path = kestrum::fuzz::WriteInput(data, size, "input.history");
  Records records;
  const auto cycles = opt_history::Read(path, &records);
  if (!cycles) {
    if (cycles.problem().message.empty()) kestrum::fuzz::Fail("a refused history gave no reason");
    return 0;
  }
  const std::string once = Rewritten(*cycles, records, "once.history");
  Records again;
  const auto reread = opt_history::Read(kestrum::fuzz::ScratchDir() / "once.history", &again);
  if (!reread) kestrum::fuzz::Fail(("a written history does not read back: " + reread.problem().message).c_str());
  if (!SameCycles(*cycles, *reread)) kestrum::fuzz::Fail("a written history reads back other cycles");
  if (!SameRecords(records, again)) kestrum::fuzz::Fail("a written history reads back other records");
  if (Rewritten(*reread, again, "twice.history") != once)
    kestrum::fuzz::Fail("a history written twice gives other bytes");
  return 0;
}
