#include "db/dbMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>
#include <set>
#include <string>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeProgress.h"
#include "amg/CaeStamp.h"
#include "amg/CaeTopoRef.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbfiler.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadTransactionScope.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbListeners.h"
#include "db/dbMeshUse.h"
#include "db/dbModel.h"
#include "db/dbOpen.h"
#include "db/dbSubModel.h"
#include "db/dbTransform.h"
#include "fea/FerState.h"
#include "mcad/amikey.h"
#include "topo/acTopoRef.h"
#include "topo/acTopoUtil.h"
#include "util/acLayer.h"
#include "util/acObjKey.h"
#include "util/acPost.h"

namespace {

constexpr int kStateModified = 1;
constexpr int kStateNotAssociated = 2;
constexpr int kStateRemeshRequired = 4;  // a refinement changed since the mesh was made
// Entity properties are not filed: a mesh showing an optimised design keeps its layer by this.
constexpr int kStateOnOptimizationLayer = 8;

bool onOptimizationLayer(const AcDbEntity& entity) { return entity.layer() == acCaeLayerName(kCaeLayerOpt); }

AmiObjectKey* copyKey(const AmiObjectKey* key) {
  AmiKey* copy = nullptr;
  CAE_CHECK(amiCopyKey(key, copy) == Ami::eOk);
  auto* objectKey = dynamic_cast<AmiObjectKey*>(copy);
  if (!objectKey) delete copy;
  CAE_CHECK(objectKey != nullptr);
  return objectKey;
}

AcTopoRef* refOfKey(AmiObjectKey* key) { return acKeyNotNull(key) ? acTopoRefFromKey(key) : nullptr; }

}  // namespace

// ---- MeshKeyArray -------------------------------------------------------------------------------

MeshKeyArray::~MeshKeyArray() { Clear(); }

int MeshKeyArray::Append(AmiObjectKey* key) {
  keys_.push_back(key);
  return Count() - 1;
}

AmiObjectKey* MeshKeyArray::At(int index) const {
  CAE_CHECK(index >= 0 && index < Count());
  return keys_[static_cast<std::size_t>(index)];
}

void MeshKeyArray::Clear() {
  for (AmiObjectKey*& key : keys_) acReleaseKey(&key);
  keys_.clear();
}

MeshNodeGroup::MeshNodeGroup(AmiObjectKey* groupKey) : key(groupKey) { acBindObjectToKey(key, nullptr); }

// ---- the record ---------------------------------------------------------------------------------

// One pass over a DWG record, through the fields of the class's filing: every filer call that
// fails is a consistency check. Keys are filed as the part modeller writes them.
class CaepMeshEnt::Record {
 public:
  Record(DbFields& fields, int version) : fields_(fields), version_(version) {}
  DbFields& fields() const { return fields_; }
  AcDbDwgFiler* filer() const { return fields_.DwgFiler(); }
  int version() const { return version_; }
  void setVersion(int version) { version_ = version; }

  void putInt16(int value) {
    auto filed = static_cast<Adesk::Int16>(value);
    fields_.Int16(filed);
  }
  void putInt32(long value) {
    auto filed = static_cast<Adesk::Int32>(value);
    fields_.Int32(filed);
  }
  void putDouble(double value) { fields_.Double(value); }
  void putKey(const AmiObjectKey* key) {
    CAE_CHECK(key != nullptr);
    CAE_CHECK(amiWriteKey(filer(), key) == Ami::eOk);
  }
  int getInt16() {
    Adesk::Int16 value = 0;
    fields_.Int16(value);
    return value;
  }
  long getInt32() {
    Adesk::Int32 value = 0;
    fields_.Int32(value);
    return value;
  }
  // A count must lie in 0..kMaxCount; the items themselves are read one by one, so nothing is
  // allocated ahead of what the record holds.
  int getCount() {
    Adesk::Int32 count = 0;
    fields_.Count(count);
    return static_cast<int>(count);
  }
  // A value read must be finite.
  double getDouble() {
    double value = 0.0;
    fields_.Double(value);
    return value;
  }
  AmiObjectKey* getKey() {
    AmiKey* key = nullptr;
    CAE_CHECK(amiReadKey(filer(), key) == Ami::eOk && key != nullptr);
    auto* objectKey = dynamic_cast<AmiObjectKey*>(key);
    if (!objectKey) delete key;
    CAE_CHECK(objectKey != nullptr);
    return objectKey;
  }

  // The nodes filed with negated ids: reading enters them; writing what was read negates them
  // again. Read nodes are copies of their own, so their stamps say nothing of this save, and they
  // are left unstamped: the restore may yet hand them to the engine mesh, whose next save asks them.
  void setNegatedNodes(std::set<const CaeNode*>* nodes) { negated_ = nodes; }

  void writeNode(CaeNode& node) {
    CaeLongStep::Tick();
    const bool shared = negated_ ? negated_->count(&node) > 0 : node.Stamp().Test();
    const long factor = shared ? -1 : 1;
    putInt32(node.Id() * factor);
    const CaeVector& point = node.Coordinate();
    putDouble(point[0]);
    putDouble(point[1]);
    putDouble(point[2]);
    putInt32(node.Location());
    if (!negated_) node.Stamp().Set();
  }

