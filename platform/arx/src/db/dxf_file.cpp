// DXF text files: writing a standard R2000 DXF of the drawing and reading one back.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "arx/dbdxffiler.h"
#include "database_impl.h"
#include "kestrum/atomic_file.h"
#include "kestrum/text.h"

namespace {

// Values are one line each: control characters are written in caret notation ("^J" for a line
// feed) and a caret itself as "^ ", as DXF readers expect.
std::string encodeValue(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  // A tab (9) becomes "^I" and "a^b" becomes "a^ b", so no value spans lines.
  for (char c : value) {
    if (c == '^') {
      out += "^ ";
    } else if (static_cast<unsigned char>(c) < 32) {
      out += '^';
      out += static_cast<char>(c + 64);
    } else {
      out += c;
    }
  }
  return out;
}

std::string decodeValue(const std::string& value) {
  // Values without a caret are returned unchanged, with no copy built.
  if (value.find('^') == std::string::npos) return value;
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A caret as the last character has nothing to decode and is kept as it is.
    if (value[i] == '^' && i + 1 < value.size()) {
      char next = value[++i];
      // Reverses encodeValue: "^J" gives 'J' - 64, a line feed, and "^ " gives a caret.
      out += next == ' ' ? '^' : static_cast<char>(next - 64);
    } else {
      out += value[i];
    }
  }
  return out;
}

// ---- writing -------------------------------------------------------------------------------

class DxfWriter {
 public:
  void item(int code, const std::string& value) {
    char text[16];
    // Codes are right-aligned in three columns: 0 is written as "  0", 330 as "330".
    std::snprintf(text, sizeof text, "%3d\n", code);
    out_ += text;
    out_ += encodeValue(value);
    out_ += '\n';
  }
  void items(const std::vector<AcDbDxfItem>& list) {
    for (const AcDbDxfItem& entry : list) item(entry.code, entry.value);
  }
  void beginSection(const char* name) {
    item(0, "SECTION");
    item(2, name);
  }
  void endSection() { item(0, "ENDSEC"); }
  std::string& text() { return out_; }

 private:
  std::string out_;
};

template <class T>
T* objectOf(AcDbObjectId id) {
  AcDbStub* stub = id.stub();
  // Null when the id has no stub or when T::cast does not accept the object.
  return stub ? T::cast(stub->object) : nullptr;
}

// The object's own DXF fields; false (with a message) when its dxfOutFields failed.
bool objectFields(AcDbObject* object, std::vector<AcDbDxfItem>* items, std::string* problem) {
  AcDbDxfFiler filer(object->database());
  Acad::ErrorStatus status;
  {
    // The filing scope spans only the dxfOutFields call.
    FilingScope filing(object);
    status = object->dxfOutFields(&filer);
  }
  // An object counts as failed when dxfOutFields reports an error or when the filer's own sticky
  // status does.
  if (status != Acad::eOk || filer.filerStatus() != Acad::eOk) {
    *problem = std::string("The object ") + object->isA()->name() + " (handle " + object->objectHandle().text() +
               ") could not be written to DXF.";
    return false;
  }
  *items = filer.items();
  return true;
}

// Classes whose names start with "AcDb" are the host's and are never listed in CLASSES.
bool isHostClass(const AcRxClass* cls) { return std::string_view(cls->name()).starts_with("AcDb"); }

class DxfExport {
 public:
  // Handles made only for the file come from a private counter, so writing never changes the
  // database's next handle.
  explicit DxfExport(AcDbDatabase* db) : db_(db), d_(db->impl()), nextFreeHandle_(d_.nextHandle) {}

  bool run(std::string* problem) {
    // The sections go out in fixed order, and the first object that cannot be written stops the
    // export with problem filled in.
    writeHeader();
    writeClasses();
    if (!writeTables(problem)) return false;
    writeBlocks();
    return writeEntities(problem) && writeObjects(problem);
  }
  std::string& text() { return out_.text(); }

 private:
  std::string freshHandle() { return AcDbHandle(nextFreeHandle_++).text(); }

