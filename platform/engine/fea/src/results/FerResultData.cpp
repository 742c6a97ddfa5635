/*
 * Writes and reads the binary result data file: eight magic bytes, a version, the mesh, each
 * result's nodal and element subsets, the solver's nodal forces, and the restraints' reaction
 * totals, followed by an FNV-1a 64-bit checksum of everything before it. Writer builds the whole
 * file in memory, and Write hands it to an atomic file write. Read checks the file's identity
 * against the one the drawing recorded, then the magic, checksum and version, and parses
 * everything into side buffers through Reader. The set receives no values until every byte is
 * consumed and CheckValues finds nothing wrong, so a refused file leaves the set's results as they
 * were.
 */
#include "fea/FerResultData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "amg/CaeProgress.h"
#include "fea/FerResult.h"
#include "kestrum/atomic_file.h"
#include "kestrum/text.h"
#include "results/ResultChecks.h"

namespace {

// Read compares these first bytes before it computes the checksum.
constexpr char kMagic[8] = {'K', 'R', 'E', 'S', 'D', 'A', 'T', 'A'};
// Version 2 added each nodal subset's mark of whether it covers the mesh and the solver's nodal
// forces; a file of version 1 is still read, without the checks these allow (its nodal values must
// still name nodes of the mesh, each once). Version 3 added the restraints' reaction totals; an
// older file has none.
constexpr std::uint32_t kVersion = 3;
// The oldest version Read accepts; anything outside kFirstVersion..kVersion is refused as damaged.
constexpr std::uint32_t kFirstVersion = 1;
// Read refuses any name longer than this before it copies the bytes.
constexpr std::uint32_t kMaxNameLength = 4096;

// Collects the file in memory; nothing reaches the disk until Finish's result is passed to the
// atomic write.
class Writer {
 public:
  template <class T>
  void Put(T value) {
    // Put copies the value's bytes as they lie in memory, in the machine's own byte order, so only
    // trivially copyable types may be written.
    static_assert(std::is_trivially_copyable_v<T>);
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  // PutAll writes the count as a uint64 and then each value converted to Stored, so a `long` id
  // always takes eight bytes in the file whatever the platform's width.
  template <class Stored, class T>
  void PutAll(const std::vector<T>& values) {
    Put<std::uint64_t>(values.size());
    for (const T& v : values) {
      CaeLongStep::Tick();
      Put<Stored>(static_cast<Stored>(v));
    }
  }
  // The text is stored as a uint32 length followed by its bytes, with no terminator.
  void PutText(const std::string& text) {
    Put<std::uint32_t>(static_cast<std::uint32_t>(text.size()));
    bytes_ += text;
  }
  // The checksum covers every byte before it, the magic included, and Read recomputes it over
  // everything except the last eight bytes.
  std::string Finish() {
    Put<std::uint64_t>(Fnv1a64(bytes_));
    return std::move(bytes_);
  }

 private:
  std::string bytes_;
};

// Reads what the writer wrote; the first fault stops it and is kept as the reason.
class Reader {
 public:
  // Reader only views the bytes, so the caller must keep them alive for as long as it reads.
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Ok() const { return why_.empty(); }
  const std::string& Why() const { return why_; }
  // Only the first reason is kept, so Why reports the earliest fault even when later reads fail
  // too.
  void Fail(const std::string& why) {
    if (why_.empty()) why_ = why;
  }
  std::size_t Left() const { return bytes_.size() - at_; }

