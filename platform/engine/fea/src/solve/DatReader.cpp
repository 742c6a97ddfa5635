#include "solve/DatReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "amg/CaeProgress.h"
#include "kestrum/text.h"

namespace fea_detail {

namespace {

constexpr std::string_view kEnergyHead = " internal energy (element, energy) for set ";
constexpr std::string_view kTemperatureHead = " temperatures for set ";
constexpr std::string_view kHeatFlowHead = " heat generation for set ";
constexpr std::string_view kTotalEnergyHead = " total internal energy for set ";
constexpr std::string_view kBucklingHead = "B U C K L I N G   F A C T O R   O U T P U T";
constexpr std::string_view kEigenvalueHead = "E I G E N V A L U E   O U T P U T";
constexpr std::string_view kStressHead = " stresses (elem, integ.pnt.,sxx,syy,szz,sxy,sxz,syz) for set ";
constexpr std::string_view kStrainHead = " strains (elem, integ.pnt.,exx,eyy,ezz,exy,exz,eyz) for set ";

using kestrum::Trim;

// "   12  3.4E-05": an element and its value.
bool ElementLine(std::string_view line, long& id, double& value) {
  line = Trim(line);
  const std::size_t gap = line.find(' ');
  if (gap == std::string_view::npos) return false;
  const std::string_view first = line.substr(0, gap), second = Trim(line.substr(gap));
  auto [idEnd, idError] = std::from_chars(first.data(), first.data() + first.size(), id);
  auto [valueEnd, valueError] = std::from_chars(second.data(), second.data() + second.size(), value);
  return idError == std::errc() && idEnd == first.data() + first.size() && valueError == std::errc() &&
         valueEnd == second.data() + second.size();
}

// A whole field that is a number.
bool Real(std::string_view field, double& value) {
  field = Trim(field);
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size() && !field.empty();
}

// "   12   3  1.0E+00 ... (six values)": an element, its integration point and the tensor there.
// A shell's line ends with the name of the axes the solver printed it along: `ownAxes`.
bool TensorPointLine(std::string_view line, long& id, long& point, double values[6], bool& ownAxes) {
  auto next = [&line](std::string_view& word) {
    line = Trim(line);
    if (line.empty()) return false;
    const std::size_t gap = line.find(' ');
    word = line.substr(0, gap);
    line = gap == std::string_view::npos ? std::string_view() : line.substr(gap);
    return true;
  };
  std::string_view word;
  if (!next(word)) return false;
  auto [idEnd, idError] = std::from_chars(word.data(), word.data() + word.size(), id);
  if (idError != std::errc() || idEnd != word.data() + word.size()) return false;
  if (!next(word)) return false;
  auto [pointEnd, pointError] = std::from_chars(word.data(), word.data() + word.size(), point);
  if (pointError != std::errc() || pointEnd != word.data() + word.size()) return false;
  for (int k = 0; k < 6; ++k) {
    if (!next(word)) return false;
    auto [end, valueError] = std::from_chars(word.data(), word.data() + word.size(), values[k]);
    if (valueError != std::errc() || end != word.data() + word.size()) return false;
  }
  // The name of the axes starts with a letter or an underscore; a number there is no name.
  ownAxes = next(word);
  if (ownAxes && !(std::isalpha(static_cast<unsigned char>(word.front())) || word.front() == '_')) return false;
  return Trim(line).empty();
}

// A line's tensor in our order: the file's XY XZ YZ become XY YZ ZX.
void InOurOrder(const double file[6], double ordered[6]) {
  const double turned[6] = {file[0], file[1], file[2], file[3], file[5], file[4]};
  std::copy(turned, turned + 6, ordered);
}

// One step's points, element by element in the file's order.
struct TensorPoints {
  PointTensors read;
  std::unordered_map<long, std::size_t> index;

