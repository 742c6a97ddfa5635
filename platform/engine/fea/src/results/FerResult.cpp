/*
 * Holds finite-element results and the set that owns them. A fixed table of quantity kinds gives
 * each result its name, unit, component names and which displays it allows. A FerResult keeps, per
 * subset, nodal and element tables whose rows are ids and whose values are stored row after row
 * with NumComponents columns. It builds an id index and the nodal column extremes lazily, once per
 * subset, and finds those extremes in fixed-width blocks of rows. FerResultSet owns subsets,
 * results, nodal forces and reaction totals, loads its filed data on first need and walks its
 * results with a shared cursor. Free helpers give display names and turn a meshing-error estimate
 * into warning text.
 */
#include "fea/FerResult.h"
#include "fea/FerState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

#include "amg/CaeMsgCall.h"
#include "fea/FeaMessages.h"
#include "fea/FerResultData.h"
#include "fea/FerSettings.h"
#include "results/UnitText.h"

namespace {

// ---- extremes of a table's columns ------------------------------------------------------------

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Rows taken at a time: each block's extremes are found without branches, and the first row that
// holds a column's extreme is then looked for in the first block reaching it only.
constexpr std::size_t kExtremeBlock = 64;
// Columns taken at a time: as many as a result has.
constexpr std::size_t kExtremeGroup = FerResult::kMaxComponents;

// The first row from `begin` to `end` whose value in the column at `column` is `value`.
std::size_t FirstRowOf(const double* column, std::size_t stride, std::size_t begin, std::size_t end, double value) {
  // Linear scan; `end` comes back when no row in the range holds `value`.
  for (std::size_t n = begin; n < end; ++n)
    if (column[n * stride] == value) return n;
  return end;
}

// Of `Columns` columns at `values` (rows `stride` apart), the row of each one's first smallest and
// first largest finite value, or `rows` when it has none. A fixed count of columns lets each row's
// comparisons run side by side; with the running extremes in memory and a branch per value the
// search read the table at a fraction of the speed.
template <std::size_t Columns>
void GroupExtremes(const double* values, std::size_t rows, std::size_t stride, std::size_t* lows, std::size_t* highs) {
  // lowBlock and highBlock hold the start row of the block where each column's extreme was found,
  // or `rows` while none has been.
  std::array<double, Columns> lowest, highest;
  std::array<std::size_t, Columns> lowBlock, highBlock;
  lowest.fill(kInfinity), highest.fill(-kInfinity), lowBlock.fill(rows), highBlock.fill(rows);
  // Rows go in blocks of kExtremeBlock; with 150 rows the blocks start at 0, 64 and 128, and the
  // last one ends at 150.
  for (std::size_t start = 0; start < rows; start += kExtremeBlock) {
    const std::size_t end = std::min(rows, start + kExtremeBlock);
    std::array<double, Columns> low, high;
    low.fill(kInfinity), high.fill(-kInfinity);
    for (std::size_t n = start; n < end; ++n) {
      const double* row = values + n * stride;
      for (std::size_t c = 0; c < Columns; ++c) {
        // NaN and the infinity on the wrong side stand for no value; selections, not branches.
        const double v = row[c], forLow = v > -kInfinity ? v : kInfinity, forHigh = v < kInfinity ? v : -kInfinity;
        // These ternaries are what the compiler can turn into vector min and max across the
        // columns.
        low[c] = forLow < low[c] ? forLow : low[c];
        high[c] = high[c] < forHigh ? forHigh : high[c];
      }
    }
    for (std::size_t c = 0; c < Columns; ++c) {
      // Strict comparisons keep the earliest block on a tie, so the later FirstRowOf returns the
      // first row overall. A column whose values are all NaN or infinite never beats ±inf and
      // keeps `rows`.
      if (low[c] < lowest[c]) lowest[c] = low[c], lowBlock[c] = start;
      if (high[c] > highest[c]) highest[c] = high[c], highBlock[c] = start;
    }
  }
  for (std::size_t c = 0; c < Columns; ++c) {
    // Both rows start as "none"; only a column with a recorded block is searched again.
    lows[c] = highs[c] = rows;
    if (lowBlock[c] < rows)
      lows[c] = FirstRowOf(values + c, stride, lowBlock[c], std::min(rows, lowBlock[c] + kExtremeBlock), lowest[c]);
    if (highBlock[c] < rows)
      highs[c] = FirstRowOf(values + c, stride, highBlock[c], std::min(rows, highBlock[c] + kExtremeBlock), highest[c]);
  }
}

using GroupSearch = void (*)(const double*, std::size_t, std::size_t, std::size_t*, std::size_t*);

// Builds the table of GroupExtremes<1> up to GroupExtremes<kExtremeGroup>; entry i searches i + 1
// columns.
template <std::size_t... Counts>
constexpr std::array<GroupSearch, sizeof...(Counts)> GroupSearches(std::index_sequence<Counts...>) {
  return {GroupExtremes<Counts + 1>...};
}

// The rows of each of a table's `width` columns' first smallest and first largest finite value
// (`rows` where a column has none), found in one reading of the table.
void ColumnExtremes(const double* values, std::size_t rows, std::size_t width, std::size_t* lows, std::size_t* highs) {
  // Built at compile time, so choosing the search costs an array index.
  static constexpr auto kSearches = GroupSearches(std::make_index_sequence<kExtremeGroup>());
  // Columns are taken in groups of kExtremeGroup, and the last group holds the rest. With a group
  // size of 10, a width of 23 reads as 10, 10 and 3 columns. The stride stays `width` because rows
  // keep their full length. A width of 0 searches nothing.
  for (std::size_t first = 0; first < width; first += kExtremeGroup) {
    const std::size_t count = std::min(kExtremeGroup, width - first);
    kSearches[count - 1](values + first, rows, width, lows + first, highs + first);
  }
}

// One row of the quantity table. A quantity's components are the leading non-null names in
// `components`; unused slots are null.
struct Quantity {
  int type;
  const char* name;
  CaeUnitType unit;
  const char* components[FerResult::kMaxComponents];
  const char* cylindrical[FerResult::kMaxComponents];  // the names in a cylindrical system; null: as above
  // These flags are what CanAverage, CanShowAsColors, CanShowAsDeformation and CanShowAsSymbol
  // report.
  bool average, colors, deformation, symbol;
};

// Element quantities can be averaged at nodes; vectors can be shown as symbols; only the
// displacement deforms the shape.
constexpr Quantity kQuantities[] = {
    {FerQtyStress,
     "Stress",
     CaeUtStress,
     {"Von Mises", "P1", "P2", "P3", "XX", "YY", "ZZ", "XY", "YZ", "ZX"},
     {"Von Mises", "P1", "P2", "P3", "RR", "TT", "ZZ", "RT", "TZ", "ZR"},
     true,
     true,
     false,
     false},
    {FerQtyStrain,
     "Strain",
     CaeUtStrain,
     {"Equivalent", "P1", "P2", "P3", "XX", "YY", "ZZ", "XY", "YZ", "ZX"},
     {"Equivalent", "P1", "P2", "P3", "RR", "TT", "ZZ", "RT", "TZ", "ZR"},
     true,
     true,
     false,
     false},
    {FerQtyDisplacement,
     "Displacement",
     CaeUtLength,
     {"X", "Y", "Z", "Magnitude"},
     {"R", "T", "Z", "Magnitude"},
     false,
     true,
     true,
     true},
    {FerQtyTemperature, "Temperature", CaeUtTemperature, {"Temperature"}, {}, false, true, false, false},
    {FerQtyHeatFlux,
     "Heat Flux",
     CaeUtHeatFlux,
     {"X", "Y", "Z", "Magnitude"},
     {"R", "T", "Z", "Magnitude"},
     true,
     true,
     false,
     true},
    {FerQtyStrainEnergy, "Strain Energy", CaeUtStress, {"Density"}, {}, true, true, false, false},
    // The estimate is of the stresses, the mode shapes or the heat flux by analysis: one name for all.
    {FerQtyErrorEstimate, "Error Estimate", CaeUtNone, {"Error Estimate"}, {}, false, true, false, false},
    {FerQtyElementEnergy, "Element Strain Energy", CaeUtEnergy, {"Energy"}, {}, false, true, false, false},
    // Forces at the nodes where loads act, drawn as arrows there. Not as colours: the corners of a
    // quadratic face carry none of its load, so no element face has a value at every corner.
    {FerQtyAppliedLoad,
     "Applied Load",
     CaeUtForce,
     {"X", "Y", "Z", "Magnitude"},
     {"R", "T", "Z", "Magnitude"},
     false,
     false,
     false,
     true},
    // Forces at the restrained nodes, drawn as arrows there; as colours, their size on the faces
    // whose corners are all restrained.
    {FerQtyReactionForce,
     "Reaction Force",
     CaeUtForce,
     {"X", "Y", "Z", "Magnitude"},
     {"R", "T", "Z", "Magnitude"},
     false,
     true,
     false,
     true},
    {FerQtyMaterial, "Material", CaeUtNone, {"Density"}, {}, false, true, false, false},
};

// Linear search of kQuantities; null for a type the table lacks, and every caller then falls back
// to empty or false.
const Quantity* FindQuantity(int type) {
  for (const Quantity& q : kQuantities)
    if (q.type == type) return &q;
  return nullptr;
}

}  // namespace