  void writeElement(const CaeElem& element) {
    CaeLongStep::Tick();
    putInt32(element.Id());
    putInt16(element.Type());
    putInt16(element.Shape());
    putInt16(element.Order());
    putInt32(element.NumNodes());
    for (int i = 0; i < element.NumNodes(); ++i) putInt32(element.Node(i)->Id());
    putInt32(static_cast<long>(element.PNodes().size()));
    for (CaeNode* node : element.PNodes()) writeNode(*node);
    putInt32(static_cast<long>(element.PElems().size()));
    for (const CaeElem* child : element.PElems()) writeElement(*child);
  }

  // A new node; a node read with a negated id is also entered in the shared-node table.
  CaeNode* readNode(std::map<long, CaeNode*>& shared) {
    long id = getInt32();
    const bool isShared = id < 0;
    if (isShared) id = -id;
    const double x = getDouble();
    const double y = getDouble();
    const double z = getDouble();
    const CaeVector point(x, y, z);
    int location = 4;
    if (version_ > kVersionNoLocations) location = static_cast<int>(getInt32());
    CAE_CHECK(location >= 0 && location <= 4);
    auto* node = new CaeNode(point, id);
    node->Location(location);
    if (isShared) {
      shared[id] = node;
      if (negated_) negated_->insert(node);
    }
    return node;
  }

  // Reads an element against the nodes read so far; its p-nodes and p-elements go to the stores.
  std::unique_ptr<CaeElem> readElement(const std::map<long, CaeNode*>& table, std::map<long, CaeNode*>& shared,
                                       bool& usesShared, std::vector<std::unique_ptr<CaeNode>>& pNodes,
                                       std::vector<std::unique_ptr<CaeElem>>& pElems) {
    const long id = getInt32();
    const int type = getInt16();
    const int shape = getInt16();
    const int order = getInt16();
    const long count = getInt32();
    CAE_CHECK(count >= 0 && count <= CaeElem::kMaxNodes);
    CaeNode* buffer[CaeElem::kMaxNodes] = {};
    for (long i = 0; i < count; ++i) {
      const long nodeId = getInt32();
      auto found = table.find(nodeId);
      CAE_CHECK(found != table.end());
      buffer[i] = found->second;
      if (shared.count(nodeId)) usesShared = true;
    }
    std::unique_ptr<CaeElem> element(CaeElem::Create(buffer, static_cast<int>(count), static_cast<CaeElemType>(type),
                                                     static_cast<CaeElemShape>(shape), static_cast<CaeElemOrder>(order),
                                                     id));
    CAE_CHECK(element != nullptr);
    if (version_ > kVersionNoLocations) {
      std::map<long, CaeNode*> pTable;
      const int pCount = getCount();
      for (int i = 0; i < pCount; ++i) {
        pNodes.emplace_back(readNode(shared));
        pTable[pNodes.back()->Id()] = pNodes.back().get();
        element->AddPNode(pNodes.back().get());
      }
      const int qCount = getCount();
      for (int i = 0; i < qCount; ++i) {
        bool childShared = false;
        pElems.push_back(readElement(pTable, shared, childShared, pNodes, pElems));
        element->AddPElem(pElems.back().get());
      }
    }
    return element;
  }

 private:
  DbFields& fields_;
  int version_;
  std::set<const CaeNode*>* negated_ = nullptr;
};

// ---- class --------------------------------------------------------------------------------------

CaepMeshEnt::CaepMeshEnt() {
  AcDbDatabase* working = acdbHostApplicationServices()->workingDatabase();
  CaepAnlControl* control = working ? dbControlOf(working) : nullptr;
  dataVersion_ = control && !control->VersionRecordId().isNull() ? kVersionCurrent : kVersionNoData;
  SetElementOrder(2);
  dbWatchModifyUndone(this);
  SetMeshEngine(4);
}

CaepMeshEnt::CaepMeshEnt(CaeTopoRef* ref) : AmgMesh(ref) {
  SetElementOrder(2);
  dbWatchModifyUndone(this);
  SetMeshEngine(4);
}

CaepMeshEnt::~CaepMeshEnt() {
  uses_.RemoveAll();
  ClearReadState();
  ReleaseBodyKey();
}

int CaepMeshEnt::ReadNodeCount() const {
  int count = readBodyNodes_.Count() + readFreeNodes_.Count();
  for (CaeList<MeshNodeGroup>* n = groups_.FirstNode(); n->HasItem(); n = n->Next()) count += n->Item()->nodes.Count();
  return count;
}

bool CaepMeshEnt::RestoresAsGenerated() const {
  return associated_ && !modified_ && ReadNodeCount() > 0 && !readElements_.IsEmpty();
}