  // `points` points' tensors (six each, in our order) of element `id`, after those it has.
  void Add(long id, const double* ordered, int points, bool ownAxes) {
    auto [found, added] = index.try_emplace(id, read.ids.size());
    if (added) {
      read.ids.push_back(id);
      read.points.push_back(0);
      read.ownAxes.push_back(ownAxes);
      read.values.emplace_back();
    }
    std::vector<double>& values = read.values[found->second];
    values.insert(values.end(), ordered, ordered + 6 * static_cast<std::size_t>(points));
    read.points[found->second] += points;
  }
};

}  // namespace

kestrum::Result<std::vector<PointTensors>> ReadPointTensors(std::string_view text, ElementTensor tensor,
                                                            const std::string& file) {
  const std::string_view head = tensor == ElementTensor::Stress ? kStressHead : kStrainHead;
  std::vector<TensorPoints> read;
  std::map<std::string, std::size_t> seen;  // blocks of each set so far
  std::string_view rest(text);
  long lineNumber = 0;
  bool inBlock = false;
  std::size_t blockLines = 0;
  TensorPoints* into = nullptr;
  while (!rest.empty()) {
    CaeLongStep::Tick();
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++lineNumber;
    if (line.rfind(head, 0) == 0) {
      const std::string_view tail = line.substr(head.size());
      const std::string set(tail.substr(0, tail.find(' ')));
      const std::size_t step = seen[set]++;
      if (read.size() <= step) read.resize(step + 1);
      into = &read[step];
      inBlock = true;
      blockLines = 0;
      continue;
    }
    if (!inBlock) continue;
    // A blank line follows the head; the next one ends the block.
    if (Trim(line).empty()) {
      inBlock = blockLines == 0;
      continue;
    }
    long id = 0, point = 0;
    double values[6];
    bool ownAxes = false;
    if (!TensorPointLine(line, id, point, values, ownAxes)) {
      return kestrum::Problem{
          std::string("an element's ") + (tensor == ElementTensor::Stress ? "stress" : "strain") + " cannot be read",
          file, static_cast<int>(lineNumber)};
    }
    double ordered[6];
    InOurOrder(values, ordered);
    into->Add(id, ordered, 1, ownAxes);
    ++blockLines;
  }
  std::vector<PointTensors> steps;
  for (TensorPoints& step : read) steps.push_back(std::move(step.read));
  return steps;
}

kestrum::Result<std::vector<ElementValues>> ReadElementTensors(std::string_view text, ElementTensor tensor,
                                                               const std::string& file) {
  auto points = ReadPointTensors(text, tensor, file);
  if (!points) return points.problem();
  std::vector<ElementValues> averaged;
  for (const PointTensors& step : *points) {
    ElementValues means;
    for (std::size_t i = 0; i < step.ids.size(); ++i) {
      // Means along axes of an element's own would not be in global axes.
      if (step.ownAxes[i]) continue;
      means.ids.push_back(step.ids[i]);
      means.points.push_back(step.points[i]);
      for (int k = 0; k < 6; ++k) {
        double sum = 0.0;
        for (int p = 0; p < step.points[i]; ++p) sum += step.values[i][static_cast<std::size_t>(p) * 6 + k];
        means.values.push_back(sum / step.points[i]);
      }
    }
    averaged.push_back(std::move(means));
  }
  return averaged;
}

namespace {

// The blocks under `head` ("... for set NAME and time ..."), a line of an id and its value each;
// one entry per step as for the energies. `what` names a line that cannot be read.
kestrum::Result<std::vector<ElementValues>> ReadValuesById(std::string_view text, std::string_view head,
                                                           const char* what, const std::string& file) {
  std::vector<ElementValues> read;
  std::map<std::string, std::size_t> seen;  // blocks of each set so far
  std::string_view rest(text);
  long lineNumber = 0;
  bool inBlock = false;
  std::size_t blockValues = 0;
  ElementValues* into = nullptr;
  while (!rest.empty()) {
    CaeLongStep::Tick();
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++lineNumber;
    if (line.rfind(head, 0) == 0) {
      const std::string_view tail = line.substr(head.size());
      const std::string set(tail.substr(0, tail.find(' ')));
      const std::size_t step = seen[set]++;
      if (read.size() <= step) read.resize(step + 1);
      into = &read[step];
      inBlock = true;
      blockValues = 0;
      continue;
    }
    if (!inBlock) continue;
    // A blank line follows the head; the next one ends the block.
    if (Trim(line).empty()) {
      inBlock = blockValues == 0;
      continue;
    }
    long id = 0;
    double value = 0;
    if (!ElementLine(line, id, value)) {
      return kestrum::Problem{std::string(what) + " cannot be read", file, static_cast<int>(lineNumber)};
    }
    into->ids.push_back(id);
    into->values.push_back(value);
    ++blockValues;
  }
  return read;
}

}  // namespace

kestrum::Result<std::vector<ElementValues>> ReadElementEnergies(std::string_view text, const std::string& file) {
  return ReadValuesById(text, kEnergyHead, "an element's energy", file);
}

kestrum::Result<std::vector<ElementValues>> ReadNodeTemperatures(std::string_view text, const std::string& file) {
  return ReadValuesById(text, kTemperatureHead, "a node's temperature", file);
}

kestrum::Result<std::vector<ElementValues>> ReadNodeHeatFlows(std::string_view text, const std::string& file) {
  return ReadValuesById(text, kHeatFlowHead, "a node's heat flow", file);
}

kestrum::Result<std::vector<SetTotals>> ReadTotalEnergies(std::string_view text, const std::string& file) {
  std::vector<SetTotals> read;
  std::map<std::string, std::size_t> seen;  // blocks of each set so far
  std::string_view rest(text);
  long lineNumber = 0, headLine = 0;
  std::optional<std::string> pending;  // the set whose total comes next
  std::size_t step = 0;
  auto missing = [&] {
    return kestrum::Problem{"the total energy of set " + *pending + " is missing", file, static_cast<int>(headLine)};
  };
  while (!rest.empty()) {
    CaeLongStep::Tick();
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++lineNumber;
    if (line.rfind(kTotalEnergyHead, 0) == 0) {
      if (pending) return missing();
      const std::string_view tail = line.substr(kTotalEnergyHead.size());
      pending = std::string(tail.substr(0, tail.find(' ')));
      step = seen[*pending]++;
      headLine = lineNumber;
      continue;
    }
    // A blank line comes between the head and its one value.
    if (!pending || Trim(line).empty()) continue;
    double value = 0;
    if (!Real(line, value))
      return kestrum::Problem{"the total energy of set " + *pending + " cannot be read", file,
                              static_cast<int>(lineNumber)};
    if (read.size() <= step) read.resize(step + 1);
    read[step][*pending] = value;
    pending.reset();
  }
  if (pending) return missing();
  return read;
}

namespace {

// The numbers of a line, each a whole field; false when a field is no number.
bool Numbers(std::string_view line, std::vector<double>& numbers) {
  numbers.clear();
  while (!(line = Trim(line)).empty()) {
    const std::size_t gap = line.find(' ');
    double value = 0;
    if (!Real(line.substr(0, gap), value)) return false;
    numbers.push_back(value);
    line = gap == std::string_view::npos ? std::string_view() : line.substr(gap);
  }
  return true;
}

// The `column` of the rows of every table under `head` (a line of its own), a mode per row: the
// mode's number first, then `count` numbers. Blank lines and the column heads come before the
// rows; the next blank line ends them.
kestrum::Result<std::vector<double>> ReadModeTable(std::string_view text, std::string_view head, std::size_t column,
                                                   std::size_t count, const std::string& what,
                                                   const std::string& file) {
  std::vector<double> read;
  std::string_view rest(text);
  long lineNumber = 0;
  bool inTable = false;
  std::size_t rows = 0;
  std::vector<double> numbers;
  while (!rest.empty()) {
    CaeLongStep::Tick();
    const std::size_t end = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++lineNumber;
    if (line == head) {
      inTable = true;
      rows = 0;
      continue;
    }
    if (!inTable) continue;
    if (line.empty()) {
      inTable = rows == 0;
      continue;
    }
    if (rows == 0 && !std::isdigit(static_cast<unsigned char>(line.front()))) continue;
    if (!Numbers(line, numbers) || numbers.size() != count + 1)
      return kestrum::Problem{"a " + what + " cannot be read", file, static_cast<int>(lineNumber)};
    if (!std::isfinite(numbers[column]))
      return kestrum::Problem{"a " + what + " is not a finite number", file, static_cast<int>(lineNumber)};
    read.push_back(numbers[column]);
    ++rows;
  }
  return read;
}

}  // namespace

kestrum::Result<std::vector<double>> ReadBucklingFactors(std::string_view text, const std::string& file) {
  return ReadModeTable(text, kBucklingHead, 1, 1, "buckling factor", file);
}

kestrum::Result<std::vector<double>> ReadFrequencies(std::string_view text, const std::string& file) {
  // Each row: the mode, its eigenvalue, its frequency in radians and in cycles per time, and the
  // imaginary part.
  return ReadModeTable(text, kEigenvalueHead, 3, 4, "frequency", file);
}

const char* PrintedKindName(PrintedKind kind) {
  switch (kind) {
    case PrintedKind::Energies: return "element energies";
    case PrintedKind::Total: return "total energy";
    case PrintedKind::Stresses: return "stresses";
    case PrintedKind::Strains: return "strains";
  }
  return "";
}

namespace {

// The kind and set a block's head names; false for a line that is no head of ours.
bool BlockHead(std::string_view line, PrintedBlock& block) {
  const std::pair<std::string_view, PrintedKind> heads[] = {{kEnergyHead, PrintedKind::Energies},
                                                            {kTotalEnergyHead, PrintedKind::Total},
                                                            {kStressHead, PrintedKind::Stresses},
                                                            {kStrainHead, PrintedKind::Strains}};
  for (const auto& [head, kind] : heads)
    if (line.rfind(head, 0) == 0) {
      const std::string_view tail = line.substr(head.size());
      block.kind = kind;
      block.set = std::string(tail.substr(0, tail.find(' ')));
      return true;
    }
  return false;
}

// Reads the printed output's blocks of element values one line at a time.
class BlockScanner {
 public:
  explicit BlockScanner(const std::string& file) : file_(file) {}