// Nonzero only for the six types listed. Stress, Strain, Heat Flux, Element Strain Energy and
// Material are not among them.
int FerIsNodalOnly(int quantityType) {
  return quantityType == FerQtyDisplacement || quantityType == FerQtyTemperature ||
         quantityType == FerQtyStrainEnergy || quantityType == FerQtyErrorEstimate ||
         quantityType == FerQtyAppliedLoad || quantityType == FerQtyReactionForce;
}

// SetQuantityType also gives the result its table name while it has none.
FerResult::FerResult(int quantityType) { SetQuantityType(quantityType); }

// Only kInfoMinMax is answered; other kinds leave `info` cleared and return 0. The component is
// the lowest set bit of the mask, so a mask of 0b100 picks component 2, and an empty mask picks 0.
// The unnamed argument is ignored.
int FerResult::GetInfo(FerInfo& info, int infoType, int, const FerDataSetting& data, int subset, double scale) const {
  info.Clear();
  if (infoType != kInfoMinMax) return 0;
  int component = 0;
  while (component < kMaxComponents && !(data.component & (1 << component))) ++component;
  if (component == kMaxComponents) component = 0;
  // `subset` counts from 1 here, while the node tables count from 0.
  const int index = subset - 1;
  if (index < 0 || index >= NumNodalSubsets() || component >= NumComponents()) return 0;
  const std::vector<long>& ids = NodeIds(index);
  const std::vector<double>& values = NodeValues(index);
  const int components = NumComponents();
  std::size_t low = ids.size(), high = ids.size();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const double v = values[i * components + component];
    // Non-finite values are skipped. Strict comparisons keep the first row on a tie.
    if (!std::isfinite(v)) continue;
    if (low == ids.size() || v < values[low * components + component]) low = i;
    if (high == ids.size() || v > values[high * components + component]) high = i;
  }
  // With no finite value nothing is added, and 0 is returned.
  if (low == ids.size()) return 0;
  // The minimum is added before the maximum, each scaled and paired with its node id, so the
  // result is 2.
  info.Add(values[low * components + component] * scale, ids[low]);
  info.Add(values[high * components + component] * scale, ids[high]);
  return info.NumItems();
}