void CaepMeshEnt::SetBodyKey(AmiObjectKey* key) {
  CAE_CHECK(key != nullptr);
  ReleaseBodyKey();
  bodyKey_ = copyKey(key);
  ownsBodyKey_ = true;
  BindToKey(key);
  faceKeys_.Clear();
  edgeKeys_.Clear();
  vertexKeys_.Clear();
  CaeStamp::New();
  CollectTopologyKeys(acTopoRefFromKey(key));
}

// Visits each face, edge and vertex once, even where several parents share it.
void CaepMeshEnt::CollectTopologyKeys(CaeTopoRef* ref) {
  CAE_CHECK(ref != nullptr);
  auto* topo = static_cast<AcTopoRef*>(ref);
  if (topo->Stamp().Test()) return;
  AmiObjectKey* key = topo->GetKey();
  BindToKey(key);
  if (acKeyNotNull(key)) {
    switch (topo->Kind()) {
      case CaeTopoRef::kFace: faceKeys_.Append(copyKey(key)); break;
      case CaeTopoRef::kEdge: edgeKeys_.Append(copyKey(key)); break;
      case CaeTopoRef::kVertex: vertexKeys_.Append(copyKey(key)); break;
      default: break;
    }
  }
  topo->Stamp().Set();
  if (topo->Kind() == CaeTopoRef::kVertex) return;
  int flag = 0;
  for (CaeTopoRef* child = topo->FirstChild(flag); child; child = topo->NextChild(child, flag, flag))
    CollectTopologyKeys(child);
}

// Keys bind drawing objects only: an entity not yet in a drawing is bound when it is given its keys
// there.
void CaepMeshEnt::BindToKey(AmiObjectKey* key) {
  if (!objectId().isNull()) acBindObjectToKey(key, this);
}

int CaepMeshEnt::NodeCountOnTopo(CaeTopoRef* ref) {
  int count = 0;
  for (CaeNode* node = FirstNodeOnTopo(ref); node; node = NextNodeOnTopo(ref)) ++count;
  return count;
}

// ---- filing -------------------------------------------------------------------------------------

Acad::ErrorStatus CaepMeshEnt::dwgOutFields(AcDbDwgFiler* filer) const {
  return dbFileDwg<AcDbObject>(this, filer, false, [&](DbFields& fields) {
    Record record(fields, dataVersion_);
    WriteFields(record);
  });
}

void CaepMeshEnt::WriteFields(Record& record) const {
  // An engine mesh marked erased is filed only as part of an erased entity (a drawing keeps its
  // erased objects for undo, and saves them too) or in the host's undo records (regeneration
  // erases and may unerase a mesh within one command).
  CAE_CHECK(!IsMarkedAsErased() || isErased() || record.filer()->filerType() == AcDb::kUndoFiler);
  // Written to a drawing's file (not to an undo record), a large mesh takes a while.
  std::optional<CaeLongStep> step;
  if (record.filer()->filerType() == AcDb::kFileFiler) step.emplace(CaeString("saving the mesh"));
  // An entity without mesh data writes its version 0 alone, as the reader expects.
  auto version = static_cast<Adesk::UInt16>(dataVersion_ == kVersionNoData ? 0 : kVersionCurrent);
  record.fields().UInt16(version);
  if (dataVersion_ == kVersionNoData) return;
  auto* self = const_cast<CaepMeshEnt*>(this);
  record.putInt16(bodyKey_ ? 1 : 0);
  if (bodyKey_) record.putKey(bodyKey_);
  record.putDouble(GetDefaultSize());
  record.putDouble(GetMinSize());
  record.putDouble(GetMaxSize());
  record.putInt16(GetElementShape());
  record.putInt16(GetEdgeShape());
  record.putInt16(GetAutoconstraints());
  record.putInt16(GetCurvatureScaling());
  record.putDouble(GetAnglePerElement());
  record.putInt16(GetMSNRefinement());
  record.putInt16(GetGeometryAssociativity());
  // A mesh waiting for its restore that has handed nothing over yet (none ran: its sub-model's model
  // was not read; or the restore refused what was read) is filed as read: its nodes and elements
  // are in the read lists, its association and layer are those read, which the restore applies.
  const bool asRead = awaitingRestore_ && NumNodes() == 0 && NumElements() == 0;
  const bool associated = asRead ? associated_ != 0 : AmgMesh::Associated();
  const bool optimizationLayer = asRead ? readLayer_ == kCaeLayerOpt : onOptimizationLayer(*this);
  record.putInt16((modified_ ? kStateModified : 0) | (associated ? 0 : kStateNotAssociated) |
                  (GetRemeshRequired() ? kStateRemeshRequired : 0) |
                  (optimizationLayer ? kStateOnOptimizationLayer : 0));
  const int faces = faceKeys_.Count(), edges = edgeKeys_.Count(), vertices = vertexKeys_.Count();
  record.putInt32(faces);
  record.putInt32(edges);
  record.putInt32(vertices);
  if (asRead) {
    self->WriteReadNodesAndElements(record);
    return;
  }
  std::map<long, CaeNode*> written;
  AcTopoRef* body = refOfKey(bodyKey_);
  if (body && body->Kind() == CaeTopoRef::kBody) {
    self->WriteNodesOnTopo(record, body, written);
  } else {
    record.putInt32(0);
  }
  for (int j = 0; j < faces + edges + vertices; ++j) {
    AmiObjectKey* key = j < faces           ? faceKeys_.At(j)
                        : j < faces + edges ? edgeKeys_.At(j - faces)
                                            : vertexKeys_.At(j - faces - edges);
    record.putKey(key);
    if (AcTopoRef* ref = refOfKey(key)) {
      self->WriteNodesOnTopo(record, ref, written);
    } else {
      record.putInt32(0);
    }
  }
  CaeList<CaeNode> all;
  Nodes(all);
  std::vector<CaeNode*> freeNodes;
  for (CaeNode* node : all)
    if (!written.count(node->Id())) freeNodes.push_back(node);
  record.putInt32(static_cast<long>(freeNodes.size()));
  for (CaeNode* node : freeNodes) record.writeNode(*node);
  CaeList<CaeElem> elements;
  record.putInt32(Elements(elements));
  for (CaeElem* element : elements) record.writeElement(*element);
}