  // A line of the file: a head opens a block, a blank line after values closes it, and the lines
  // between must be the block's values.
  kestrum::Status Line(std::string_view line, long number) {
    number_ = number;
    PrintedBlock head;
    if (BlockHead(line, head)) {
      if (open_ && blocks_.back().kind != head.kind) blocks_.back().endedByHead = number;
      if (kestrum::Status closed = Close(); !closed) return closed;
      head.line = number;
      SizeLikeTheLast(head);
      blocks_.push_back(std::move(head));
      open_ = true;
      values_ = 0;
      seen_.clear();
      return kestrum::Ok();
    }
    if (!open_) return kestrum::Ok();
    // A blank line follows the head; the next one ends the block.
    if (Trim(line).empty()) return values_ ? Close() : kestrum::Ok();
    ++values_;
    PrintedBlock& block = blocks_.back();
    switch (block.kind) {
      case PrintedKind::Total: {
        double value = 0;
        if (values_ > 1 || !Real(line, value))
          return Refuse("the total energy of set " + block.set + " cannot be read");
        return kestrum::Ok();
      }
      case PrintedKind::Energies: {
        long id = 0;
        double value = 0;
        if (!ElementLine(line, id, value)) return Refuse("an element's energy cannot be read");
        return NewElement(block, id);
      }
      case PrintedKind::Stresses:
      case PrintedKind::Strains: return TensorPoint(block, line);
    }
    return kestrum::Ok();
  }