  template <class T>
  T Get() {
    // Once the reader has failed, Get returns a zero value, so callers can keep reading and test
    // Ok once at the end.
    T value{};
    if (!Ok()) return value;
    if (Left() < sizeof value) {
      Fail("the file ends too early");
      return value;
    }
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    if constexpr (std::is_floating_point_v<T>)
      if (!std::isfinite(value)) Fail("a value is not a finite number");
    return value;
  }
  // A count of entries of `entrySize` bytes each, bounded by what the file still holds.
  std::size_t Count(std::size_t entrySize) {
    const auto count = Get<std::uint64_t>();
    // With 100 bytes left and 32-byte entries at most 3 entries fit, so a stored count of 4 fails
    // before anything is allocated.
    if (Ok() && count > Left() / entrySize) Fail("a count is larger than the file");
    return Ok() ? static_cast<std::size_t>(count) : 0;
  }
  template <class Stored, class T>
  std::vector<T> GetAll(std::size_t count) {
    std::vector<T> values;
    // The bound uses the stored width, so reserve never asks for more entries than the remaining
    // bytes could hold.
    if (!Ok() || count > Left() / sizeof(Stored)) {
      Fail("a count is larger than the file");
      return values;
    }
    values.reserve(count);
    // The loop stops at the first failure and leaves a short vector; the caller finds the fault
    // through Ok.
    for (std::size_t i = 0; i < count && Ok(); ++i) {
      CaeLongStep::Tick();
      values.push_back(static_cast<T>(Get<Stored>()));
    }
    return values;
  }
  std::string GetText() {
    const auto length = Get<std::uint32_t>();
    // A length must fit both the name limit and the bytes left; otherwise nothing is copied.
    if (Ok() && (length > kMaxNameLength || length > Left())) Fail("a name is too long");
    if (!Ok()) return {};
    std::string text(bytes_.substr(at_, length));
    at_ += length;
    return text;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::string why_;
};

// Only the ids carry a count; the reader infers the number of values as ids times components, so
// `values` must have exactly that many.
void PutValues(Writer& out, const std::vector<long>& ids, const std::vector<double>& values) {
  out.PutAll<std::int64_t>(ids);
  for (double v : values) out.Put<double>(v);
}

// Coordinates and element types have no count of their own: three per node and one per element.
// elementStarts is not stored and is rebuilt from the types on reading.
void PutMesh(Writer& out, const FerMesh& mesh) {
  out.PutAll<std::int64_t>(mesh.nodeIds);
  for (double c : mesh.coordinates) out.Put<double>(c);
  out.PutAll<std::int64_t>(mesh.elementIds);
  for (int type : mesh.elementTypes) out.Put<std::int32_t>(type);
  out.PutAll<std::int64_t>(mesh.elementNodes);
}

std::shared_ptr<FerMesh> GetMesh(Reader& in) {
  auto mesh = std::make_shared<FerMesh>();
  // Each node id is followed by three coordinate doubles, so the bound on the count covers them
  // too.
  mesh->nodeIds = in.GetAll<std::int64_t, long>(in.Count(8 + 3 * 8));
  mesh->coordinates = in.GetAll<double, double>(mesh->nodeIds.size() * 3);
  // Each element entry is an int64 id plus an int32 type.
  mesh->elementIds = in.GetAll<std::int64_t, long>(in.Count(8 + 4));
  mesh->elementTypes = in.GetAll<std::int32_t, int>(mesh->elementIds.size());
  mesh->elementNodes = in.GetAll<std::int64_t, long>(in.Count(8));
  // Each element takes as many node entries as its type has nodes; together exactly all of them.
  std::size_t start = 0;
  // The nodes of element e occupy [elementStarts[e], elementStarts[e+1]); a tet with 4 nodes
  // followed by a 3-node triangle gives 0, 4, 7, and 7 must equal elementNodes.size().
  mesh->elementStarts.push_back(0);
  for (int type : mesh->elementTypes) {
    const int nodes = FerMesh::NodesOf(type);
    // An unknown type adds no nodes, but the failure is recorded and stops the checks that follow.
    if (nodes <= 0) in.Fail("an element has a type the engine does not know");
    start += static_cast<std::size_t>(std::max(nodes, 0));
    mesh->elementStarts.push_back(start);
  }
  if (in.Ok() && start != mesh->elementNodes.size()) in.Fail("the elements do not use the node entries given");
  // Whoever draws or reads the mesh looks each corner up among its nodes.
  if (in.Ok()) {
    // A sorted copy lets each corner be found by binary search.
    std::vector<long> known = mesh->nodeIds;
    std::sort(known.begin(), known.end());
    for (std::size_t e = 0; e < mesh->elementIds.size() && in.Ok(); ++e) {
      CaeLongStep::Tick();
      for (std::size_t k = mesh->elementStarts[e]; k < mesh->elementStarts[e + 1]; ++k)
        if (!std::binary_search(known.begin(), known.end(), mesh->elementNodes[k])) {
          in.Fail("element " + std::to_string(mesh->elementIds[e]) + " names node " +
                  std::to_string(mesh->elementNodes[k]) + ", which the mesh does not hold");
          // The break leaves the element's corners, and the outer loop then ends on the failed
          // reader.
          break;
        }
    }
  }
  return mesh;
}

// Whether a nodal subset gives every node of the mesh one value and names no other node.
bool CoversMesh(const fea_detail::MeshNodes& nodes, const std::vector<long>& ids) {
  // Cover reports nodes the ids miss, ids the mesh lacks, and ids that appear twice; any one of
  // these makes the subset not whole.
  const fea_detail::NodeCoverage coverage = nodes.Cover(ids);
  return !coverage.missing && !coverage.unknown && !coverage.repeated;
}

// One result's values as read, applied only once the whole file was read and checked.
struct ResultValues {
  std::string name;
  int quantity = 0, components = 0;
  std::vector<std::vector<long>> nodeIds, elementIds;
  std::vector<std::vector<double>> nodeValues, elementValues;
  std::vector<bool> nodesWhole;  // per nodal subset: marked as covering the mesh
};

// Nodal subsets carry their mark of covering the mesh from version 2 on, kept in `whole`.
void GetSubsets(Reader& in, int components, std::vector<std::vector<long>>& ids,
                std::vector<std::vector<double>>& values, std::vector<bool>* whole) {
  // Each subset needs at least its eight-byte count, so more subsets than Left()/8 cannot fit.
  const auto subsets = in.Get<std::uint32_t>();
  if (in.Ok() && subsets > in.Left() / 8) in.Fail("a count is larger than the file");
  for (std::uint32_t s = 0; s < subsets && in.Ok(); ++s) {
    // Each node entry is an id plus `components` doubles, and the count is bounded by that size.
    ids.push_back(in.GetAll<std::int64_t, long>(in.Count(8 + 8 * static_cast<std::size_t>(components))));
    values.push_back(in.GetAll<double, double>(ids.back().size() * static_cast<std::size_t>(components)));
    // A null `whole` means element subsets or a version-1 file, so no mark byte follows.
    if (!whole) continue;
    const auto mark = in.Get<std::uint8_t>();
    // A mark byte other than 0 or 1 is damage.
    if (in.Ok() && mark > 1) in.Fail("a subset's mark of covering the mesh is neither yes nor no");
    whole->push_back(mark == 1);
  }
}

// Forces always carry three values per node and store no component count; GetForces reads three.
void PutForces(Writer& out, const FerResultSet& set) {
  out.Put<std::uint32_t>(static_cast<std::uint32_t>(set.NumForceSubsets()));
  for (int s = 0; s < set.NumForceSubsets(); ++s)
    PutValues(out, set.GetNodalForces(s).ids, set.GetNodalForces(s).values);
}

std::vector<FerResultSet::NodalForces> GetForces(Reader& in) {
  std::vector<FerResultSet::NodalForces> forces;
  const auto subsets = in.Get<std::uint32_t>();
  if (in.Ok() && subsets > in.Left() / 8) in.Fail("a count is larger than the file");
  for (std::uint32_t s = 0; s < subsets && in.Ok(); ++s) {
    FerResultSet::NodalForces& f = forces.emplace_back();
    f.ids = in.GetAll<std::int64_t, long>(in.Count(8 + 3 * 8));
    // Three force values are read for each node id.
    f.values = in.GetAll<double, double>(f.ids.size() * 3);
  }
  return forces;
}

using ReactionTotals = std::vector<std::vector<FerResultSet::RestraintReaction>>;

// Each total is stored as the restraint's name as text followed by its three force doubles.
void PutReactionTotals(Writer& out, const FerResultSet& set) {
  out.Put<std::uint32_t>(static_cast<std::uint32_t>(set.NumReactionSubsets()));
  for (int s = 0; s < set.NumReactionSubsets(); ++s) {
    const std::vector<FerResultSet::RestraintReaction>& totals = set.ReactionTotals(s);
    out.Put<std::uint64_t>(totals.size());
    for (const FerResultSet::RestraintReaction& total : totals) {
      out.PutText(total.restraint.Str());
      for (double f : total.force) out.Put<double>(f);
    }
  }
}

ReactionTotals GetReactionTotals(Reader& in) {
  ReactionTotals totals;
  const auto subsets = in.Get<std::uint32_t>();
  if (in.Ok() && subsets > in.Left() / 8) in.Fail("a count is larger than the file");
  for (std::uint32_t s = 0; s < subsets && in.Ok(); ++s) {
    std::vector<FerResultSet::RestraintReaction>& subset = totals.emplace_back();
    // An entry is at least a four-byte name length and three doubles, even when the name is empty.
    const std::size_t count = in.Count(4 + 3 * 8);
    for (std::size_t r = 0; r < count && in.Ok(); ++r) {
      FerResultSet::RestraintReaction& total = subset.emplace_back();
      total.restraint = CaeString(in.GetText());
      for (double& f : total.force) f = in.Get<double>();
    }
  }
  return totals;
}

// Returns the first read result of the quantity, or null when the file has none.
const ResultValues* FindValues(const std::vector<ResultValues>& values, int quantity) {
  for (const ResultValues& v : values)
    if (v.quantity == quantity) return &v;
  return nullptr;
}

// The data checked against themselves before any is taken: each nodal subset marked as covering
// the mesh has a value at every node, none names a node the mesh lacks; and where the file has
// the solver's nodal forces of a case, half their work on the case's displacements is the
// elements' strain energy. Empty, or what is wrong.
std::string CheckValues(const FerMesh& mesh, const std::vector<ResultValues>& values,
                        const std::vector<FerResultSet::NodalForces>& forces) {
  // Built once and shared by every coverage check below.
  const fea_detail::MeshNodes nodes(mesh.nodeIds);
  for (const ResultValues& v : values)
    for (std::size_t s = 0; s < v.nodeIds.size() && s < v.nodesWhole.size(); ++s) {
      const std::string fault = fea_detail::CoverageFault(nodes.Cover(v.nodeIds[s]), nodes.Count(), v.nodesWhole[s]);
      if (!fault.empty()) return "the " + v.name + " of result case " + std::to_string(s + 1) + " " + fault;
    }
  const ResultValues* u = FindValues(values, FerQtyDisplacement);
  const ResultValues* energy = FindValues(values, FerQtyElementEnergy);
  for (std::size_t s = 0; s < forces.size(); ++s) {
    // An empty force subset means the solver gave no forces for that case, and the case is
    // skipped.
    if (forces[s].ids.empty()) continue;
    const std::string which = "result case " + std::to_string(s + 1);
    // Forces need not cover the mesh, but they are held, like an unmarked subset, to naming its
    // nodes.
    const std::string fault = fea_detail::CoverageFault(nodes.Cover(forces[s].ids), nodes.Count(), false);
    if (!fault.empty()) return "the nodal forces of " + which + " " + fault;
    // Forces of case s are compared with the displacements and element energies at the same subset
    // index s.
    if (!u || !energy || s >= u->nodeIds.size() || s >= energy->elementIds.size())
      return "it holds the nodal forces of " + which + " but not its displacements and element energies";
    const fea_detail::EnergyComparison comparison = fea_detail::CompareWorkWithEnergy(
        {u->nodeIds[s], u->nodeValues[s], static_cast<std::size_t>(u->components)},
        {forces[s].ids, forces[s].values, 3}, energy->elementIds[s], energy->elementValues[s], mesh);
    if (!comparison.notComparable.empty())
      return "the nodal forces of " + which +
             " cannot be checked against its displacements and element energies: " + comparison.notComparable;
    if (!comparison.Agrees()) return fea_detail::EnergyFault(comparison, s + 1);
  }
  return {};
}

}  // namespace

namespace FerResultData {

// Returns the identity of the exact bytes written, which the drawing can record so that a later
// Read finds this same file through DataIdentity.
kestrum::Result<FileIdentity> Write(const std::filesystem::path& path, FerResultSet& set) {
  const FerMesh* mesh = set.Mesh();
  // Without a mesh nothing is written, and the problem names the path.
  if (!mesh) return kestrum::Problem{"the result set has no mesh to file", path.string(), 0};
  const CaeLongStep step(CaeString("saving the results ") + CaeString(path.filename().string()));
  Writer out;
  for (char c : kMagic) out.Put<char>(c);
  out.Put<std::uint32_t>(kVersion);
  PutMesh(out, *mesh);
  // Read refuses the file unless this count equals the drawing's number of results.
  out.Put<std::uint32_t>(static_cast<std::uint32_t>(set.NumResults()));
  // Built once for the coverage mark of every nodal subset.
  const fea_detail::MeshNodes nodes(mesh->nodeIds);
  // Read pairs file entries with results by this same FirstResult/NextResult order, so the two
  // loops must walk the results identically.
  for (FerResult* result = set.FirstResult(); result; result = set.NextResult()) {
    out.PutText(result->Name().Str());
    out.Put<std::int32_t>(result->QuantityType());
    out.Put<std::int32_t>(result->NumComponents());
    out.Put<std::uint32_t>(static_cast<std::uint32_t>(result->NumNodalSubsets()));
    for (int s = 0; s < result->NumNodalSubsets(); ++s) {
      PutValues(out, result->NodeIds(s), result->NodeValues(s));
      // The mark is decided at write time from the ids alone, and Read later holds the subset to
      // it.
      out.Put<std::uint8_t>(CoversMesh(nodes, result->NodeIds(s)) ? 1 : 0);
    }
    out.Put<std::uint32_t>(static_cast<std::uint32_t>(result->NumElementSubsets()));
    for (int s = 0; s < result->NumElementSubsets(); ++s)
      PutValues(out, result->ElementIds(s), result->ElementValues(s));
  }
  PutForces(out, set);
  PutReactionTotals(out, set);
  const std::string bytes = out.Finish();
  std::string error;
  // When the atomic write fails, no identity is returned and the error is reported with the path.
  if (!kestrum::writeFileAtomically(path, bytes, &error)) return kestrum::Problem{error, path.string(), 0};
  return IdentityOfBytes(bytes);
}

kestrum::Status Read(const std::filesystem::path& path, FerResultSet& set) {
  const CaeLongStep step(CaeString("reading the results ") + CaeString(path.filename().string()));
  // The read is capped at kMaxReadFileBytes and reports progress while it runs.
  const kestrum::Result<std::string> bytes =
      kestrum::ReadWholeFile(path, kestrum::kMaxReadFileBytes, &CaeLongStep::Tick);
  if (!bytes) return bytes.problem();
  auto damaged = [&](const std::string& why) {
    return kestrum::Problem{"the result data file is damaged: " + why, path.string(), 0};
  };
  const std::string_view all(*bytes);
  // Runs before any parsing: when the drawing recorded an identity and these bytes differ from it,
  // the file is refused outright rather than called damaged.
  if (const std::optional<FileIdentity>& written = set.DataIdentity())
    if (const std::string change = IdentityChange(*written, IdentityOfBytes(all)); !change.empty())
      return kestrum::Problem{"the result data file " + change +
                                  ": it is not the file the drawing was saved with, and its results are not shown",
                              path.string(), 0};
  // The smallest possible file is the magic, a four-byte version and the eight-byte checksum.
  if (all.size() < sizeof kMagic + 4 + 8 || all.compare(0, sizeof kMagic, std::string_view(kMagic, 8)) != 0)
    return damaged("it is not a result data file");
  // The body is everything except the trailing checksum, and the magic is part of it.
  const std::string_view body = all.substr(0, all.size() - 8);
  std::uint64_t stored = 0;
  std::memcpy(&stored, all.data() + body.size(), 8);
  if (stored != Fnv1a64(body)) return damaged("its checksum does not match its contents");
  // Parsing starts after the magic, which was already compared.
  Reader in(body.substr(sizeof kMagic));
  const auto version = in.Get<std::uint32_t>();
  if (version < kFirstVersion || version > kVersion) return damaged("its version is not one this program reads");
  std::shared_ptr<FerMesh> mesh = GetMesh(in);
  const auto count = in.Get<std::uint32_t>();
  // The result count in the file must equal the drawing's.
  if (in.Ok() && count != static_cast<std::uint32_t>(set.NumResults()))
    in.Fail("it holds other results than the drawing lists");
  std::vector<ResultValues> values;
  // The loop stops at the first fault; entry r of the file belongs to the r-th result of the set.
  for (FerResult* result = set.FirstResult(); result && in.Ok(); result = set.NextResult()) {
    const std::string name = in.GetText();
    const auto quantity = in.Get<std::int32_t>();
    const auto components = in.Get<std::int32_t>();
    // Name, quantity and component count must all equal the drawing's result, or the file holds
    // other results.
    if (in.Ok() &&
        (name != result->Name().Str() || quantity != result->QuantityType() || components != result->NumComponents()))
      in.Fail("it holds other results than the drawing lists");
    ResultValues& v = values.emplace_back();
    v.name = name;
    v.quantity = quantity;
    v.components = components;
    GetSubsets(in, components, v.nodeIds, v.nodeValues, version >= 2 ? &v.nodesWhole : nullptr);
    // A file without marks is still held to naming the mesh's nodes, each once.
    if (version < 2) v.nodesWhole.assign(v.nodeIds.size(), false);
    // Element subsets never carry a mark of covering the mesh.
    GetSubsets(in, components, v.elementIds, v.elementValues, nullptr);
  }
  std::vector<FerResultSet::NodalForces> forces;
  // Only version 2 and later store nodal forces, and only version 3 and later store reaction
  // totals; older files leave both empty.
  if (version >= 2) forces = GetForces(in);
  ReactionTotals reactions;
  if (version >= 3) reactions = GetReactionTotals(in);
  // Any bytes left after the last section make the file damaged.
  if (in.Ok() && in.Left() != 0) in.Fail("it holds more than its results");
  if (!in.Ok()) return damaged(in.Why());
  // The consistency checks run only after parsing succeeded, and still before any value reaches
  // the set.
  if (const std::string fault = CheckValues(*mesh, values, forces); !fault.empty()) return damaged(fault);
  // values.size() equals the number of results here, because the parse succeeded and the result
  // count matched.
  std::size_t r = 0;
  for (FerResult* result = set.FirstResult(); result; result = set.NextResult(), ++r) {
    // The drawing's record keeps the counts as they were filed; setting the values must not move them.
    const int entities = result->EntityCount(), subsets = result->SubSetCount();
    ResultValues& v = values[r];
    for (std::size_t s = 0; s < v.nodeIds.size(); ++s)
      result->SetNodalData(static_cast<int>(s), std::move(v.nodeIds[s]), std::move(v.nodeValues[s]));
    for (std::size_t s = 0; s < v.elementIds.size(); ++s)
      result->SetElementData(static_cast<int>(s), std::move(v.elementIds[s]), std::move(v.elementValues[s]));
    // Puts back the counts read before the values were set.
    result->SetCountsOfValues(entities, subsets);
  }
  // The mesh is handed to the set only after every result holds its new values.
  set.SetMesh(std::move(mesh));
  for (std::size_t s = 0; s < forces.size(); ++s) set.SetNodalForces(static_cast<int>(s), std::move(forces[s]));
  for (std::size_t s = 0; s < reactions.size(); ++s)
    set.SetReactionTotals(static_cast<int>(s), std::move(reactions[s]));
  return kestrum::Ok();
}

}  // namespace FerResultData