// The read lists written back as they were read. Groups without a key hold free nodes a refused
// restore matched to key-less geometry: they are free nodes again. Each key has its group, in key
// order; a key without one (its nodes gone to the engine mesh) is written with none.
void CaepMeshEnt::WriteReadNodesAndElements(Record& record) {
  record.setNegatedNodes(&readNegatedNodes_);
  auto writeNodes = [&](CaeList<CaeNode>& nodes) {
    record.putInt32(nodes.Count());
    for (CaeNode* node : nodes) record.writeNode(*node);
  };
  writeNodes(readBodyNodes_);
  CaeList<MeshNodeGroup>* group = groups_.FirstNode();
  auto nextKeyedGroup = [&] {
    while (group->HasItem() && !group->Item()->key) group = group->Next();
  };
  const int faces = faceKeys_.Count(), edges = edgeKeys_.Count(), vertices = vertexKeys_.Count();
  for (int j = 0; j < faces + edges + vertices; ++j) {
    AmiObjectKey* key = j < faces           ? faceKeys_.At(j)
                        : j < faces + edges ? edgeKeys_.At(j - faces)
                                            : vertexKeys_.At(j - faces - edges);
    record.putKey(key);
    nextKeyedGroup();
    if (group->HasItem() && group->Item()->key == key) {
      writeNodes(group->Item()->nodes);
      group = group->Next();
    } else {
      record.putInt32(0);
    }
  }
  CaeList<CaeNode> freeNodes;
  for (MeshNodeGroup* attached : groups_)
    if (!attached->key)
      for (CaeNode* node : attached->nodes) freeNodes.Append(node);
  for (CaeNode* node : readFreeNodes_) freeNodes.Append(node);
  writeNodes(freeNodes);
  record.putInt32(readElements_.Count());
  for (CaeElem* element : readElements_) record.writeElement(*element);
  record.setNegatedNodes(nullptr);
}

// The count, then each node on the reference; the count written must match the nodes walked.
void CaepMeshEnt::WriteNodesOnTopo(Record& record, CaeTopoRef* ref, std::map<long, CaeNode*>& written) const {
  auto* self = const_cast<CaepMeshEnt*>(this);
  const int count = self->NodeCountOnTopo(ref);
  record.putInt32(count);
  int walked = 0;
  for (CaeNode* node = self->FirstNodeOnTopo(ref); node; node = self->NextNodeOnTopo(ref)) {
    record.writeNode(*node);
    written[node->Id()] = node;
    ++walked;
  }
  CAE_CHECK(walked == count);
}

Acad::ErrorStatus CaepMeshEnt::dwgInFields(AcDbDwgFiler* filer) {
  // The host's undo reads the record back into the live entity: what it read replaces the engine
  // mesh at once, since no post-load pass follows.
  const bool live = !awaitingRestore_ && (NumNodes() > 0 || NumElements() > 0);
  const std::size_t pNodesBefore = pNodes_.size(), pElemsBefore = pElems_.size();
  bool read = false;
  const Acad::ErrorStatus status = dbFileDwg<AcDbObject>(this, filer, true, [&](DbFields& fields) {
    try {
      ClearReadState();
      Record record(fields, 0);
      record.setNegatedNodes(&readNegatedNodes_);
      ReadFields(record);
    } catch (const CaeExcept&) {
      // Nothing half read is kept.
      ClearReadState();
      awaitingRestore_ = 0;
      throw;
    }
    read = true;
  });
  if (status != Acad::eOk || !read || !live) return status;
  if (filer->filerType() == AcDb::kUndoFiler && BodyAwayInHistory()) {
    // Undo and redo replay the mesh's record before bringing back the part it lies on (or after
    // taking it away): the engine mesh, made on that body, is kept as it is, and the body's return
    // gives it its reference again. Rebuilt now, it would lose its body for good.
    DropReadMesh();
    pNodes_.resize(pNodesBefore);
    pElems_.resize(pElemsBefore);
    awaitingRestore_ = 0;
  } else {
    Clear();
    RestoreEngineMesh();
  }
  return filer->filerStatus();
}

