/*
 * Implements the Ami parameter calls over part entities and the drawing's global parameters. Each
 * parameter key names either a global (null part id) or a parameter of one part entity. Each call
 * opens that entity, works on its built part and closes it again before returning. Lists of keys
 * are gathered in a vector, then handed to the caller as a new array with its count. Values set
 * with kParamNoRegen are held as pending on the entity until amiRegen applies them.
 */
#include "mcad/amiparam.h"

#include <cstring>
#include <string>
#include <vector>

#include "arx/acdocman.h"
#include "current_database.h"
#include "mcad/amipart.h"
#include "mcadkernel/error.h"

namespace {

// Gives the caller a new[] buffer that owns its text; size()+1 also copies the terminating NUL, so
// "d1" copies 3 bytes.
char* copyText(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Moves the collected pointers into a new array; ownership of each key passes to the caller along
// with it.
template <class Key>
void handOut(std::vector<Key*>& list, int& count, Key**& keys) {
  count = static_cast<int>(list.size());
  keys = nullptr;
  // An empty list yields a null array and a count of 0 rather than a zero-length allocation.
  if (list.empty()) return;
  keys = new Key*[list.size()];
  for (std::size_t i = 0; i < list.size(); ++i) keys[i] = list[i];
}

// Reads what a key's parameter set says, with the part entity open for read around it.
template <class Work>
AmiStatus withParameterSet(const AmiParamKey* key, Work work) {
  // Keys without a database are refused here, before any entity is opened.
  if (!key || !key->database()) return Ami::eBadInput;
  // Globals have no entity to open; the null part pointer is how the work callbacks tell a global
  // from a part parameter.
  if (key->isGlobal()) {
    const mcadkernel::ParameterSet* globals = mcadGlobals(key->database());
    if (!globals || !globals->contains(key->name())) return Ami::eNotFound;
    return work(*globals, static_cast<const mcadkernel::Part*>(nullptr));
  }
  AmiPartEntity* entity = nullptr;
  // An id that no longer opens as a part entity is reported as eStaleKey.
  if (acdbOpenObject(entity, key->partId(), AcDb::kForRead) != Acad::eOk) return Ami::eStaleKey;
  const mcadkernel::Part* part = entity->part();
  // Left as eNotFound when the part builds but lacks the name; a part that cannot be built gives
  // eRegenFailed instead.
  AmiStatus status = Ami::eNotFound;
  if (!part)
    status = Ami::eRegenFailed;
  else if (part->parameters().contains(key->name()))
    status = work(part->parameters(), part);
  // Closed on every path after a successful open, whatever work returned.
  entity->close();
  return status;
}

// Body, part and component keys are all accepted; each is reduced to its object id, which callers
// then open as a part entity.
AmiStatus partEntityOf(const AmiObjectKey* key, AcDbObjectId& id) {
  if (!key) return Ami::eBadInput;
  Ami::KeyType type = key->keyType();
  if (type != Ami::kBodyKey && type != Ami::kPartKey && type != Ami::kCompKey) return Ami::eWrongKeyType;
  id = key->objectId();
  return Ami::eOk;
}

}  // namespace

// The scope must be exactly "Designer". When the drawing has no globals this still succeeds, with
// a count of 0.
AmiStatus amiGetGlobalParams(const char* scope, int& count, AmiParamKey**& keys) {
  count = 0;
  keys = nullptr;
  if (!scope || std::strcmp(scope, "Designer") != 0) return Ami::eBadInput;
  AcDbDatabase* db = currentDatabase();
  if (!db) return Ami::eNoDocument;
  std::vector<AmiParamKey*> list;
  if (const mcadkernel::ParameterSet* globals = mcadGlobals(db))
    for (const std::string& name : globals->names()) list.push_back(new AmiParamKey(db, AcDbObjectId::kNull, name));
  handOut(list, count, keys);
  return Ami::eOk;
}

// Keys made here carry the part id and a null database.
AmiStatus amiGetPartParams(const AmiObjectKey* partKey, int& count, AmiParamKey**& keys) {
  count = 0;
  keys = nullptr;
  AcDbObjectId id;
  AmiStatus status = partEntityOf(partKey, id);
  if (status != Ami::eOk) return status;
  AmiPartEntity* entity = nullptr;
  if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) return Ami::eStaleKey;
  std::vector<AmiParamKey*> list;
  if (const mcadkernel::Part* part = entity->part())
    for (const std::string& name : part->parameters().names()) list.push_back(new AmiParamKey(nullptr, id, name));
  entity->close();
  handOut(list, count, keys);
  return Ami::eOk;
}