  void writeHeader() {
    out_.beginSection("HEADER");
    out_.item(9, "$ACADVER");
    out_.item(1, "AC1015");
    out_.item(9, "$HANDSEED");
    // Leaves room above the database's handles for those the file makes itself, two per block
    // record plus two: with next handle 0x100 and 3 block records the seed is 0x108.
    out_.item(5, AcDbHandle(d_.nextHandle + 2 * (blockIds().size() + 1)).text());
    out_.item(9, "$CLAYER");
    auto* layer = objectOf<AcDbLayerTableRecord>(d_.clayer);
    // Falls back to layer "0" when the current layer id names no layer record.
    out_.item(8, layer ? layer->name() : "0");
    out_.endSection();
  }

  // Classes of the objects written that are not the host's own.
  void writeClasses() {
    // Keyed by DXF name, so each class appears once, in name order, however many objects use it.
    std::map<std::string, const AcRxClass*> used;
    for (const AcDbObjectId& id : db_->objectIds()) {
      const AcRxClass* cls = id.stub()->object->isA();
      if (!isHostClass(cls) && *cls->dxfName()) used[cls->dxfName()] = cls;
    }
    out_.beginSection("CLASSES");
    for (const auto& [dxfName, cls] : used) {
      out_.item(0, "CLASS");
      out_.item(1, dxfName);
      out_.item(2, cls->name());
      // Classes without an application name get a default one.
      out_.item(3, *cls->appName() ? cls->appName() : "ObjectDBX Classes");
      out_.item(90, "0");
      out_.item(280, "0");
      // Group 281 tells readers whether the class is an entity.
      out_.item(281, cls->isDerivedFrom(AcDbEntity::desc()) ? "1" : "0");
    }
    out_.endSection();
  }

  std::vector<AcDbObjectId> blockIds() {
    auto* table = objectOf<AcDbSymbolTable>(d_.blockTable);
    // An absent block table gives no block records rather than an error.
    return table ? table->recordIds() : std::vector<AcDbObjectId>{};
  }

  bool writeTable(const char* name, AcDbObjectId tableId, std::string* problem) {
    auto* table = objectOf<AcDbSymbolTable>(tableId);
    std::vector<AcDbObjectId> records;
    // Erased and invalid records are left out, and the count in group 70 is that of the records
    // actually written.
    if (table)
      for (const AcDbObjectId& id : table->recordIds())
        if (id.isValid() && !id.isErased()) records.push_back(id);
    out_.item(0, "TABLE");
    out_.item(2, name);
    // A missing table still gets a TABLE entry, with a handle made for the file.
    out_.item(5, table ? table->objectHandle().text() : freshHandle());
    out_.item(330, "0");
    out_.item(100, "AcDbSymbolTable");
    out_.item(70, std::to_string(records.size()));
    for (const AcDbObjectId& id : records) {
      AcDbObject* record = id.stub()->object;
      std::vector<AcDbDxfItem> items;
      // The first record that cannot be written ends the whole export.
      if (!objectFields(record, &items, problem)) return false;
      out_.item(0, name);
      out_.items(items);
      writeRecordTail(name, AcDbSymbolTableRecord::cast(record));
    }
    out_.item(0, "ENDTAB");
    return true;
  }

  // The fields of linetype and block records that their own DXF filing leaves to the file.
  void writeRecordTail(const std::string& table, AcDbSymbolTableRecord* record) {
    if (table == "LTYPE") {
      out_.item(100, "AcDbLinetypeTableRecord");
      // The linetype gets fixed values here: no dash elements and a length of zero.
      out_.item(2, record->name());
      out_.item(70, "0");
      auto* linetype = AcDbLinetypeTableRecord::cast(record);
      out_.item(3, linetype ? linetype->comments() : "");
      out_.item(72, "65");
      out_.item(73, "0");
      out_.item(40, "0.0");
    } else if (table == "BLOCK_RECORD") {
      out_.item(100, "AcDbBlockTableRecord");
      out_.item(2, record->name());
    }
  }