// The engine mesh still stands on a reference while the body key names nothing: its body went away
// after the mesh was made on it.
bool CaepMeshEnt::BodyAwayInHistory() const { return GetTopoRef() != nullptr && refOfKey(bodyKey_) == nullptr; }

void CaepMeshEnt::ClearReadState() {
  DropReadMesh();
  faceKeys_.Clear();
  edgeKeys_.Clear();
  vertexKeys_.Clear();
}

void CaepMeshEnt::DropReadMesh() {
  groups_.RemoveAll();
  sharedNodeElements_.RemoveAll();
  sharedNodes_.clear();
  readNegatedNodes_.clear();
  readElements_.RemoveAll();
  readBodyNodes_.RemoveAll();
  readFreeNodes_.RemoveAll();
}

void CaepMeshEnt::ReadFields(Record& record) {
  Adesk::UInt16 version = 0;
  record.fields().UInt16(version);
  CAE_CHECK(version <= kVersionCurrent);
  dataVersion_ = version;
  record.setVersion(version);
  if (version == kVersionNoData) return;
  ReleaseBodyKey();
  if (version <= kVersionNoBodyFlag || record.getInt16() != 0) {
    bodyKey_ = record.getKey();
    ownsBodyKey_ = true;
  }
  SetDefaultSize(record.getDouble());
  if (version > kVersionNoBodyFlag) {
    SetMinSize(record.getDouble());
    SetMaxSize(record.getDouble());
  }
  SetElementShape(static_cast<CaeElemShape>(record.getInt16()));
  SetEdgeShape(static_cast<CaeEdgeShape>(record.getInt16()));
  SetAutoconstraints(static_cast<CaeOnOff>(record.getInt16()));
  SetCurvatureScaling(static_cast<CaeOnOff>(record.getInt16()));
  SetAnglePerElement(record.getDouble());
  SetMSNRefinement(static_cast<CaeOnOff>(record.getInt16()));
  SetGeometryAssociativity(static_cast<CaeOnOff>(record.getInt16()));
  const int state = record.getInt16();
  modified_ = (state & kStateModified) ? 1 : 0;
  associated_ = (state & kStateNotAssociated) ? 0 : 1;
  SetRemeshRequired(state & kStateRemeshRequired);
  readLayer_ = (state & kStateOnOptimizationLayer) ? kCaeLayerOpt : kCaeLayerMesh;
  const int faces = record.getCount(), edges = record.getCount(), vertices = record.getCount();
  CAE_CHECK(static_cast<long>(faces) + edges + vertices <= DbFields::kMaxCount);
  std::map<long, CaeNode*> table;
  auto readInto = [&](CaeList<CaeNode>& list, int count) {
    for (int i = 0; i < count; ++i) {
      CaeNode* node = record.readNode(sharedNodes_);
      list.Append(node);
      table[node->Id()] = node;
    }
  };
  readInto(readBodyNodes_, record.getCount());
  for (int j = 0; j < faces + edges + vertices; ++j) {
    AmiObjectKey* key = record.getKey();
    KeyArrayAppend(j, faces, edges, key);
    auto* group = new MeshNodeGroup(key);
    groups_.Append(group);
    readInto(group->nodes, record.getCount());
  }
  readInto(readFreeNodes_, record.getCount());
  const int elements = record.getCount();
  for (int i = 0; i < elements; ++i) {
    bool usesShared = false;
    std::unique_ptr<CaeElem> element = record.readElement(table, sharedNodes_, usesShared, pNodes_, pElems_);
    readElements_.Append(element.get());
    if (usesShared) sharedNodeElements_.Append(element.get());
    SetElementOrder(element.release()->Order());
  }
  awaitingRestore_ = 1;
}

void CaepMeshEnt::KeyArrayAppend(int j, int faces, int edges, AmiObjectKey* key) {
  if (j < faces) {
    faceKeys_.Append(key);
  } else if (j < faces + edges) {
    edgeKeys_.Append(key);
  } else {
    vertexKeys_.Append(key);
  }
}

Acad::ErrorStatus CaepMeshEnt::dxfOutFields(AcDbDxfFiler* filer) const {
  return dbFileDxf(this, filer, false, kStoredName, [](DbFields&) {});
}

Acad::ErrorStatus CaepMeshEnt::dxfInFields(AcDbDxfFiler* filer) {
  return dbFileDxf(this, filer, true, kStoredName, [](DbFields&) {});
}

// ---- restore ------------------------------------------------------------------------------------

void CaepMeshEnt::RestoreEngineMesh() {
  if (!awaitingRestore_) return;
  try {
    RestoreOnTopology();
  } catch (const CaeExcept& error) {
    // The mesh keeps waiting (and is not drawn): what was not handed over stays in the lists.
    acutPrintf("\n%s", error.String().Text());
  }
}