// Matches the table names exactly, case included; 0 when none matches.
int FerResult::NameToType(const CaeString& name) {
  for (const Quantity& q : kQuantities)
    if (name == q.name) return q.type;
  return 0;
}

// The owning set, when there is one, is told before the value changes.
void FerResultSubSet::SetValue(double value) {
  if (set_) set_->AboutToChange();
  value_ = value;
}

// Only records the counts; unlike the setters below, it does not call AboutToChange.
void FerResult::SetCountsOfValues(int entities, int subsets) {
  entityCount_ = entities;
  subSetCount_ = subsets;
}

void FerResult::SetQuantityType(int type) {
  // The change is announced before the type is replaced. A name already given is kept; an unknown
  // type leaves an empty name empty.
  AboutToChange();
  quantityType_ = type;
  if (name_.IsEmpty())
    if (const Quantity* q = FindQuantity(type)) name_ = CaeString(q->name);
}

CaeUnitType FerResult::UnitType() const {
  const Quantity* q = FindQuantity(quantityType_);
  return q ? q->unit : CaeUtNone;
}

// Empty for an unknown type, an index outside 0..kMaxComponents-1, or an unused slot.
CaeString FerResult::CompName(int i) const {
  const Quantity* q = FindQuantity(quantityType_);
  if (!q || i < 0 || i >= kMaxComponents || !q->components[i]) return CaeString();
  return CaeString(q->components[i]);
}

