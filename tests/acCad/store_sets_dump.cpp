/*
 * Renders the add-in's stored sets, analysis cases and case entries as one line of text each, so
 * tests can compare a drawing's state as plain strings. dumpSetsAndCases walks the database's
 * object ids, erased ones included, opens each for read, hands it to the dump function of its
 * class and closes it again. Each line starts with the host part (handle, class name, erased flag,
 * owner handle), followed by the class's own fields. With liveOnly, erased objects and erased
 * member or entry ids are left out.
 */
#include "store_sets_dump.h"

#include <cstdio>
#include <sstream>

#include "arx/dbdatabase.h"
#include "arx/dbobject.h"
#include "db/dbCase.h"
#include "db/dbLbcSet.h"
#include "db/dbOpen.h"
#include "store_handle.h"

namespace {

// The space goes in only once text holds more than the opening bracket. With liveOnly, an erased
// or unopenable id is skipped, so members A B C with B erased give [A C].
std::string idList(const AcDbObjectIdArray& ids, bool liveOnly) {
  std::string text = "[";
  for (const AcDbObjectId& id : ids)
    if (!liveOnly || !dbIsErasedOrGone(id)) text += (text.size() > 1 ? " " : "") + handleOf(id);
  return text + "]";
}

// Exact: a scale that changes in its last bit shows.
std::string exact(double value) {
  char text[40];
  // 17 significant digits round-trip any double: 0.1 + 0.2 prints as 0.30000000000000004, not 0.3.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string hostPart(const AcDbObject& object) {
  return object.objectHandle().text() + " " + object.isA()->name() + (object.isErased() ? " erased" : "") + " owner " +
         handleOf(object.ownerId());
}

}  // namespace

std::string dumpLbcSet(const CaepLbcSetObj& set, bool liveOnly) {
  std::ostringstream out;
  out << hostPart(set) << " name '" << set.GetName().Text() << "' category " << set.GetCategory() << " members "
      << idList(set.ConditionIds(), liveOnly) << (set.IsErased() ? " engine-erased" : "");
  return out.str();
}

std::string dumpAnlLbcCase(const CaepAnlLbcCase& entry) {
  std::ostringstream out;
  out << hostPart(entry) << " id " << entry.Id() << " scale " << exact(entry.Scale()) << " category "
      << entry.CaseCategory() << " set " << handleOf(entry.SetId());
  return out.str();
}

std::string dumpAnlResultCase(const CaepAnlResultCase& resultCase, bool liveOnly) {
  std::ostringstream out;
  out << hostPart(resultCase) << " name '" << resultCase.Name().Text() << "' type " << resultCase.Type() << " loads "
      << idList(resultCase.LoadEntryIds(), liveOnly) << " restraints "
      << idList(resultCase.RestraintEntryIds(), liveOnly);
  return out.str();
}

std::string dumpSetsAndCases(AcDbDatabase* database, bool liveOnly) {
  std::string text;
  for (const AcDbObjectId& id : database->objectIds(true)) {
    AcDbObject* object = nullptr;
    // Ids that fail to open are passed over; every object that did open is closed on each path
    // below.
    if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) continue;
    if (liveOnly && object->isErased()) {
      object->close();
      continue;
    }
    if (auto* set = dynamic_cast<const CaepLbcSetObj*>(object))
      text += dumpLbcSet(*set, liveOnly) + "\n";
    else if (auto* entry = CaepAnlLbcCase::cast(object))
      text += dumpAnlLbcCase(*entry) + "\n";
    else if (auto* resultCase = CaepAnlResultCase::cast(object))
      text += dumpAnlResultCase(*resultCase, liveOnly) + "\n";
    object->close();
  }
  return text;
}