void CaepMeshEnt::RestoreOnTopology() {
  // A node group with neither geometry nor key cannot be placed: refused before anything is handed
  // over, so that the mesh keeps waiting as it was read and is saved as it was read.
  for (MeshNodeGroup* group : groups_) CAE_CHECK(group->ref || acKeyNotNull(group->key));
  AcTopoRef* ref = refOfKey(bodyKey_);
  bool detached = ref == nullptr;
  auto markModified = [&] {
    detached = true;
    modified_ = 1;
    AmgMesh::UponTopoRefModify();
  };
  if (!readFreeNodes_.IsEmpty()) {
    CaeStamp::New();
    AttachFreeNodes(ref);
    if (!readFreeNodes_.IsEmpty()) markModified();
  }
  for (MeshNodeGroup* group : groups_) {
    if (!group->nodes.IsEmpty() && group->key && !refOfKey(group->key)) {
      markModified();
      break;
    }
  }
  if (!associated_) detached = true;
  if (detached) {
    SetTopology(nullptr, 1);
    // A mesh made apart from the geometry still knows its body and is listed on it.
    if (!associated_) {
      SetTopoRef(ref);
      if (ref && !ref->HasAttributeId(objectId())) ref->AddAttribute(this);
    }
  } else {
    SetTopology(ref, 1);
  }
  CAE_CHECK(Successful());
  AddNodes(detached ? nullptr : ref, readBodyNodes_);
  for (MeshNodeGroup* group : groups_) {
    if (group->nodes.IsEmpty()) continue;
    CaeTopoRef* groupRef = group->key ? refOfKey(group->key) : group->ref;
    AddNodes(detached ? nullptr : groupRef, group->nodes);
  }
  groups_.RemoveAll();
  sharedNodes_.clear();
  sharedNodeElements_.RemoveAll();
  readNegatedNodes_.clear();
  AddNodes(readFreeNodes_);
  AddElements(detached ? nullptr : ref, readElements_);
  SetTopoRef(ref);
  RebindBodyKey(ref);
  CAE_CHECK(Successful());
  // Attached, it answers per face, edge and vertex as the generated mesh did (the deck reads that).
  IndexOnShapes();
  SetAssociated(associated_);
  awaitingRestore_ = 0;
  // The engine's mark follows the record: read back from before a part edit (its undo), the mesh
  // fits the part again.
  if (modified_)
    AmgMesh::UponTopoRefModify();
  else
    MarkUpToDate();
  // Read back with its nodes and elements on its geometry, it is the generated mesh: a solve uses
  // it as it is, or, marked modified (a part edit redone), makes it again as after the edit. Only a
  // mesh without them, or detached from its geometry, waits to be made when next needed.
  if (!detached && NumNodes() > 0 && NumElements() > 0) SetGenerated(1);
  if (!Generated()) SetDeferred(1);
  // Entity properties are not filed: a reopened mesh goes back on the layer it was filed from.
  if (database() && isWriteEnabled()) {
    AcDbObjectId layer;
    acGetLayer(acCaeLayerName(readLayer_), layer);
    if (!layer.isNull()) setLayer(layer, true);
  }
}

// Every object on a body shares the reference's own key, so that the key's erase and unerase
// notices reach this mesh too. Without a reference the filed key stays: it is written again and
// brings the mesh back when its body returns. An entity outside a drawing cannot be bound.
void CaepMeshEnt::RebindBodyKey(AcTopoRef* ref) {
  if (!ref || objectId().isNull() || !acKeyNotNull(ref->GetKey())) return;
  AmiObjectKey* filed = bodyKey_;
  const bool owned = ownsBodyKey_;
  acRebindAttribToKey(&bodyKey_, this);
  ownsBodyKey_ = false;
  if (owned && filed != bodyKey_) acReleaseKey(&filed);
}

void CaepMeshEnt::ReleaseBodyKey() {
  if (ownsBodyKey_) acReleaseKey(&bodyKey_);
  bodyKey_ = nullptr;
  ownsBodyKey_ = false;
}

// Nodes filed on no keyed topology are matched to the key-less vertices, edges and faces under the
// reference by the point each one evaluates to at its parameter origin.
void CaepMeshEnt::AttachFreeNodes(CaeTopoRef* reference) {
  auto* ref = dynamic_cast<AcTopoRef*>(reference);
  if (!ref) return;
  if (ref->Kind() != CaeTopoRef::kVertex) {
    int flag = 0;
    for (CaeTopoRef* child = ref->FirstChild(flag); child; child = ref->NextChild(child, flag, flag))
      AttachFreeNodes(child);
  }
  if (ref->GetKey() || ref->Stamp().Test()) return;
  CaeVector point;
  ref->Feval(CaeVector(0.0, 0.0, 0.0), point);
  const double tolerance = GetDefaultSize() * 1e-6;
  for (CaeList<CaeNode>* n = readFreeNodes_.FirstNode(); n->HasItem(); n = n->Next()) {
    if (!n->Item()->Coordinate().Equal(point, tolerance)) continue;
    ref->Stamp().Set();
    auto* group = new MeshNodeGroup(nullptr);
    group->ref = ref;
    group->nodes.Append(n->Item());
    n->RemoveNode();
    groups_.Prepend(group);
    return;
  }
}

// ---- drawing ------------------------------------------------------------------------------------