// All kMaxComponents slots are written, with empty strings where there is no name.
int FerResult::GetComponentNames(CaeString names[kMaxComponents], int cylindrical) const {
  const Quantity* q = FindQuantity(quantityType_);
  int count = 0;
  for (int i = 0; i < kMaxComponents; ++i) {
    const char* name = nullptr;
    // Cylindrical names are used only when the quantity has them; Temperature, for example, has
    // none and keeps its Cartesian name.
    if (q) name = (cylindrical && q->cylindrical[0]) ? q->cylindrical[i] : q->components[i];
    names[i] = CaeString(name);
    // Counts only the unbroken run of names from slot 0: `count` stops growing at the first null.
    // Stress gives 10 and Displacement gives 4.
    if (name && count == i) ++count;
  }
  return count;
}

int FerResult::CanAverage() const {
  const Quantity* q = FindQuantity(quantityType_);
  return q && q->average;
}

int FerResult::CanShowAsColors() const {
  const Quantity* q = FindQuantity(quantityType_);
  return q && q->colors;
}

int FerResult::CanShowAsDeformation() const {
  const Quantity* q = FindQuantity(quantityType_);
  return q && q->deformation;
}

int FerResult::CanShowAsSymbol() const {
  const Quantity* q = FindQuantity(quantityType_);
  return q && q->symbol;
}

// Always reads the Cartesian names; the cylindrical ones have the same count wherever the table
// gives them. An unknown type has 0 components.
int FerResult::NumComponents() const {
  int count = 0;
  while (count < kMaxComponents && !CompName(count).IsEmpty()) ++count;
  return count;
}

void FerResult::SetNodalData(int subset, std::vector<long> ids, std::vector<double> values) {
  CAE_CHECK_GE(subset, 0);
  // A row holds NumComponents values per id. For Displacement, 5 ids need 20 values.
  CAE_CHECK_EQ(values.size(), ids.size() * static_cast<std::size_t>(NumComponents()));
  // Subsets skipped by a higher index are left as empty tables.
  if (static_cast<int>(nodal_.size()) <= subset) nodal_.resize(subset + 1);
  nodal_[subset].ids = std::move(ids);
  nodal_[subset].values = std::move(values);
  // A once_flag cannot be reset, so a fresh one makes Lookup rebuild the index for the new ids.
  // The new summary likewise makes NodeExtremes and RowsAreMeshNodes start over.
  nodal_[subset].index.clear();
  nodal_[subset].indexed = std::make_shared<std::once_flag>();
  nodal_[subset].summary = std::make_shared<Nodal::Summary>();
  // Values are not filed with the set: loading them is no change of its record.
  SetCountsOfValues(static_cast<int>(nodal_[subset].ids.size()), NumNodalSubsets());
}

// Out-of-range subsets get a shared empty vector, so callers always receive a reference.
const std::vector<long>& FerResult::NodeIds(int subset) const {
  static const std::vector<long> none;
  return subset >= 0 && subset < NumNodalSubsets() ? nodal_[subset].ids : none;
}

const std::vector<double>& FerResult::NodeValues(int subset) const {
  static const std::vector<double> none;
  return subset >= 0 && subset < NumNodalSubsets() ? nodal_[subset].values : none;
}

bool FerResult::NodeValue(int subset, long id, int component, double& value) const {
  if (subset < 0 || subset >= NumNodalSubsets() || component < 0 || component >= NumComponents()) return false;
  return Lookup(nodal_[subset], NumComponents(), id, component, value);
}