  bool writeTables(std::string* problem) {
    out_.beginSection("TABLES");
    bool ok = writeTable("LTYPE", d_.linetypeTable, problem) && writeTable("LAYER", d_.layerTable, problem) &&
              writeTable("BLOCK_RECORD", d_.blockTable, problem);
    out_.endSection();
    return ok;
  }

  void writeBlocks() {
    out_.beginSection("BLOCKS");
    for (const AcDbObjectId& id : blockIds()) {
      auto* record = objectOf<AcDbBlockTableRecord>(id);
      // Erased block records get no BLOCK entry, as in the BLOCK_RECORD table.
      if (!record || id.isErased()) continue;
      out_.item(0, "BLOCK");
      // BLOCK and ENDBLK have no objects in the database, so each takes a handle made for the
      // file, and group 330 points both at the block record.
      out_.item(5, freshHandle());
      out_.item(330, id.handle().text());
      out_.item(100, "AcDbEntity");
      out_.item(8, "0");
      out_.item(100, "AcDbBlockBegin");
      out_.item(2, record->name());
      out_.item(70, "0");
      out_.item(10, "0.0");
      out_.item(20, "0.0");
      out_.item(30, "0.0");
      out_.item(3, record->name());
      // Only the begin and end markers are written here: the entities of blocks other than the
      // model space are never written.
      out_.item(1, "");
      out_.item(0, "ENDBLK");
      out_.item(5, freshHandle());
      out_.item(330, id.handle().text());
      out_.item(100, "AcDbEntity");
      out_.item(8, "0");
      out_.item(100, "AcDbBlockEnd");
    }
    out_.endSection();
  }

  bool writeObject(AcDbObject* object, std::string* problem) {
    const char* dxfName = object->isA()->dxfName();
    if (!*dxfName) return true;  // a class without a DXF name has no DXF form
    std::vector<AcDbDxfItem> items;
    if (!objectFields(object, &items, problem)) return false;
    out_.item(0, dxfName);
    out_.items(items);
    return true;
  }

  bool writeEntities(std::string* problem) {
    out_.beginSection("ENTITIES");
    auto* space = objectOf<AcDbBlockTableRecord>(d_.modelSpace);
    // Only model-space entities are exported; erased and invalid ones are skipped.
    if (space)
      for (const AcDbObjectId& id : space->entityIds())
        if (id.isValid() && !id.isErased() && !writeObject(id.stub()->object, problem)) return false;
    out_.endSection();
    return true;
  }

  // The named-objects dictionary first, then every other object that is neither a table, a
  // table record nor an entity.
  bool writeObjects(std::string* problem) {
    out_.beginSection("OBJECTS");
    // Written first so that a reader can take the first dictionary it meets as the named-objects
    // dictionary.
    if (auto* named = objectOf<AcDbDictionary>(d_.namedObjects); named && !writeObject(named, problem)) return false;
    for (const AcDbObjectId& id : db_->objectIds()) {
      AcDbObject* object = id.stub()->object;
      // Tables, records and entities are already in their own sections; the named-objects
      // dictionary was written above.
      if (id == d_.namedObjects || AcDbSymbolTable::cast(object) || AcDbSymbolTableRecord::cast(object) ||
          AcDbEntity::cast(object))
        continue;
      if (!writeObject(object, problem)) return false;
    }
    out_.endSection();
    // The EOF marker follows the last section; parseDxf rejects a file without it.
    out_.item(0, "EOF");
    return true;
  }

  AcDbDatabase* db_;
  AcDbDatabase::Impl& d_;
  Adesk::UInt64 nextFreeHandle_;
  DxfWriter out_;
};

// ---- reading -------------------------------------------------------------------------------

// One group: the item that starts it (code 0) and the items up to the next code 0.
struct DxfGroup {
  std::string type;
  std::vector<AcDbDxfItem> items;
  std::size_t line = 0;  // of the group code that starts it, for messages
  // The first item with that code; an empty string both when there is none and when its value is
  // empty.
  std::string value(int code) const {
    for (const AcDbDxfItem& item : items)
      if (item.code == code) return item.value;
    return {};
  }
};