// A name without '/' is a global. Otherwise it splits at the first '/': "Bracket/d1" looks up
// component "Bracket" and parameter "d1", and "A/b/c" gives parameter "b/c".
AmiStatus amiFindParam(const char* name, AmiParamKey*& key) {
  key = nullptr;
  AcDbDatabase* db = currentDatabase();
  if (!db) return Ami::eNoDocument;
  if (!name || !*name) return Ami::eBadInput;
  std::string text = name;
  std::size_t slash = text.find('/');
  if (slash == std::string::npos) {
    const mcadkernel::ParameterSet* globals = mcadGlobals(db);
    if (!globals || !globals->contains(text)) return Ami::eNotFound;
    key = new AmiParamKey(db, AcDbObjectId::kNull, text);
    return Ami::eOk;
  }
  AcDbObjectId part = mcadFindComponent(db, text.substr(0, slash));
  if (part.isNull()) return Ami::eNotFound;
  auto* candidate = new AmiParamKey(db, part, text.substr(slash + 1));
  double value = 0.0;
  // Existence is tested by reading the value. Any failure (stale part, failed build, unknown name)
  // becomes eNotFound, and the unreturned key is deleted.
  if (amiGetParamValue(candidate, value) != Ami::eOk) {
    delete candidate;
    return Ami::eNotFound;
  }
  key = candidate;
  return Ami::eOk;
}

AmiStatus amiGetParamName(const AmiParamKey* key, char*& name) {
  name = nullptr;
  if (!key) return Ami::eBadInput;
  name = copyText(key->name());
  return Ami::eOk;
}

AmiStatus amiGetParamValue(const AmiParamKey* key, double& value) {
  // Reads the value from the built part or the globals.
  const AmiStatus status = withParameterSet(key, [&](const mcadkernel::ParameterSet& set, const mcadkernel::Part*) {
    value = set.value(key->name());
    return Ami::eOk;
  });
  // A pending value from a deferred set replaces the built one, so readers see what the next
  // amiRegen will apply. Without one, value is left as read.
  if (status == Ami::eOk && !key->isGlobal()) {
    AmiPartEntity* entity = nullptr;
    if (acdbOpenObject(entity, key->partId(), AcDb::kForRead) == Acad::eOk) {
      entity->pendingParameterValue(key->name(), value);
      entity->close();
    }
  }
  return status;
}

AmiStatus amiSetParamValue(const AmiParamKey* key, double value, int flags) {
  if (!key || !key->database()) return Ami::eBadInput;
  // The kParamNoRegen bit selects deferral. Deferred globals are stored without rebuilding any
  // part; deferred part values become pending.
  const bool deferred = (flags & Ami::kParamNoRegen) != 0;
  try {
    // Setting a global immediately rebuilds every part that uses it. An unknown name or a part
    // that cannot rebuild throws KernelError, which is caught below.
    if (key->isGlobal()) {
      if (deferred)
        mcadSetGlobalDeferred(key->database(), key->name(), value);
      else
        mcadSetGlobal(key->database(), key->name(), value);
      return Ami::eOk;
    }
    AmiPartEntity* entity = nullptr;
    // Opened for write, since both a definition change and the pending list modify the entity.
    if (acdbOpenObject(entity, key->partId(), AcDb::kForWrite) != Acad::eOk) return Ami::eStaleKey;
    AmiStatus status = Ami::eOk;
    const mcadkernel::Part* part = entity->part();
    if (!part || !part->parameters().contains(key->name())) {
      status = part ? Ami::eNotFound : Ami::eRegenFailed;
    } else {
      try {
        if (deferred)
          entity->setPendingParameterValue(key->name(), value);
        else
          entity->setParameterValue(key->name(), value);
      } catch (const mcadkernel::KernelError&) {
        status = Ami::eRegenFailed;
      }
    }
    entity->close();
    return status;
  } catch (const mcadkernel::KernelError&) {
    return Ami::eRegenFailed;
  }
}