// The first lookup on a subset builds its id-to-row map, once even when threads race. With a
// repeated id, the later row wins. An id that is missing returns false and leaves `value`
// untouched.
bool FerResult::Lookup(const Nodal& data, int components, long id, int component, double& value) {
  std::call_once(*data.indexed, [&data] {
    for (std::size_t i = 0; i < data.ids.size(); ++i) data.index[data.ids[i]] = i;
  });
  auto found = data.index.find(id);
  if (found == data.index.end()) return false;
  // The row index times the width plus the column; with 4 components, row 3 and component 1 read
  // element 13.
  value = data.values[found->second * components + component];
  return true;
}

// Works like SetNodalData, except that element tables keep no extremes summary.
void FerResult::SetElementData(int subset, std::vector<long> ids, std::vector<double> values) {
  CAE_CHECK_GE(subset, 0);
  CAE_CHECK_EQ(values.size(), ids.size() * static_cast<std::size_t>(NumComponents()));
  if (static_cast<int>(elemental_.size()) <= subset) elemental_.resize(subset + 1);
  elemental_[subset].ids = std::move(ids);
  elemental_[subset].values = std::move(values);
  elemental_[subset].index.clear();
  elemental_[subset].indexed = std::make_shared<std::once_flag>();
  // Values are not filed with the set: loading them is no change of its record.
  SetCountsOfValues(static_cast<int>(elemental_[subset].ids.size()), NumElementSubsets());
}

const std::vector<double>& FerResult::ElementValues(int subset) const {
  static const std::vector<double> none;
  return subset >= 0 && subset < NumElementSubsets() ? elemental_[subset].values : none;
}

// Moves both tables out of `other` and clears them, so `other` is left holding no subsets. Counts
// and quantity type are not touched.
void FerResult::TakeValues(FerResult& other) {
  nodal_ = std::move(other.nodal_);
  elemental_ = std::move(other.elemental_);
  other.nodal_.clear();
  other.elemental_.clear();
}

const std::vector<long>& FerResult::ElementIds(int subset) const {
  static const std::vector<long> none;
  return subset >= 0 && subset < NumElementSubsets() ? elemental_[subset].ids : none;
}

bool FerResult::ElementValue(int subset, long id, int component, double& value) const {
  if (subset < 0 || subset >= NumElementSubsets() || component < 0 || component >= NumComponents()) return false;
  return Lookup(elemental_[subset], NumComponents(), id, component, value);
}

// Unlike NodeExtremes, nothing is skipped as non-finite, and the scan starts from the first row's
// value and steps by the row width. An empty table gives false.
bool FerResult::Range(int subset, int component, double& minimum, double& maximum) const {
  const int n = NumComponents();
  if (subset < 0 || subset >= NumNodalSubsets() || component < 0 || component >= n) return false;
  const std::vector<double>& values = nodal_[subset].values;
  if (values.empty()) return false;
  minimum = maximum = values[component];
  for (std::size_t i = component; i < values.size(); i += n) {
    minimum = std::min(minimum, values[i]);
    maximum = std::max(maximum, values[i]);
  }
  return true;
}

// Worked out once per subset. The returned pointer points into the subset's summary, which
// SetNodalData replaces.
const FerResult::NodalExtremes* FerResult::NodeExtremes(int subset) const {
  if (subset < 0 || subset >= NumNodalSubsets()) return nullptr;
  const Nodal& data = nodal_[static_cast<std::size_t>(subset)];
  std::call_once(data.summary->made, [&data, components = static_cast<std::size_t>(NumComponents())] {
    NodalExtremes& made = data.summary->extremes;
    const std::vector<double>& values = data.values;
    // With no components there are no rows, which also avoids dividing by zero.
    const std::size_t rows = components ? values.size() / components : 0;
    // Slots beyond the components keep `rows`, meaning none; so does any column without a finite
    // value.
    made.lowRow.fill(rows);
    made.highRow.fill(rows);
    ColumnExtremes(values.data(), rows, components, made.lowRow.data(), made.highRow.data());
    // A column without a finite value reports +inf as its low and -inf as its high.
    made.low.fill(kInfinity);
    made.high.fill(-kInfinity);
    for (std::size_t c = 0; c < components; ++c) {
      if (made.lowRow[c] < rows) made.low[c] = values[made.lowRow[c] * components + c];
      if (made.highRow[c] < rows) made.high[c] = values[made.highRow[c] * components + c];
    }
    // The largest squared length of the first three components over the rows where all three are
    // finite. It is computed only when a row has at least three values.
    for (std::size_t row = 0; components >= 3 && row < rows; ++row) {
      const double* u = &values[row * components];
      if (std::isfinite(u[0]) && std::isfinite(u[1]) && std::isfinite(u[2])) {
        const double square = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
        made.largestSquare = made.largestSquare < square ? square : made.largestSquare;
      }
    }
  });
  return &data.summary->extremes;
}