struct DxfSection {
  std::string name;
  std::vector<DxfGroup> groups;
};

std::string trimmed(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r");
  std::size_t end = text.find_last_not_of(" \t\r");
  // A line of only blanks gives an empty string.
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// Splits the text into sections of groups; false with a message when it is not DXF.
bool parseDxf(std::string_view text, std::vector<DxfSection>* sections, std::string* problem) {
  std::vector<AcDbDxfItem> items;
  std::size_t position = 0;
  // Accepts both LF and CRLF line ends and a last line without a line end.
  auto nextLine = [&](std::string* line) {
    if (position >= text.size()) return false;
    std::size_t end = text.find('\n', position);
    if (end == std::string::npos) end = text.size();
    *line = text.substr(position, end - position);
    if (!line->empty() && line->back() == '\r') line->pop_back();
    position = end + 1;
    return true;
  };
  std::string codeLine, valueLine;
  while (nextLine(&codeLine)) {
    std::string code = trimmed(codeLine);
    // A blank last line ends the read instead of being taken for a group code.
    if (code.empty() && position >= text.size()) break;
    char* end = nullptr;
    long number = std::strtol(code.c_str(), &end, 10);
    // The code must be a whole integer and must have a value line after it.
    if (code.empty() || *end != '\0' || !nextLine(&valueLine)) {
      *problem = "is not a DXF file (line " + std::to_string(items.size() * 2 + 1) + " is not a group code)";
      return false;
    }
    items.push_back({static_cast<int>(number),
                     number == 0 || number == 2 || number == 9 ? trimmed(valueLine) : decodeValue(valueLine)});
  }
  DxfSection* section = nullptr;
  bool sawEof = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const AcDbDxfItem& item = items[i];
    if (item.code != 0) {
      // HEADER values follow the section name with no code 0 before them, so they get a group of
      // empty type; anywhere else this is an error.
      if (!section || section->groups.empty()) {
        if (section && section->name == "HEADER") {
          section->groups.push_back({"", {}, 2 * i + 1});
        } else {
          *problem = "is not a DXF file (values outside a section)";
          return false;
        }
      }
      section->groups.back().items.push_back(item);
    } else if (item.value == "SECTION") {
      if (i + 1 >= items.size() || items[i + 1].code != 2) {
        *problem = "is not a DXF file (a section has no name)";
        return false;
      }
      // The name item is consumed here so it is not read again as a value.
      sections->push_back({items[++i].value, {}});
      section = &sections->back();
    } else if (item.value == "ENDSEC") {
      section = nullptr;
    } else if (item.value == "EOF") {
      sawEof = true;
      // Anything after EOF is ignored.
      break;
    } else if (section) {
      // Groups after ENDSEC and before the next SECTION are rejected in the branch below.
      section->groups.push_back({item.value, {}, 2 * i + 1});
    } else {
      *problem = "is not a DXF file (\"" + item.value + "\" outside a section)";
      return false;
    }
  }
  if (!sawEof) {
    *problem = "is truncated (no EOF)";
    return false;
  }
  return true;
}

AcDbHandle handleOf(const DxfGroup& group) {
  std::string text = group.value(5);
  // Group 105 is used when group 5 is absent or empty.
  if (text.empty()) text = group.value(105);
  // Read as hexadecimal; a missing or unreadable handle gives 0, the null handle.
  return AcDbHandle(std::strtoull(text.c_str(), nullptr, 16));
}

class DxfImport {
 public:
  DxfImport(AcDbDatabase* db, std::string path, std::vector<std::string>* messages)
      : db_(db), d_(db->impl()), path_(std::move(path)), messages_(messages) {}

  std::string where(const DxfGroup& group) const {
    return "\"" + path_ + "\", line " + std::to_string(group.line) + ": ";
  }