AmiStatus amiGetParamDeps(const AmiParamKey* key, int& count, AmiParamKey**& keys) {
  count = 0;
  keys = nullptr;
  std::vector<AmiParamKey*> list;
  AmiStatus status = withParameterSet(key, [&](const mcadkernel::ParameterSet& set, const mcadkernel::Part*) {
    for (const std::string& name : set.dependencies(key->name())) {
      bool own = set.contains(name);  // else a global seen through the part's outer set
      list.push_back(new AmiParamKey(key->database(), own ? key->partId() : AcDbObjectId::kNull, name));
    }
    return Ami::eOk;
  });
  // Runs even on failure; the list is then empty, so the caller gets a count of 0.
  handOut(list, count, keys);
  return status;
}

// Collects parameter users in the same set. For a part parameter it also adds the part if any
// feature uses the name. For a global it adds each part entity whose part or placement uses it.
AmiStatus amiGetParamUsers(const AmiParamKey* key, int& count, AmiKey**& keys) {
  count = 0;
  keys = nullptr;
  std::vector<AmiKey*> list;
  AmiStatus status = withParameterSet(key, [&](const mcadkernel::ParameterSet& set, const mcadkernel::Part* part) {
    for (const std::string& name : set.users(key->name()))
      list.push_back(new AmiParamKey(key->database(), key->partId(), name));
    if (part) {
      if (!part->featuresUsing(key->name()).empty()) list.push_back(new AmiObjectKey(Ami::kPartKey, key->partId()));
      return Ami::eOk;
    }
    // A global has no single part, so every part entity in model space is opened and asked.
    for (AcDbObjectId id : mcadPartIds(key->database())) {
      AmiPartEntity* entity = nullptr;
      if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
      if (entity->usesGlobal(key->name())) list.push_back(new AmiObjectKey(Ami::kPartKey, id));
      entity->close();
    }
    return Ami::eOk;
  });
  handOut(list, count, keys);
  return status;
}

// No database access: the key's part id is wrapped as it stands, and the part's existence is not
// checked.
AmiStatus amiGetContainingPart(const AmiParamKey* key, AmiObjectKey*& partKey) {
  partKey = nullptr;
  if (!key) return Ami::eBadInput;
  if (key->isGlobal()) return Ami::eNotFound;
  partKey = new AmiObjectKey(Ami::kPartKey, key->partId());
  return Ami::eOk;
}

// The int argument is ignored. Regeneration applies any pending values; a KernelError there
// becomes eRegenFailed, and the entity is still closed.
AmiStatus amiRegen(const AmiObjectKey* partKey, int) {
  AcDbObjectId id;
  AmiStatus status = partEntityOf(partKey, id);
  if (status != Ami::eOk) return status;
  AmiPartEntity* entity = nullptr;
  if (acdbOpenObject(entity, id, AcDb::kForWrite) != Acad::eOk) return Ami::eStaleKey;
  try {
    entity->regenerate();
  } catch (const mcadkernel::KernelError&) {
    status = Ami::eRegenFailed;
  }
  entity->close();
  return status;
}

// The first part entity in model-space order is returned as active.
AmiStatus amiGetActivePart(const char* scope, AmiObjectKey*& partKey) {
  partKey = nullptr;
  if (!scope || std::strcmp(scope, "Designer") != 0) return Ami::eBadInput;
  AcDbDatabase* db = currentDatabase();
  if (!db) return Ami::eNoDocument;
  std::vector<AcDbObjectId> parts = mcadPartIds(db);
  if (parts.empty()) return Ami::eNotFound;
  partKey = new AmiObjectKey(Ami::kPartKey, parts.front());
  return Ami::eOk;
}

AmiStatus amiGetMassProps(const AmiObjectKey* partKey, AmiMassProps& props) {
  AcDbObjectId id;
  AmiStatus status = partEntityOf(partKey, id);
  if (status != Ami::eOk) return status;
  TopoDS_Shape solid;
  status = amiGetShapeFromKey(partKey, solid);
  if (status != Ami::eOk) return status;
  mcadkernel::MassProperties mass = mcadkernel::massPropertiesOf(solid);
  props = AmiMassProps{};
  props.volume = mass.volume;
  // Mass is taken equal to volume, as for a density of 1.
  props.mass = mass.volume;
  props.centroid = AcGePoint3d(mass.centre[0], mass.centre[1], mass.centre[2]);
  props.momentsOfInertia = AcGeVector3d(mass.inertia[0][0], mass.inertia[1][1], mass.inertia[2][2]);
  // Tensor entries [0][1], [1][2] and [2][0] are negated into the products vector, in xy, yz, zx
  // order.
  props.productsOfInertia = AcGeVector3d(-mass.inertia[0][1], -mass.inertia[1][2], -mass.inertia[2][0]);
  return Ami::eOk;
}