// Reports whether the subset's ids equal the mesh's node ids in the same order, so row i can stand
// for node i. The mutex guards the cached answer. It is recomputed when the mesh object or its
// node count changes; the summary keeps only a weak reference to the mesh.
bool FerResult::RowsAreMeshNodes(int subset, const std::shared_ptr<const FerMesh>& mesh) const {
  if (subset < 0 || subset >= NumNodalSubsets() || !mesh) return false;
  const Nodal& data = nodal_[static_cast<std::size_t>(subset)];
  Nodal::Summary& summary = *data.summary;
  const std::lock_guard<std::mutex> lock(summary.lock);
  if (summary.mesh.lock() != mesh || summary.meshNodes != mesh->nodeIds.size()) {
    summary.mesh = mesh;
    summary.meshNodes = mesh->nodeIds.size();
    summary.rowsAreNodes = data.ids == mesh->nodeIds;
  }
  return summary.rowsAreNodes;
}

FerResultSet::FerResultSet() = default;

// The name is set in the body too (see AnlModel's constructor).
FerResultSet::FerResultSet(const CaeString& name) : CaeName(name) { Name(name); }

FerResultSet::~FerResultSet() = default;

// Allowed only on a set that has no subsets or results yet.
int FerResultSet::Create(const CaeString& name) {
  CAE_CHECK(subSets_.empty() && results_.empty());
  AboutToChange();
  Name(name);
  return 1;
}

const std::string& FerResultSet::DataFolder() const {
  static const std::string none;
  return dataFolder_ ? *dataFolder_ : none;
}

// A loaded mesh means the data is already in, so this returns at once. A recorded problem stops
// any retry and any second report.
bool FerResultSet::LoadData(DataUse use) {
  if (mesh_) return true;
  if (!dataProblem_.empty()) return false;
  if (dataFile_.IsEmpty() || DataFolder().empty()) {
    dataProblem_ = "The result set \"" + Name().Str() + "\" has no data filed with the drawing.";
  } else {
    const std::filesystem::path path = std::filesystem::path(DataFolder()) / dataFile_.Str();
    // A refusal is shown to the user when the data is meant to be shown, and otherwise goes out as
    // a message. In both cases the text is kept in dataProblem_.
    if (const kestrum::Status read = FerResultData::Read(path, *this); !read) {
      if (use == DataUse::Shown)
        FerReader::ReportRefused(CaeString(path.string()), read.problem().message);
      else
        CaeMsgCall::Message(1, kFeaMsgResultsDamaged, {CaeString(path.string()), CaeString(read.problem().message)});
      dataProblem_ = "The data of the result set \"" + Name().Str() + "\" could not be read: " + read.problem().message;
    }
  }
  // Success is judged by mesh_ being set after the read, not by the status alone.
  return mesh_ != nullptr;
}

// The pointer is into subSets_, so a later AddSubSet that grows the vector moves the subsets it
// points to.
FerResultSubSet* FerResultSet::GetSubSet(int index) const {
  // The set owns its subsets as it owns its results: a const set hands them out as they are.
  return index >= 0 && index < NumSubSets() ? const_cast<FerResultSubSet*>(&subSets_[index]) : nullptr;
}

