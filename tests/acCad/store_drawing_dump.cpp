#include "store_drawing_dump.h"

#include <memory>
#include <sstream>

#include "CadInterface/AcCadDocControl.h"
#include "arx/acdocman.h"
#include "arx/dbdatabase.h"
#include "arx/dbdict.h"
#include "cadInterface/CadApplication.h"
#include "db/dbControl.h"
#include "db/dbDict.h"
#include "db/dbFiling.h"
#include "db/dbOpen.h"
#include "db/dbRecords.h"
#include "store_dump.h"
#include "store_handle.h"
#include "store_sets_dump.h"
#include "store_standins.h"

namespace {

// The entries of a dictionary, nested ones indented, with their classes.
void dumpDictionary(std::ostream& out, AcDbDictionary* dictionary, const std::string& indent, bool liveOnly) {
  // The iterator is held by unique_ptr, so it is freed however the loop ends.
  std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
  for (; !it->done(); it->next()) {
    AcDbObject* entry = nullptr;
    // The final true allows erased objects to open, so they still print when liveOnly is false. An
    // entry that cannot open is named as such and the walk goes on.
    if (acdbOpenObject(entry, it->objectId(), AcDb::kForRead, true) != Acad::eOk) {
      out << indent << it->name() << " -> " << handleOf(it->objectId()) << " (does not open)\n";
      continue;
    }
    if (!(liveOnly && entry->isErased())) {
      out << indent << it->name() << " -> " << handleOf(it->objectId()) << ' ' << entry->isA()->name()
          << (entry->isErased() ? " erased" : "") << '\n';
      // Nested dictionaries recurse with two more spaces: entries directly under the store
      // dictionary print with two, and entries one level deeper print with four.
      if (auto* nested = AcDbDictionary::cast(entry)) dumpDictionary(out, nested, indent + "  ", liveOnly);
    }
    entry->close();
  }
}

void dumpStandIns(std::ostream& out, AcDbDatabase* db, bool liveOnly) {
  // The true argument includes erased objects in the ids, and liveOnly then decides whether they
  // print.
  for (const AcDbObjectId& id : db->objectIds(true)) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) continue;
    if (!(liveOnly && object->isErased())) {
      if (auto* mesh = StoreMeshStandIn::cast(object))
        out << handleOf(id) << " mesh layer " << mesh->layer() << " sub-model " << handleOf(mesh->subModel)
            << (mesh->isErased() ? " erased" : "") << '\n';
      if (auto* condition = StoreLbcStandIn::cast(object))
        out << handleOf(id) << " condition layer " << condition->layer() << " type " << condition->Type()
            << (condition->isErased() ? " erased" : "") << '\n';
    }
    object->close();
  }
}

}  // namespace

std::string dumpStoredDrawing(AcApDocument* document, bool liveOnly) {
  AcDbDatabase* db = document->database();
  std::ostringstream out;
  CadDocData* data = CadGetApplication()->FindDocControl(document)->GetData();
  CaepAnlControl* control = dbControlOf(db);
  out << "length " << control->LengthUnit() << " host";
  // Unit kinds 0 to 7 of the host system, the same eight that jobs carry.
  for (int type = 0; type < 8; ++type) out << ' ' << data->HostUnitSystem()->GetUnit(type);
  out << "\nrecords " << handleOf(control->VersionRecordId()) << ' ' << handleOf(control->LengthUnitRecordId());
  CaepVersionObj* version = nullptr;
  // The version text is added only when its record opens; otherwise the line ends after the two
  // handles.
  if (acdbOpenObject(version, control->VersionRecordId(), AcDb::kForRead) == Acad::eOk) {
    out << " version " << version->Version() << " '" << version->BuildText().Text() << "' '"
        << version->PlatformText().Text() << "'";
    version->close();
  }
  out << '\n';

  AcDbDictionary* named = nullptr;
  if (db->getNamedObjectsDictionary(named, AcDb::kForRead) == Acad::eOk) {
    AcDbObject* caep = nullptr;
    if (named->getAt(kCaepDictName, caep, AcDb::kForRead) == Acad::eOk) {
      out << kCaepDictName << '\n';
      dumpDictionary(out, AcDbDictionary::cast(caep), "  ", liveOnly);
      caep->close();
    }
    named->close();
  }

  // The labels are indexed by kind number, so their order must follow DbStoredKind, and
  // kDbStoredKinds may not exceed these five.
  const char* kinds[] = {"design variables", "optimisation models", "models", "load sets", "restraint sets"};
  for (int kind = 0; kind < kDbStoredKinds; ++kind) {
    out << "listed " << kinds[kind] << ':';
    for (AcDbObjectId id : control->Ids(static_cast<DbStoredKind>(kind)))
      if (!liveOnly || !dbIsErasedOrGone(id)) out << ' ' << handleOf(id);
    out << '\n';
  }
  out << dumpDrawingModels(db) << '\n' << dumpSetsAndCases(db, liveOnly);
  dumpStandIns(out, db, liveOnly);
  return out.str();
}