  kestrum::Result<std::vector<PrintedBlock>> Finish() {
    if (kestrum::Status closed = Close(); !closed) return closed.problem();
    return std::move(blocks_);
  }

 private:
  // Room for as many values as the last block of the kind held: each step prints the same
  // elements, and a block grown by doubling would copy its values and take fresh pages again and
  // again (a mode's stresses of a large mesh are tens of MB).
  void SizeLikeTheLast(PrintedBlock& head) const {
    for (auto last = blocks_.rbegin(); last != blocks_.rend(); ++last) {
      if (last->kind != head.kind) continue;
      head.elements.reserve(last->elements.size());
      head.points.reserve(last->points.size());
      head.values.reserve(last->values.size());
      head.ownAxes.reserve(last->ownAxes.size());
      return;
    }
  }

  kestrum::Problem Refuse(std::string why) const { return {std::move(why), file_, static_cast<int>(number_)}; }

  // A block that ends must have held its values: a total its one value.
  kestrum::Status Close() {
    if (open_ && values_ == 0 && blocks_.back().kind == PrintedKind::Total)
      return kestrum::Problem{"the total energy of set " + blocks_.back().set + " is missing", file_,
                              static_cast<int>(blocks_.back().line)};
    open_ = false;
    return kestrum::Ok();
  }