// Takes ownership of `subSet`, copies it into the vector and deletes the original on return, so
// the caller's pointer is dead afterwards.
void FerResultSet::AddSubSet(FerResultSubSet* subSet) {
  CAE_CHECK(subSet);
  const std::unique_ptr<FerResultSubSet> owned(subSet);
  AboutToChange();
  subSets_.push_back(*owned);
  subSets_.back().set_ = this;
}

// Replaces all subsets and results and points them back at this set. It drops the loaded mesh,
// forces, reactions and meshing error, so the next LoadData reads again unless a problem is
// already recorded.
void FerResultSet::Restore(std::vector<FerResultSubSet> subSets, std::vector<std::unique_ptr<FerResult>> results) {
  for (const auto& result : results) CAE_CHECK(result);
  AboutToChange();
  subSets_ = std::move(subSets);
  results_ = std::move(results);
  for (FerResultSubSet& subSet : subSets_) subSet.set_ = this;
  for (const auto& result : results_) result->set_ = this;
  mesh_.reset();
  forces_.clear();
  reactions_.clear();
  meshingError_.reset();
  cursor_ = 0;
}

void FerResultSet::SetNodalForces(int subset, NodalForces forces) {
  CAE_CHECK_GE(subset, 0);
  // Three values per node id.
  CAE_CHECK_EQ(forces.values.size(), forces.ids.size() * 3);
  if (static_cast<int>(forces_.size()) <= subset) forces_.resize(static_cast<std::size_t>(subset) + 1);
  forces_[static_cast<std::size_t>(subset)] = std::move(forces);
}

const FerResultSet::NodalForces& FerResultSet::GetNodalForces(int subset) const {
  static const NodalForces none;
  return subset >= 0 && subset < NumForceSubsets() ? forces_[static_cast<std::size_t>(subset)] : none;
}

// Subsets skipped by a higher index are left as empty lists.
void FerResultSet::SetReactionTotals(int subset, std::vector<RestraintReaction> totals) {
  CAE_CHECK_GE(subset, 0);
  if (static_cast<int>(reactions_.size()) <= subset) reactions_.resize(static_cast<std::size_t>(subset) + 1);
  reactions_[static_cast<std::size_t>(subset)] = std::move(totals);
}

const std::vector<FerResultSet::RestraintReaction>& FerResultSet::ReactionTotals(int subset) const {
  static const std::vector<RestraintReaction> none;
  return subset >= 0 && subset < NumReactionSubsets() ? reactions_[static_cast<std::size_t>(subset)] : none;
}

// The set takes ownership of `result`.
void FerResultSet::AddResult(FerResult* result) {
  CAE_CHECK(result);
  AboutToChange();
  result->set_ = this;
  results_.emplace_back(result);
}

// The one shared cursor means two walks over the results must not interleave.
FerResult* FerResultSet::FirstResult() {
  cursor_ = 0;
  return results_.empty() ? nullptr : results_.front().get();
}

// With three results, FirstResult gives 0, then 1 and 2, then null, and the cursor stays at 3. On
// an empty set it returns null at once.
FerResult* FerResultSet::NextResult() {
  if (cursor_ + 1 >= results_.size()) {
    cursor_ = results_.size();
    return nullptr;
  }
  return results_[++cursor_].get();
}

// The first result of the type wins; null when none has it.
FerResult* FerResultSet::FindResult(int quantityType) const {
  for (const auto& result : results_)
    if (result->QuantityType() == quantityType) return result.get();
  return nullptr;
}

// --- FerMesh -------------------------------------------------------------------------------

int FerMesh::NodesOf(int type) {
  // Indexed by element type code from 1 to kBeam3; slot 0 is unused, and other codes give 0.
  static constexpr int kNodes[] = {0, 8, 6, 4, 20, 15, 10, 3, 6, 4, 8, 2, 3};
  return type >= 1 && type <= kBeam3 ? kNodes[type] : 0;
}

CaeString FerUnitText(CaeUnitType type) { return fea_detail::UnitTypeText(type); }