namespace {
constexpr Adesk::Int32 kLinearFaces[] = {3, 0, 1, 2};
constexpr Adesk::Int32 kQuadraticFaces[] = {3, 5, 0, 3, 3, 3, 1, 4, 3, 4, 2, 5, 3, 3, 4, 5};
constexpr short kEdgeColors[12] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
constexpr Adesk::UInt8 kLinearVisibility[] = {1, 1, 1};
constexpr Adesk::UInt8 kQuadraticVisibility[] = {1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0};
constexpr short kFaceColors[4] = {0, 0, 0, 0};
}  // namespace

bool MeshFaceShell::Draw(AcGiWorldDraw* mode, const CaeElemRef& face) {
  const int count = face.NumNodes();
  if (count != 3 && count != 6) return false;
  for (int k = 0; k < count; ++k) {
    const CaeVector& p = face.Node(k)->Coordinate();
    points_[k] = AcGePoint3d(p[0], p[1], p[2]);
  }
  AcGiEdgeData edges;
  edges.setColors(kEdgeColors);
  edges.setVisibility(count == 3 ? kLinearVisibility : kQuadraticVisibility);
  AcGiFaceData faces;
  faces.setColors(kFaceColors);
  if (count == 3) {
    mode->geometry().shell(3, points_, 4, kLinearFaces, &edges, &faces);
  } else {
    mode->geometry().shell(6, points_, 16, kQuadraticFaces, &edges, &faces);
  }
  return true;
}

bool CaepMeshEnt::Drawable() {
  if (dataVersion_ == kVersionNoData || awaitingRestore_ || !IsActive()) return false;
  if (CadInterface* cad = CadInterface::GetCurrent()) {
    SymbolVisibility flags;
    if (cad->GetSymbolVisibility(flags) && !flags.mesh) return false;
  }
  if (auto* ref = dynamic_cast<AcTopoRef*>(GetTopoRef()); ref && !ref->IsVisible()) return false;
  CaeList<CaeElem> elements;
  Elements(elements);
  int order = -1;
  for (CaeElem* element : elements) {
    if (order != -1 && element->Order() != order) return false;
    order = element->Order();
  }
  return true;
}

// With results shown in the drawing, the results image is brought up to date first; without a
// results state there is nothing to refresh.
void CaepMeshEnt::RefreshResultsImage() {
  CadInterface* cad = CadInterface::GetCurrent();
  SymbolVisibility flags;
  if (!cad || !cad->GetSymbolVisibility(flags) || !flags.results) return;
  FerState* state = FerState::GetState();
  if (!state) return;
  CadTransactionScope transaction(*cad);
  transaction.Start();
  state->UpdateImage();
  transaction.Commit();
}

Adesk::Boolean CaepMeshEnt::worldDraw(AcGiWorldDraw* mode) {
  try {
    if (!Drawable()) return true;
    const CaeLongStep step(CaeString("drawing the mesh"));
    RefreshResultsImage();
    MeshFaceShell shell;
    CaeList<CaeElem> elements;
    Elements(elements);
    const bool everyFace = mode->regenType() == AcGi::kAcGiStandardDisplay;
    for (CaeElem* element : elements) {
      CaeLongStep::Tick();
      if (!everyFace && element->Type() == CaeElemSolid) continue;
      for (int f = 0; f < element->NumFaces(); ++f) shell.Draw(mode, CaeElemRef(element, f));
    }
    if (!everyFace) {
      CaePrimaryList<CaeElemRef> exterior;
      ExteriorElemRefs(exterior, 4, 4);
      for (CaeElemRef* face : exterior) {
        CaeLongStep::Tick();
        shell.Draw(mode, *face);
      }
    }
  } catch (const CaeExcept& error) {
    acutPrintf("\n%s", error.String().Text());
    return false;
  }
  return true;
}

// ---- engine notifications and erase -------------------------------------------------------------

void CaepMeshEnt::UponTopoRefModify() {
  // An erased mesh waits for its body's return, which brings it back as it was erased.
  if (!IsActive() && IsMarkedAsErased()) return;
  modified_ = 1;
  AmgMesh::UponTopoRefModify();
  if (isWriteEnabled()) recordGraphicsModified(true);
}

// Its body went away: the entity erases itself, and with it its sub-model and mesh uses (subErase),
// so that the body's return brings all of them back (UnErase). The erase clears the flag; it is
// set afterwards.
void CaepMeshEnt::UponTopoRefErase() {
  if (erase(true) == Acad::eOk) topologyLost_ = 1;
}

CaepAnlSubModelObj* CaepMeshEnt::FindSubModel() {
  AcDbDatabase* db = database();
  CaepAnlControl* control = dbControlOf(db);
  if (!control || objectId().isNull()) return nullptr;
  for (AnlModel* model = control->FirstAnlModel(); model; model = control->NextAnlModel()) {
    auto* stored = dynamic_cast<CaepAnlModelObj*>(model);
    if (!stored) continue;
    for (AcDbObjectId id : stored->SubModelIds()) {
      auto* sub = CaepAnlSubModelObj::cast(dbOpenMember(db, id, AcDb::kForWrite, true));
      if (sub && sub->MeshId() == objectId()) return sub;
    }
  }
  return nullptr;
}