  kestrum::Status NewElement(PrintedBlock& block, long id) {
    if (!seen_.insert(id).second)
      return Refuse("the " + std::string(PrintedKindName(block.kind)) + " of set " + block.set + " give element " +
                    std::to_string(id) + " a second time");
    block.elements.push_back(id);
    block.points.push_back(1);
    return kestrum::Ok();
  }

  // An element's points come one after the other, numbered from 1.
  kestrum::Status TensorPoint(PrintedBlock& block, std::string_view line) {
    long id = 0, point = 0;
    double values[6];
    bool ownAxes = false;
    if (!TensorPointLine(line, id, point, values, ownAxes))
      return Refuse(std::string("an element's ") + (block.kind == PrintedKind::Stresses ? "stress" : "strain") +
                    " cannot be read");
    if (!block.elements.empty() && block.elements.back() == id) {
      if (point != block.points.back() + 1)
        return Refuse("the " + std::string(PrintedKindName(block.kind)) + " of set " + block.set + " give element " +
                      std::to_string(id) + " point " + std::to_string(point) + " after point " +
                      std::to_string(block.points.back()));
      ++block.points.back();
      AddTensor(block, values);
      return kestrum::Ok();
    }
    if (point != 1)
      return Refuse("the " + std::string(PrintedKindName(block.kind)) + " of set " + block.set + " begin element " +
                    std::to_string(id) + " at point " + std::to_string(point));
    if (kestrum::Status added = NewElement(block, id); !added) return added;
    block.ownAxes.push_back(ownAxes);
    AddTensor(block, values);
    return kestrum::Ok();
  }

  static void AddTensor(PrintedBlock& block, const double file[6]) {
    double ordered[6];
    InOurOrder(file, ordered);
    block.values.insert(block.values.end(), ordered, ordered + 6);
  }

  const std::string& file_;
  std::vector<PrintedBlock> blocks_;
  std::unordered_set<long> seen_;  // the open block's elements
  bool open_ = false;
  std::size_t values_ = 0;  // lines of values of the open block
  long number_ = 0;
};

}  // namespace

kestrum::Result<std::vector<PrintedBlock>> ReadPrintedBlocks(std::string_view text, const std::string& file) {
  BlockScanner scanner(file);
  std::string_view rest(text);
  long lineNumber = 0;
  while (!rest.empty()) {
    CaeLongStep::Tick();
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (kestrum::Status read = scanner.Line(line, ++lineNumber); !read) return read.problem();
  }
  // The solver ends every line: a last line without its end was cut, perhaps within a number.
  if (!text.empty() && text.back() != '\n')
    return kestrum::Problem{"the printed output ends within a line: it was cut short", file,
                            static_cast<int>(lineNumber)};
  return scanner.Finish();
}

kestrum::Result<std::vector<PointTensors>> PointTensorsOf(const std::vector<PrintedBlock>& blocks, ElementTensor tensor,
                                                          const std::string& file) {
  const PrintedKind kind = tensor == ElementTensor::Stress ? PrintedKind::Stresses : PrintedKind::Strains;
  std::vector<TensorPoints> read;
  std::map<std::string, std::size_t> seen;  // blocks of each set so far
  for (const PrintedBlock& block : blocks) {
    if (block.kind != kind) continue;
    // The text's reader takes the head that ended the block for one of its values.
    if (block.endedByHead)
      return kestrum::Problem{
          std::string("an element's ") + (tensor == ElementTensor::Stress ? "stress" : "strain") + " cannot be read",
          file, static_cast<int>(block.endedByHead)};
    const std::size_t step = seen[block.set]++;
    if (read.size() <= step) read.resize(step + 1);
    read[step].index.reserve(read[step].index.size() + block.elements.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < block.elements.size(); ++i) {
      read[step].Add(block.elements[i], &block.values[from], block.points[i], block.ownAxes[i]);
      from += 6 * static_cast<std::size_t>(block.points[i]);
    }
  }
  std::vector<PointTensors> steps;
  for (TensorPoints& step : read) steps.push_back(std::move(step.read));
  return steps;
}

}  // namespace fea_detail