  void run(const std::vector<DxfSection>& sections) {
    // First pass: a stub for every handle in the file, before any object is read.
    for (const DxfSection& section : sections)
      for (const DxfGroup& group : section.groups) reserveHandle(section.name, group);
    // Tables are read before entities and objects; the header's current layer is only resolved at
    // the end.
    for (const DxfSection& section : sections) {
      if (section.name == "HEADER") readHeader(section);
      if (section.name == "TABLES") readTables(section);
    }
    for (const DxfSection& section : sections) {
      if (section.name == "ENTITIES") readObjects(section, true);
      if (section.name == "OBJECTS") readObjects(section, false);
    }
    // Makes sure the standard objects, the model space among them, exist before orphaned entities
    // are moved there.
    d_.ensureStandardObjects();
    for (const AcDbObjectId& id : withoutBlock_) moveToModelSpace(id);
    // An unknown layer name leaves the current layer as ensureStandardObjects set it.
    if (!clayerName_.empty()) {
      AcDbLayerTable* layers = nullptr;
      if (db_->getLayerTable(layers, AcDb::kForRead) == Acad::eOk) {
        AcDbObjectId layer;
        if (layers->getAt(clayerName_.c_str(), layer) == Acad::eOk) d_.clayer = layer;
        layers->close();
      }
    }
  }

 private:
  // Every object gets its id before any is read, so that references resolve.
  void reserveHandle(const std::string& section, const DxfGroup& group) {
    if (section != "TABLES" && section != "ENTITIES" && section != "OBJECTS") return;
    AcDbHandle handle = handleOf(group);
    // A handle seen twice keeps its one stub; place then turns away the second object.
    if (!handle.isNull() && !d_.stubOf(handle)) d_.newStub(handle);
  }

  void readHeader(const DxfSection& section) {
    for (const DxfGroup& group : section.groups) {
      // Each code 9 item names a variable whose value is the item after it, whatever that item's
      // code.
      for (std::size_t i = 0; i + 1 < group.items.size(); ++i) {
        if (group.items[i].code != 9) continue;
        const std::string& value = group.items[i + 1].value;
        if (group.items[i].value == "$HANDSEED")
          d_.nextHandle = std::max<Adesk::UInt64>(d_.nextHandle, std::strtoull(value.c_str(), nullptr, 16));
        else if (group.items[i].value == "$CLAYER")
          clayerName_ = value;
      }
    }
  }

  // Puts a new object on its reserved stub; null (and the object deleted) when the group has no
  // usable handle.
  AcDbStub* place(AcDbObject* object, const DxfGroup& group) {
    AcDbStub* stub = d_.stubOf(handleOf(group));
    // Also rejects a stub that already holds an object, as when two groups share a handle; the
    // caller must not touch the object once null is returned.
    if (!stub || stub->object) {
      delete object;
      return nullptr;
    }
    stub->object = object;
    AcDbObjectAccess::attach(object, stub);
    return stub;
  }

  bool fill(AcDbObject* object, const DxfGroup& group) {
    // The filer reads the group's items only: the code 0 type item is not among them.
    AcDbDxfFiler filer(db_, group.items);
    Acad::ErrorStatus status;
    {
      FilingScope filing(object);
      status = object->dxfInFields(&filer);
    }
    return status == Acad::eOk && filer.filerStatus() == Acad::eOk;
  }

  void unplace(AcDbStub* stub) {
    // Detached before deletion; the stub stays behind, so the handle is never reused in this
    // database.
    AcDbObjectAccess::attach(stub->object, nullptr);
    delete stub->object;
    stub->object = nullptr;
  }

  void readTables(const DxfSection& section) {
    AcDbSymbolTable* table = nullptr;
    std::string tableName;
    for (const DxfGroup& group : section.groups) {
      if (group.type == "TABLE") {
        tableName = group.value(2);
        // An unknown table gives null, and its records are skipped until ENDTAB.
        table = makeTable(tableName, group);
      } else if (group.type == "ENDTAB") {
        table = nullptr;
      } else if (table) {
        readRecord(table, tableName, group);
      }
    }
  }

