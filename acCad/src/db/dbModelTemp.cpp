/*
 * Implements the model temperature entity. Writing goes through FiledNodalTemps, which gathers the
 * nodal loads whose nodes belong to a live model and then appends the stored values that found no
 * node. FileRecord files their count and model id in 16 or 32 bits depending on the version.
 * Reading fills a vector, reverses it into the stored list and clears the nodal loads.
 * RebuildNodalTemps, the resolver, later matches the stored node ids against the nodes of the
 * model with the stored id, creates loads for the matches and keeps the rest stored.
 * TransactionForLifetime brackets each walk over the control's models.
 */
#include "db/dbModelTemp.h"

#include <algorithm>
#include <unordered_map>

#include "amg/CaeList.h"
#include "arx/acutads.h"
#include "cadInterface/CadInterface.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AttCodes.h"
#include "fea/CaeElem.h"
#include "topo/acTopoRef.h"

namespace {

// The CAD interface's transaction for the lifetime of the object.
class TransactionForLifetime {
 public:
  // The transaction starts only if there is a current CAD interface, and the destructor ends it
  // under the same test. Copying is deleted, so the end runs once.
  TransactionForLifetime() : cad_(CadInterface::GetCurrent()) {
    if (cad_) cad_->StartTransaction();
  }
  ~TransactionForLifetime() {
    if (cad_) cad_->EndTransaction();
  }
  TransactionForLifetime(const TransactionForLifetime&) = delete;
  TransactionForLifetime& operator=(const TransactionForLifetime&) = delete;

 private:
  CadInterface* cad_;
};

// Every node of the current control's live models, by address, with its model's id.
std::unordered_map<const CaeNode*, long> LiveNodeModels() {
  // When there is no current control the map stays empty, so no nodal load is filed. emplace keeps
  // the first entry, so a node listed by two models carries the first model's id.
  std::unordered_map<const CaeNode*, long> live;
  AnlControl* control = AnlControl::GetCurrent();
  if (!control) return live;
  TransactionForLifetime transaction;
  for (AnlModel* model = control->FirstAnlModel(); model; model = control->NextAnlModel()) {
    // Nodes of erased models are left out, so loads on them are not filed.
    if (model->IsMarkedAsErased()) continue;
    CaeList<CaeNode> nodes;
    model->Nodes(nodes, 0);
    for (CaeNode* node : nodes) live.emplace(node, model->Id());
  }
  return live;
}

// Records before 631 filed the count and the model id in 16 bits.
bool isWide(int version) { return version >= kLbcWideRecordVersion; }

}  // namespace

CaepModelTempEnt::CaepModelTempEnt() : Runtime(DbLbcEmpty{}, nullptr, nullptr, 0.0, 0.0) {}

CaepModelTempEnt::CaepModelTempEnt(int colorIndex, double scale, const AttLbcDescript* descriptor, AcTopoRef* ref,
                                   double modelTemperature, double referenceTemperature)
    : Runtime(descriptor, colorIndex, nullptr, scale, descriptor, ref, modelTemperature, referenceTemperature) {}

CaepModelTempEnt::~CaepModelTempEnt() = default;

void CaepModelTempEnt::SetDescriptor() { ApplyDescriptor(DescriptorOf(ToAttType(AttCode::BodyTemperature))); }

std::vector<NodalTempRecord> CaepModelTempEnt::FiledNodalTemps(long& modelId) {
  std::vector<NodalTempRecord> records;
  modelId = 0;
  // Most temperatures are uniform: only nodal values need the walk over every model's nodes.
  const std::unordered_map<const CaeNode*, long> live =
      NumFlbcs() > 0 ? LiveNodeModels() : std::unordered_map<const CaeNode*, long>();
  for (AttFlbc* flbc = FirstFlbc(); flbc; flbc = NextFlbc()) {
    const auto found = live.find(flbc->GetNode());
    // Loads whose node is not in a live model, or that IsOn rejects for that node, are dropped
    // from the filing.
    if (found == live.end() || !flbc->IsOn(*found->first)) continue;
    if (records.empty()) modelId = found->second;
    NodalTempRecord record;
    record.nodeId = found->first->Id();
    record.value = flbc->Value();
    for (int i = 0; i < 6; ++i) record.components.flag[i] = flbc->FreeComponents()[i];
    records.push_back(record);
  }
  // When no load was on a live node, the entity's own model id is filed, so the stored values keep
  // naming their model.
  if (records.empty()) modelId = ModelId();
  records.insert(records.end(), StoredRecords().begin(), StoredRecords().end());
  return records;
}