// At most three warnings: body error, peak, and thin wall. None when the set has no meshing error.
std::vector<std::string> FerMeshingErrorWarnings(const FerResultSet& set) {
  std::vector<std::string> warnings;
  const std::optional<FerResultSet::MeshingError>& error = set.GetMeshingError();
  if (!error) return warnings;
  // Lengths in the host's unit, with its name (none where the host names no unit).
  std::string unit = FerUnitText(CaeUtLength).Str();
  // A host unit of " mm " becomes " mm", so a length reads "2.5 mm"; an empty unit name adds
  // nothing.
  unit.erase(0, unit.find_first_not_of(' '));
  unit.erase(unit.find_last_not_of(' ') + 1);
  if (!unit.empty()) unit.insert(0, " ");
  const auto number = [](double native) {
    // Native lengths are converted to the host unit and printed with four significant digits.
    return CaeString::Format("%.4g", CaeUnit::NativeToHost(CaeUtLength, native)).Str();
  };
  const auto length = [&](double native) { return number(native) + unit; };
  const auto place = [&](const std::array<double, 3>& at) {
    return "(" + number(at[0]) + ", " + number(at[1]) + ", " + number(at[2]) + ")" + unit;
  };
  if (error->body > error->allowed)
    warnings.push_back(CaeString::Format("Warning: the design doctor estimates the meshing error over the body at "
                                         "%.3g %%, more than the %g %% it allows. Refine the mesh before relying on "
                                         "the results.",
                                         error->body, error->allowed)
                           .Str());
  using Peak = FerResultSet::MeshingError::Peak;
  // A peak at a sharp inner corner takes the place of the peak-error warning, since its error is
  // not judged.
  if (error->peakPlace == Peak::AtSharpInnerCorner)
    warnings.push_back("Warning: the peak von Mises stress sits at a sharp inner corner, at " + place(error->peakAt) +
                       ", where it grows without end as the mesh is refined. Round the corner, or judge the stress "
                       "away from it.");
  else if (error->peakPlace == Peak::Judged && error->peak > kFerPeakErrorPerAllowed * error->allowed)
    warnings.push_back(
        CaeString::Format("Warning: the design doctor estimates the error of the peak von Mises stress "
                          "at %.3g %%, more than twice the %g %% it allows. Refine the mesh at the peak, at ",
                          error->peak, error->allowed)
            .Str() +
        place(error->peakAt) + ", before relying on it.");
  // A positive thinWall marks that a thin bending wall was found. The suggested element size is
  // that thickness divided by kFerLinearElementsThroughBendingWall.
  if (error->thinWall > 0.0)
    warnings.push_back(
        "Warning: the design doctor finds linear elements, fewer than three through a wall " + length(error->thinWall) +
        " thick that bends, which makes it far too stiff. Mesh the body with quadratic elements, or "
        "with elements of at most " +
        length(error->thinWall / kFerLinearElementsThroughBendingWall) + ", before relying on the results.");
  return warnings;
}

// Display names, with "Result" for any type not listed.
const char* FerQuantityName(int quantityType) {
  switch (quantityType) {
    case FerQtyStress: return "Stress";
    case FerQtyStrain: return "Strain";
    case FerQtyDisplacement: return "Displacement";
    case FerQtyTemperature: return "Temperature";
    case FerQtyHeatFlux: return "Heat Flux";
    case FerQtyStrainEnergy: return "Strain Energy";
    case FerQtyErrorEstimate: return "Error Estimate";
    case FerQtyElementEnergy: return "Element Energy";
    case FerQtyAppliedLoad: return "Applied Load";
    case FerQtyReactionForce: return "Reaction Force";
    case FerQtyMaterial: return "Material";
    default: return "Result";
  }
}

bool FerScalesWithModeShape(int quantityType) {
  return quantityType == FerQtyDisplacement || quantityType == FerQtyStress || quantityType == FerQtyStrain ||
         quantityType == FerQtyStrainEnergy || quantityType == FerQtyElementEnergy;
}

// Displacement gets its own title; every other type gets its display name with a mode suffix.
std::string FerModeQuantityName(int quantityType) {
  if (quantityType == FerQtyDisplacement) return "Mode shape (normalised)";
  return std::string(FerQuantityName(quantityType)) + " (normalised mode)";
}

// The setting's result is taken as a quantity type.
int FerSymbolSetting::NodalOnly() const { return FerIsNodalOnly(GetResult()); }