  // The tables this database keeps, by DXF table name; null for the others.
  static AcDbSymbolTable* newTable(const std::string& name) {
    if (name == "LAYER") return new AcDbLayerTable();
    if (name == "LTYPE") return new AcDbLinetypeTable();
    if (name == "BLOCK_RECORD") return new AcDbBlockTable();
    return nullptr;
  }

  static AcDbSymbolTableRecord* newRecord(const std::string& tableName) {
    if (tableName == "LAYER") return new AcDbLayerTableRecord();
    if (tableName == "LTYPE") return new AcDbLinetypeTableRecord();
    // Reached only for BLOCK_RECORD, since records are read only while a table made by newTable is
    // open.
    return new AcDbBlockTableRecord();
  }

  AcDbObjectId* rootOf(const std::string& name) {
    if (name == "LAYER") return &d_.layerTable;
    if (name == "LTYPE") return &d_.linetypeTable;
    return &d_.blockTable;
  }

  AcDbSymbolTable* makeTable(const std::string& name, const DxfGroup& group) {
    AcDbSymbolTable* table = newTable(name);
    if (!table) return nullptr;
    if (AcDbStub* stub = place(table, group)) {
      *rootOf(name) = AcDbObjectId(stub);
      return table;
    }
    // place has deleted the first table, so a fresh one is made.
    table = newTable(name);  // the file gave the table no usable handle: it gets a new one
    // addAcDbObject gives the table a new handle and stores its id in the database's root.
    db_->addAcDbObject(*rootOf(name), table);
    table->close();
    return table;
  }

  void readRecord(AcDbSymbolTable* table, const std::string& tableName, const DxfGroup& group) {
    std::string name = group.value(2);
    AcDbObjectId existing;
    // A record without a name is dropped with no message.
    if (name.empty() || table->getAt(name.c_str(), existing) == Acad::eOk) return;  // first entry wins
    AcDbSymbolTableRecord* record = newRecord(tableName);
    AcDbStub* stub = place(record, group);
    if (!stub) return;
    if (!fill(record, group)) {
      reportMessage(messages_,
                    where(group) + "Skipped the " + tableName + " entry \"" + name + "\": it could not be read.");
      unplace(stub);
      return;
    }
    // Owner and table link are set only once the record has been read.
    AcDbObjectAccess::setOwner(record, table->objectId());
    AcDbContainerAccess::link(table, AcDbObjectId(stub));
  }

  void readObjects(const DxfSection& section, bool entities) {
    for (const DxfGroup& group : section.groups) {
      // DICTIONARY always maps to AcDbDictionary; other types are looked up by the DXF names of
      // registered classes.
      AcRxClass* cls = group.type == "DICTIONARY" ? AcDbDictionary::desc() : acrxFindClassByDxfName(group.type.c_str());
      AcRxObject* made = cls ? cls->create() : nullptr;
      auto* object = made ? AcDbObject::cast(made) : nullptr;
      // The ENTITIES section takes only entities; OBJECTS takes any database object.
      if (!object || (entities && !AcDbEntity::cast(object))) {
        delete made;
        reportMessage(messages_, where(group) + "Skipped a DXF " + std::string(entities ? "entity" : "object") +
                                     " of unknown type " + group.type + " (handle " + handleOf(group).text() + ").");
        continue;
      }
      AcDbStub* stub = place(object, group);
      if (!stub) {
        reportMessage(messages_, where(group) + "Skipped a DXF " + group.type + " without a usable handle.");
        continue;
      }
      if (!fill(object, group)) {
        reportMessage(messages_, where(group) + "Skipped a DXF " + group.type + " (handle " + stub->handle.text() +
                                     "): it could not be read.");
        unplace(stub);
        continue;
      }
      // The first dictionary read becomes the named-objects dictionary, matching dxfOut, which
      // writes that dictionary first in OBJECTS.
      if (!entities && d_.namedObjects.isNull() && AcDbDictionary::cast(object)) d_.namedObjects = AcDbObjectId(stub);
      if (entities) appendToOwner(object, group);
    }
  }