void CaepModelTempEnt::FileRecord(DbFields& fields, int version) {
  const bool reading = fields.Reading();
  double reference = RefTemp();
  double model = ModelTemp();
  long filedModelId = 0;
  // When reading, the vector starts empty and the loop below fills it.
  std::vector<NodalTempRecord> records = reading ? std::vector<NodalTempRecord>() : FiledNodalTemps(filedModelId);
  Adesk::Int16 nodalType = 0;
  Adesk::Int32 modelId = 0;
  if (!reading && !records.empty()) {
    AttFlbc* first = FirstFlbc();
    const AttFlbcDescript* nodal = first ? first->Descript() : GetFDesc();
    // The nodal type comes from the first load's descriptor, then from the entity's own nodal
    // descriptor, then defaults to AttFlbcTemperature.
    nodalType = static_cast<Adesk::Int16>(nodal ? nodal->type : AttFlbcTemperature);
    modelId = static_cast<Adesk::Int32>(filedModelId);
  }

  const DbRecordHead head = FileRecordHead(fields, version, false);
  if (version < kLbcVersionSixFlags) {
    // Old records held a key the model temperature never used.
    DbFiledKey unused;
    fields.Key(unused.Slot());
  }
  fields.Double(reference);
  fields.Double(model);
  if (version >= kLbcVersionNodalTemps) {
    Adesk::Int32 count = static_cast<Adesk::Int32>(records.size());
    if (isWide(version)) {
      fields.Int32(count);
    } else {
      // Below the wide version the count is cut to 16 bits, and the loop uses the cut value. For
      // example, 40000 values file as -25536 and trip the check below.
      auto narrow = static_cast<Adesk::Int16>(count);
      fields.Int16(narrow);
      count = narrow;
    }
    CAE_CHECK(count >= 0);
    // The type and model id are filed only when there are values, so reading a count of 0 leaves
    // modelId at 0.
    if (count > 0) {
      fields.Int16(nodalType);
      if (isWide(version)) {
        fields.Int32(modelId);
      } else {
        auto narrow = static_cast<Adesk::Int16>(modelId);
        fields.Int16(narrow);
        modelId = narrow;
      }
    }
    for (Adesk::Int32 i = 0; i < count; ++i) {
      // When reading, a default record is filled from the fields; when writing, record i is filed.
      NodalTempRecord record = reading ? NodalTempRecord() : records[static_cast<std::size_t>(i)];
      Adesk::Int32 id = static_cast<Adesk::Int32>(record.nodeId);
      fields.Int32(id);
      fields.Vector(record.value);
      Adesk::Int16 flags[3] = {static_cast<Adesk::Int16>(record.components.flag[0]),
                               static_cast<Adesk::Int16>(record.components.flag[1]),
                               static_cast<Adesk::Int16>(record.components.flag[2])};
      for (Adesk::Int16& flag : flags) fields.Int16(flag);
      if (!reading) continue;
      record.nodeId = id;
      // As with the model load, only three flags are filed and the last three are set to 1.
      record.components = AttLbcComponents{{flags[0], flags[1], flags[2], 1, 1, 1}};
      records.push_back(record);
    }
  }
  CaeString source = Source();
  // Older records carry no source, so reading one keeps the source the entity already has.
  if (version >= kModelTempSourceRecordVersion) fields.String(source);
  if (!reading) return;

  const AttFlbcDescript* nodal = nullptr;
  if (!records.empty()) {
    nodal = AttFlbcDescriptTable().Find(nodalType);
    CAE_CHECK(nodal != nullptr);
  }
  SetDescriptor();
  // The stored list holds the values in the reverse of file order, as it always has.
  std::reverse(records.begin(), records.end());
  // The nodal loads are dropped here and are only rebuilt from the stored records when the entity
  // is resolved.
  ClearFlbcs();
  if (nodal) SetFDesc(nodal);
  MutableStoredRecords() = std::move(records);
  SetModelId(modelId);
  SetRefTemp(reference);
  SetModelTemp(model);
  SetSource(source);
  ApplyRecordHead(head, version, ToAttType(AttCode::BodyTemperature));
}

void CaepModelTempEnt::RebuildNodalTemps() {
  // The entity never holds topology, so the reference is cleared and the entity is marked resolved
  // before the values are matched.
  SetTopoRef(nullptr);
  SetUnresolved(0);
  recordGraphicsModified(true);
  std::vector<NodalTempRecord>& stored = MutableStoredRecords();
  if (stored.empty()) return;
  std::unordered_map<long, CaeNode*> nodes;
  if (AnlControl* control = AnlControl::GetCurrent()) {
    TransactionForLifetime transaction;
    for (AnlModel* model = control->FirstAnlModel(); model; model = control->NextAnlModel()) {
      // Only the first model whose id matches is read. With no control or no such model the map
      // stays empty and every value stays stored.
      if (model->Id() != ModelId()) continue;
      CaeList<CaeNode> list;
      model->Nodes(list, 0);
      for (CaeNode* node : list) nodes.emplace(node->Id(), node);
      break;
    }
  }
  std::vector<NodalTempRecord> missing;
  for (const NodalTempRecord& record : stored) {
    auto found = nodes.find(record.nodeId);
    if (found == nodes.end()) {
      missing.push_back(record);
      continue;
    }
    AddFlbc(new AttFlbc(found->second, GetFDesc(), this, record.value, record.components));
  }
  if (!missing.empty())
    acutPrintf("\n%s: %d nodal temperature(s) name nodes that model %ld does not have; they are kept.",
               AttModelTemp::Name().Text(), static_cast<int>(missing.size()), ModelId());
  // The stored list keeps only the unmatched values. The matched ones now live as loads, and
  // filing them twice would duplicate them, because FiledNodalTemps appends the stored list after
  // the loads.
  stored = std::move(missing);
}

void CaepModelTempEnt::DrawCondition(AcGiWorldDraw* mode) { DrawSymbolAtOrigin(mode); }