Acad::ErrorStatus CaepMeshEnt::subErase(Adesk::Boolean erasing) {
  if (Acad::ErrorStatus status = AcDbObject::subErase(erasing); status != Acad::eOk) return status;
  erasing ? MarkAsErased() : MarkAsNotErased();
  topologyLost_ = 0;
  if (acKeyNotNull(bodyKey_)) acNotifyKeyErased(bodyKey_, erasing);
  for (const MeshKeyArray* keys : {&faceKeys_, &edgeKeys_, &vertexKeys_})
    for (int i = 0; i < keys->Count(); ++i) acNotifyKeyErased(keys->At(i), erasing);
  if (!database()) return Acad::eOk;
  try {
    DbTransaction transaction(database());
    // Undo and redo bring the sub-model and the uses back, or take them away, by their own records;
    // the guide hears of the mesh's return or loss all the same.
    if (!isUndoing()) CascadeErase(erasing);
    NotifyLiveChange(erasing);
  } catch (const CaeExcept& error) {
    acutPrintf("\n%s", error.String().Text());
  }
  return Acad::eOk;
}

void CaepMeshEnt::CascadeErase(bool erasing) {
  CaepAnlSubModelObj* sub = FindSubModel();
  if (erasing) EraseMeshUses();
  if (sub && erasing && !sub->isErased()) {
    sub->SetErasedWithMesh();
    sub->erase();
  } else if (sub && !erasing && sub->isErased() && sub->ErasedWithMesh()) {
    sub->Unerase();
  }
}

// Listeners hear whether the current model keeps a live sub-model (the guide's analyze step).
void CaepMeshEnt::NotifyLiveChange(bool erasing) {
  bool done = !erasing;
  if (erasing)
    if (CaepAnlControl* control = dbControlOf(database()))
      if (auto* model = dynamic_cast<CaepAnlModelObj*>(control->CurrentAnlModel()))
        done = model->NumLiveSubModels() > 0;
  dbNotifyMeshesChanged(done);
}

// ---- mesh uses ----------------------------------------------------------------------------------

AmgMeshUse* CaepMeshEnt::NewMeshUse(CaeAttrib* user) {
  CAE_CHECK(user != nullptr && database() != nullptr);
  auto* ref = dynamic_cast<AcTopoRef*>(user->GetTopoRef());
  auto* use = new CaepMeshUse(ref, this);
  AcDbObjectId id;
  acPostToModelSpace(use, id, 0);
  CAE_CHECK(!id.isNull());
  AddMeshUse(use);
  if (ref) {
    ref->AddAttribute(use);
    if (acKeyNotNull(ref->GetKey())) acBindObjectToKey(ref->GetKey(), use);
  }
  CAE_CHECK(use->close() == Acad::eOk);
  return use;
}

void CaepMeshEnt::AddMeshUse(AmgMeshUse* use) {
  AmgMesh::AddMeshUse(use);
  if (auto* entity = dynamic_cast<AcDbObject*>(use); entity && !entity->objectId().isNull())
    if (std::find(meshUseIds_.begin(), meshUseIds_.end(), entity->objectId()) == meshUseIds_.end())
      meshUseIds_.push_back(entity->objectId());
}

// Each live use goes with the mesh, marked so that unerasing the mesh brings back exactly those.
void CaepMeshEnt::EraseMeshUses() {
  for (AcDbObjectId id : meshUseIds_) {
    auto* use = CaepMeshUse::cast(dbOpenMember(database(), id, AcDb::kForWrite));
    if (!use || use->isErased() || use->IsMarkedAsErased()) continue;
    use->MarkAsErased();
    use->SetErasedWithMesh(true);
    CAE_CHECK(use->erase() == Acad::eOk);
  }
}

// ---- calls from the sub-model -------------------------------------------------------------------

AmgMesh* dbNewMeshEntity(CaeTopoRef* body) { return new CaepMeshEnt(body); }

bool dbMeshIsEngineCopy(AcDbObject* mesh) {
  auto* entity = CaepMeshEnt::cast(mesh);
  return entity && entity->CopyMark();
}

// The post-load pass asks these of every sub-model's mesh: the casts are found once per class.
void dbRestoreEngineMesh(AcDbObject* mesh) {
  if (auto* entity = dbCrossCast<CaepMeshEnt>(mesh)) entity->RestoreEngineMesh();
}

bool dbMeshRestoreWrites(AcDbObject* mesh, std::optional<double> shellThickness) {
  auto* entity = dbCrossCast<CaepMeshEnt>(mesh);
  return entity && (entity->AwaitingRestore() || (shellThickness && entity->ShellThickness() != *shellThickness));
}

void dbRestoreShellMesh(AcDbObject* mesh, double thickness) {
  if (auto* entity = dbCrossCast<CaepMeshEnt>(mesh)) {
    entity->SetShellThickness(thickness);
    entity->SetElementType(CaeElemShell);
  }
}