  // An entity whose owner is no block read from the file (its table damaged, the handle wrong)
  // would be in the drawing but in no block: never drawn, and left out when it is written again.
  // It goes to the model space instead, once that is sure to be there.
  void appendToOwner(AcDbObject* entity, const DxfGroup& group) {
    if (auto* owner = objectOf<AcDbBlockTableRecord>(entity->ownerId())) {
      AcDbContainerAccess::link(owner, entity->objectId());
      return;
    }
    reportMessage(messages_, where(group) + "The DXF " + group.type + " (handle " + entity->objectId().handle().text() +
                                 ") names no block as its owner: it goes to the model space.");
    withoutBlock_.push_back(entity->objectId());
  }

  void moveToModelSpace(AcDbObjectId entity) {
    auto* space = objectOf<AcDbBlockTableRecord>(d_.modelSpace);
    AcDbObject* object = objectOf<AcDbObject>(entity);
    // Skipped when the model space or the entity cannot be resolved.
    if (!space || !object) return;
    AcDbObjectAccess::setOwner(object, d_.modelSpace);
    AcDbContainerAccess::link(space, entity);
  }

  AcDbDatabase* db_;
  AcDbDatabase::Impl& d_;
  std::string path_;
  std::vector<std::string>* messages_;
  std::string clayerName_;
  std::vector<AcDbObjectId> withoutBlock_;  // entities read whose owner is no block
};

// Any other section name makes dxfInText reject the whole file before any object is made.
const std::set<std::string> kKnownSections = {"HEADER",   "CLASSES", "TABLES",         "BLOCKS",
                                              "ENTITIES", "OBJECTS", "THUMBNAILIMAGE", "ACDSDATA"};

}  // namespace

Acad::ErrorStatus AcDbDatabase::dxfOut(const std::string& path, std::vector<std::string>* messages) {
  DxfExport exporter(this);
  std::string problem;
  // On failure nothing is written to path.
  if (!exporter.run(&problem)) {
    reportMessage(messages, problem + " The DXF file was not written.");
    return Acad::eFilerError;
  }
  if (!kestrum::writeFileAtomically(path, exporter.text(), &problem)) {
    reportMessage(messages, problem);
    return Acad::eFileAccessErr;
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::dxfIn(const std::string& path, std::vector<std::string>* messages) {
  // Checked before the file is read; dxfInText repeats the check since it can be called on its
  // own.
  if (!impl_->stubs.empty()) {
    reportMessage(messages, "A DXF file can only be read into an empty database.");
    return Acad::eInvalidContext;
  }
  kestrum::Result<std::string> text = kestrum::ReadWholeFile(path);
  if (!text) {
    reportMessage(messages, "\"" + path + "\" " + text.problem().message + ".");
    return Acad::eFileNotFound;
  }
  return dxfInText(*text, path, messages);
}

Acad::ErrorStatus AcDbDatabase::dxfInText(std::string_view text, const std::string& path,
                                          std::vector<std::string>* messages) {
  if (!impl_->stubs.empty()) {
    reportMessage(messages, "A DXF file can only be read into an empty database.");
    return Acad::eInvalidContext;
  }
  std::string problem;
  std::vector<DxfSection> sections;
  if (!parseDxf(text, &sections, &problem)) {
    reportMessage(messages, "The file \"" + path + "\" " + problem + ".");
    return Acad::eBadDxfFile;
  }
  // All sections are checked before the import starts, so a rejected file leaves the database
  // empty.
  for (const DxfSection& section : sections) {
    if (!kKnownSections.contains(section.name)) {
      reportMessage(messages, "The DXF file \"" + path + "\" has an unknown section \"" + section.name + "\".");
      return Acad::eBadDxfFile;
    }
  }
  {
    // Changes made while importing are not recorded while quiet is alive.
    SuppressRecording quiet(*impl_);
    DxfImport(this, path, messages).run(sections);
  }
  // Marks the state just read as saved, so the new drawing counts as unchanged.
  impl_->savedChanges = impl_->changes;
  return Acad::eOk;
}
