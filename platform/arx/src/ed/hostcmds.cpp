/*
 * Implements the host's built-in commands (opening, saving, closing and quitting drawings, DXF
 * output, undo and redo, module loading, layers, object listing and menu loading) and registers
 * them by name in registerBuiltinCommands. Each command gets its answers through askText, askName
 * or askFileName, which sit on the host's input functions, and returns RTNORM, RTNONE, RTCAN or
 * RTERROR. In script mode a refused answer makes the asking helper return RTERROR so the script's
 * line fails; interactively the person is asked again. Commands work on the current document and
 * its database through the document manager, and closing and quitting first pass each changed
 * drawing through offerToSave.
 */
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arx/acdocman.h"
#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbentity.h"
#include "arx/dbproxy.h"
#include "arx/dbsymtb.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "host_internal.h"
#include "kestrum/text.h"
#include "text_util.h"

namespace {

using cadhost::CommandContext;

// Answers of up to 4095 characters fit, leaving room for the terminating null; askFileName refuses
// text of this length or more.
constexpr std::size_t kPathBuffer = 4096;

// Asks for a text answer; RTNORM with the trimmed answer, RTNONE for an empty one.
int askText(const char* prompt, std::string& answer) {
  char buffer[kPathBuffer];
  // acedGetString copies a whitespace-only answer as text, so the trim below is what turns it into
  // an empty answer and RTNONE.
  int status = acedGetString(1, prompt, buffer, sizeof buffer);
  if (status != RTNORM) return status;
  answer = kestrum::Trim(buffer);
  return answer.empty() ? RTNONE : RTNORM;
}

// Asks for the name of what a command works on ("menu file"); RTNORM with it. An empty answer
// names nothing: it is refused, so a script's line fails, and a person is asked again (ESC cancels).
int askName(const char* prompt, const char* what, std::string& name) {
  // Loops only while the answer is empty; any other status, RTCAN included, is passed straight
  // back.
  while (true) {
    const int status = askText(prompt, name);
    if (status != RTNONE) return status;
    const std::string message = std::string("\nAn empty answer names no ") + what + ".\n";
    // refuseAnswer is true only in script mode, where the empty answer ends the command; otherwise
    // the prompt repeats.
    if (cadhost::refuseAnswer(message.c_str())) return RTERROR;
  }
}

// Asks for the name of a file to write: RTNORM with the name, RTNONE for Enter alone (the default
// offered). A name typed empty, `""` on the command's line or alone at the prompt, names no file:
// it is refused, never taken for Enter.
int askFileName(const char* prompt, std::string& name) {
  using cadhost::InputItem;
  while (true) {
    const std::optional<InputItem> item = cadhost::nextInput(prompt);
    // Running out of input is treated like ESC.
    if (!item || item->kind == InputItem::kEscape) return RTCAN;
    // Points and picks are not names: they are refused, and interactively asked for again.
    if (item->kind != InputItem::kLine && item->kind != InputItem::kWord) {
      if (cadhost::refuseAnswer("\nRequires a text answer.\n")) return RTERROR;
      continue;
    }
    const std::string_view text = kestrum::Trim(item->text);
    // Only a whole empty line counts as Enter; an empty word is not Enter and falls through to the
    // refusal below.
    if (item->kind == InputItem::kLine && text.empty()) return RTNONE;
    // A line that is only a pair of quotes around blanks, such as "  ", is also an empty name.
    const bool quotedBlank = item->kind == InputItem::kLine && text.size() >= 2 && text.front() == '"' &&
                             text.back() == '"' && kestrum::Trim(text.substr(1, text.size() - 2)).empty();
    // Too long ends the command even interactively, as acedGetString does; refuseAnswer's result
    // is ignored here.
    if (text.size() >= kPathBuffer) {
      cadhost::refuseAnswer("\nThe answer is too long.\n");
      return RTERROR;
    }
    if (!text.empty() && !quotedBlank) {
      name = text;
      return RTNORM;
    }
    if (cadhost::refuseAnswer("\nAn empty name names no file; type a name, or Enter alone for the one offered.\n"))
      return RTERROR;
  }
}

AcApDocument* currentDocument() { return acDocManagerPtr()->curDocument(); }
AcDbDatabase* currentDatabase() { return currentDocument()->database(); }

// Replaces or adds the extension: "plan.dxf" with ".dwg" gives "plan.dwg", and "Drawing1" gives
// "Drawing1.dwg".
std::string withExtension(const std::string& path, const char* extension) {
  return std::filesystem::path(path).replace_extension(extension).string();
}

// ---- drawings ----

int openCommand(bool asDxf) {
  std::string path;
  int status = askName(asDxf ? "\nEnter name of DXF file to open: " : "\nEnter name of drawing to open: ",
                       asDxf ? "DXF file" : "drawing", path);
  if (status != RTNORM) return status;
  // A null document is taken as failure and returns RTERROR with no message from this command.
  AcApDocument* doc = acDocManagerPtr()->openDocument(path, asDxf);
  if (!doc) return RTERROR;
  acutPrintf("\nOpened %s%s\n", doc->fileName(), doc->isReadOnly() ? " read-only" : "");
  return RTNORM;
}

// QSAVE passes false and keeps a named drawing's path without asking; SAVEAS passes true and
// always asks. Enter alone takes the suggestion, the current name with .dwg, and askAlways is also
// handed to saveDocument.
int saveAsCommand(bool askAlways) {
  AcApDocument* doc = currentDocument();
  std::string path = doc->fileName();
  if (askAlways || !doc->isNamedDrawing()) {
    std::string suggested = withExtension(doc->fileName(), ".dwg");
    std::string prompt = "\nEnter file name <" + suggested + ">: ";
    std::string answer;
    int status = askFileName(prompt.c_str(), answer);
    if (status == RTCAN || status == RTERROR) return status;
    path = status == RTNONE ? suggested : answer;
  }
  if (acDocManagerPtr()->saveDocument(doc, path, askAlways) != Acad::eOk) return RTERROR;
  // Prints doc->fileName() rather than path, so the name shown is the one the document holds after
  // saving.
  acutPrintf("\nDrawing saved as %s\n", doc->fileName());
  return RTNORM;
}

// Before a changed drawing goes away: "Save changes to NAME?". RTNORM when it may go (saved, or
// changes discarded), RTCAN to keep it open, RTERROR when the answer was refused or the save failed.
int offerToSave(AcApDocument* doc) {
  // An unchanged drawing may go at once, with no question.
  if (!doc->database()->hasUnsavedChanges()) return RTNORM;
  const std::string prompt = "\nSave changes to " + cadhost::fileNameOf(doc->fileName()) + "? [Yes/No/Cancel]: ";
  while (true) {
    std::string answer;
    int status = askText(prompt.c_str(), answer);
    if (status == RTCAN || status == RTERROR) return status;
    const std::string choice = cadhost::upperCase(answer);
    if (choice == "YES" || choice == "Y") {
      // saveAsCommand works on the current document, so doc is made current first; a failed save
      // becomes RTERROR so the caller keeps the drawing.
      if (acDocManagerPtr()->activateDocument(doc) != Acad::eOk) return RTERROR;
      return saveAsCommand(false) == RTNORM ? RTNORM : RTERROR;
    }
    if (choice == "NO" || choice == "N") {
      // Recorded so that the end of a script's input reports these changes as discarded, not lost.
      cadhost::noteChangesDiscarded(doc);
      return RTNORM;
    }
    if (choice == "CANCEL" || choice == "C") return RTCAN;
    if (cadhost::refuseAnswer("\nAnswer Yes, No or Cancel.\n")) return RTERROR;
  }
}

int closeCommand() {
  AcApDocument* doc = currentDocument();
  if (!doc) {
    acutPrintf("\nNo drawing is open.\n");
    return RTERROR;
  }
  // Cancel, a refused answer or a failed save keeps the drawing open and becomes the command's
  // status.
  if (int status = offerToSave(doc); status != RTNORM) return status;
  return acDocManagerPtr()->closeDocument(doc) ? RTNORM : RTERROR;
}

int quitCommand() {
  // Every changed drawing is offered for saving first; Cancel (or a failed save) stops quitting.
  std::vector<AcApDocument*> documents;
  // The open documents are gathered before any prompt, then offered one by one; the first that
  // does not give RTNORM stops quitting, and drawings saved before it stay saved.
  std::unique_ptr<AcApDocumentIterator> it(acDocManagerPtr()->newAcApDocumentIterator());
  for (; !it->done(); it->step()) documents.push_back(it->document());
  for (AcApDocument* doc : documents)
    if (int status = offerToSave(doc); status != RTNORM) return status;
  acDocManagerPtr()->quit();
  if (acDocManagerPtr()->documentCount() > 0) return RTERROR;  // refused: a command is running
  // The command loop is asked to stop only after every document is gone.
  cadhost::requestQuit();
  return RTNORM;
}

int dxfOutCommand() {
  // For example "plan.dwg" suggests "plan.dxf".
  std::string suggested = withExtension(currentDocument()->fileName(), ".dxf");
  std::string prompt = "\nEnter name of DXF file <" + suggested + ">: ";
  std::string answer;
  int status = askFileName(prompt.c_str(), answer);
  if (status == RTCAN || status == RTERROR) return status;
  std::string path = status == RTNONE ? suggested : answer;
  std::vector<std::string> messages;
  Acad::ErrorStatus written = currentDatabase()->dxfOut(path, &messages);
  // The writer's messages print whether or not the write succeeded.
  for (const std::string& message : messages) acutPrintf("\n%s", message.c_str());
  if (written != Acad::eOk) {
    acutPrintf("\nCannot write \"%s\" (%s).\n", path.c_str(), Acad::statusName(written));
    return RTERROR;
  }
  // Reactors get the absolute path and are notified only after a successful write; each call is
  // guarded, so one that throws stops neither the others nor this command.
  const std::string full = cadhost::absolutePath(path);
  AcDbDatabase* db = currentDatabase();
  cadhost::notifyEditorReactors("dxfOutComplete", [&](AcEditorReactor& r) { r.dxfOutComplete(db, full.c_str()); });
  acutPrintf("\nDXF file written: %s\n", path.c_str());
  return RTNORM;
}

// ---- undo ----

int undoSteps(int count) {
  AcDbDatabase* db = currentDatabase();
  // Names are read before undoing, and the i-th undone step is named from the end of that list:
  // with groups A, B, C and 2 undone, it prints C then B.
  std::vector<std::string> names = db->undoGroupNames();
  int undone = db->undo(count);
  // Nothing left to undo is not an error; the command still returns RTNORM.
  if (undone == 0) {
    acutPrintf("\nEverything has been undone.\n");
    return RTNORM;
  }
  for (int i = 0; i < undone; ++i)
    acutPrintf("\n%s undone", names[names.size() - 1 - static_cast<std::size_t>(i)].c_str());
  acutPrintf("\n");
  return RTNORM;
}

int undoCommand() {
  int count = 1;
  int status = acedGetInt("\nEnter the number of operations to undo <1>: ", &count);
  if (status == RTCAN || status == RTERROR) return status;  // a refused answer undoes nothing
  // Enter alone keeps the default of one.
  if (status == RTNONE) count = 1;
  // Zero and negatives fail here; acedGetInt has already limited the value to the 16-bit range.
  if (count < 1) {
    acutPrintf("\nRequires a positive number of operations.\n");
    return RTERROR;
  }
  return undoSteps(count);
}

int redoCommand() {
  AcDbDatabase* db = currentDatabase();
  // redo returning false means there is nothing to redo, which is still RTNORM.
  if (!db->redo()) {
    acutPrintf("\nNothing to redo.\n");
    return RTNORM;
  }
  std::vector<std::string> names = db->undoGroupNames();
  // The redone step is named by the last group name read after redo, or left blank when there is
  // none.
  acutPrintf("\n%s redone\n", names.empty() ? "" : names.back().c_str());
  return RTNORM;
}

int regenAllCommand() {
  currentDatabase()->takeGraphicsModified();
  acutPrintf("\nRegenerating model.\n");
  acedUpdateDisplay();
  return RTNORM;
}

// ---- modules ----

int arxLoadCommand() {
  std::string path;
  int status = askName("\nEnter the module to load: ", "module", path);
  if (status != RTNORM) return status;
  // A load failure returns RTERROR with no message from this command; on success only the
  // file-name part of path is printed.
  if (!acrxDynamicLinker->loadModule(path.c_str(), true)) return RTERROR;
  acutPrintf("\n%s loaded.\n", cadhost::fileNameOf(path).c_str());
  return RTNORM;
}

int arxUnloadCommand() {
  std::string name;
  int status = askName("\nEnter the application to unload: ", "application", name);
  if (status != RTNORM) return status;
  if (!acrxDynamicLinker->unloadModule(name.c_str())) return RTERROR;
  acutPrintf("\n%s unloaded.\n", cadhost::fileNameOf(name).c_str());
  return RTNORM;
}

// ---- layers ----

int newLayer(const std::string& name) {
  AcDbDatabase* db = currentDatabase();
  AcDbLayerTable* table = nullptr;
  if (db->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) {
    acutPrintf("\nThe layer table cannot be opened.\n");
    return RTERROR;
  }
  // The table stays open for write through both the duplicate check and the add, and is closed on
  // every path.
  if (table->has(name.c_str())) {
    table->close();
    acutPrintf("\nLayer \"%s\" already exists.\n", name.c_str());
    return RTERROR;
  }
  auto* record = new AcDbLayerTableRecord();
  Acad::ErrorStatus status = record->setName(name.c_str());
  if (status == Acad::eOk) {
    // A new layer gets the database's continuous linetype.
    record->setLinetypeObjectId(db->continuousLinetype());
    status = table->add(record);
  }
  table->close();
  // On any failure the new record is deleted here; on success it is closed instead.
  if (status != Acad::eOk) {
    delete record;
    acutPrintf("\nLayer \"%s\" cannot be made (%s).\n", name.c_str(), Acad::statusName(status));
    return RTERROR;
  }
  record->close();
  acutPrintf("\nLayer \"%s\" made.\n", name.c_str());
  return RTNORM;
}

int switchLayer(const std::string& name, bool on) {
  AcDbLayerTable* table = nullptr;
  // Only the record needs writing: the table is opened for read and closed right after the lookup,
  // whether or not the layer was found.
  if (currentDatabase()->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return RTERROR;
  AcDbLayerTableRecord* record = nullptr;
  Acad::ErrorStatus status = table->getAt(name.c_str(), record, AcDb::kForWrite);
  table->close();
  if (status != Acad::eOk) {
    acutPrintf("\nNo layer is named \"%s\".\n", name.c_str());
    return RTERROR;
  }
  // ON clears the off flag and OFF sets it; frozen and locked are left as they are.
  record->setIsOff(!on);
  record->close();
  return RTNORM;
}

int listLayers() {
  AcDbLayerTable* table = nullptr;
  if (currentDatabase()->getLayerTable(table, AcDb::kForRead) != Acad::eOk) {
    acutPrintf("\nThe layer table cannot be opened.\n");
    return RTERROR;
  }
  // The ids are copied and the table closed before any record is opened, so the table is not held
  // open while records are read.
  std::vector<AcDbObjectId> ids = table->recordIds();
  table->close();
  acutPrintf("\nLayers of %s:\n", currentDocument()->docTitle().c_str());
  for (const AcDbObjectId& id : ids) {
    AcDbLayerTableRecord* record = nullptr;
    if (acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk) continue;  // erased layers do not open
    // The name is left-aligned in 24 columns, followed by on or off and any frozen or locked flag.
    acutPrintf("  %-24s %-3s%s%s\n", record->name().c_str(), record->isOff() ? "off" : "on",
               record->isFrozen() ? " frozen" : "", record->isLocked() ? " locked" : "");
    record->close();
  }
  return RTNORM;
}

int layerCommand() {
  std::string option;
  int status = askText("\nEnter an option [New/ON/OFF/List]: ", option);
  // Enter alone ends the command as a cancel rather than an error.
  if (status != RTNORM) return status == RTNONE ? RTCAN : status;
  std::string choice = cadhost::upperCase(option);
  // List needs no layer name; ? is taken as List too.
  if (choice == "L" || choice == "LIST" || choice == "?") return listLayers();
  bool isNew = choice == "N" || choice == "NEW";
  if (!isNew && choice != "ON" && choice != "OFF") {
    acutPrintf("\nUnknown LAYER option \"%s\".\n", option.c_str());
    return RTERROR;
  }
  std::string name;
  status = askName(isNew ? "\nEnter name for new layer: " : "\nEnter name of layer: ", "layer", name);
  if (status != RTNORM) return status;
  if (isNew) return newLayer(name);
  // Past the check above, anything other than NEW is ON or OFF.
  return switchLayer(name, choice == "ON");
}

// ---- LIST ----

std::string describe(const AcDbObject* object) {
  // One line per object: always the handle, then a name for symbol table records, a layer for
  // entities and the owner's handle for proxies. An object can match more than one of these casts.
  std::string text = "handle " + object->objectHandle().text();
  if (auto* record = AcDbSymbolTableRecord::cast(object)) text += "  name \"" + record->name() + "\"";
  if (auto* entity = AcDbEntity::cast(object)) text += "  layer \"" + entity->layer() + "\"";
  if (AcDbProxyObject::cast(object)) text += "  owner " + object->ownerId().handle().text();
  return text;
}

int listCommand() {
  AcDbDatabase* db = currentDatabase();
  // std::map groups the lines by class name and prints the classes in sorted order; within a class
  // the lines keep the order objectIds gives.
  std::map<std::string, std::vector<std::string>> byClass;
  for (const AcDbObjectId& id : db->objectIds()) {
    AcDbObject* object = nullptr;
    Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForRead);
    // An object that fails to open is reported and skipped, and the listing goes on.
    if (status != Acad::eOk) {
      acutPrintf("\nhandle %s cannot be opened (%s).", id.handle().text().c_str(), Acad::statusName(status));
      continue;
    }
    const auto* proxy = AcDbProxyObject::cast(object);
    // A proxy is grouped under "Proxy of " and the class it stands for, not under the proxy's own
    // class.
    byClass[proxy ? "Proxy of " + proxy->originalClassName() : std::string(object->isA()->name())].push_back(
        describe(object));
    object->close();
  }
  acutPrintf("\nObjects of %s:\n", currentDocument()->docTitle().c_str());
  for (const auto& [className, lines] : byClass) {
    acutPrintf("%s (%zu)\n", className.c_str(), lines.size());
    for (const std::string& line : lines) acutPrintf("  %s\n", line.c_str());
  }
  return RTNORM;
}

int menuLoadCommand() {
  std::string name;
  int status = askName("\nEnter name of menu file to load: ", "menu file", name);
  if (status != RTNORM) return status;
  // The status comes from loadMenuFile unchanged.
  return cadhost::loadMenuFile(name);
}

int menuUnloadCommand() {
  std::string name;
  int status = askName("\nEnter the name of a menu group to unload: ", "menu group", name);
  if (status != RTNORM) return status;
  return cadhost::unloadMenuGroup(name);
}

}  // namespace

namespace cadhost {

// Each name maps to a function that returns the command's status. U undoes one step without a
// prompt, unlike UNDO; registerDrawingCommands, called last, adds PNGOUT and its own REGENALL.
void registerBuiltinCommands() {
  const CommandContext app = CommandContext::kApplication, doc = CommandContext::kDocument;
  addHostCommand("NEW", app, [] { return acDocManagerPtr()->newDocument() ? RTNORM : RTERROR; });
  addHostCommand("OPEN", app, [] { return openCommand(false); });
  addHostCommand("DXFIN", app, [] { return openCommand(true); });
  addHostCommand("CLOSE", app, closeCommand);
  addHostCommand("QUIT", app, quitCommand);
  addHostCommand("ARXLOAD", app, arxLoadCommand);
  addHostCommand("ARXUNLOAD", app, arxUnloadCommand);
  addHostCommand("QSAVE", doc, [] { return saveAsCommand(false); });
  addHostCommand("SAVEAS", doc, [] { return saveAsCommand(true); });
  addHostCommand("DXFOUT", doc, dxfOutCommand);
  addHostCommand("UNDO", doc, undoCommand);
  addHostCommand("U", doc, [] { return undoSteps(1); });
  addHostCommand("REDO", doc, redoCommand);
  addHostCommand("REGENALL", doc, regenAllCommand);
  addHostCommand("LAYER", doc, layerCommand);
  addHostCommand("LIST", doc, listCommand);
  addHostCommand("UCS", doc, runUcsCommand);
  addHostCommand("MENULOAD", doc, menuLoadCommand);
  addHostCommand("MENUUNLOAD", doc, menuUnloadCommand);
  addHostCommand("MENU", app, menuCommand);
  registerDrawingCommands();
}

// Writes the current drawing to path as a copy and returns an empty string on success, or an error
// text otherwise. The writer's messages are joined with single spaces, so two messages "a" and "b"
// give "a b"; with none, a generic cannot-write text is returned.
std::string copyCurrentDrawing(const std::string& path) {
  AcApDocument* doc = currentDocument();
  if (!doc) return "no drawing is open";
  if (path.empty()) return "a copy needs a file name";
  std::vector<std::string> messages;
  if (doc->database()->writeCopy(path, &messages) == Acad::eOk) return std::string();
  std::string error;
  for (const std::string& message : messages) error += (error.empty() ? "" : " ") + message;
  return error.empty() ? "cannot write \"" + path + "\"" : error;
}

}  // namespace cadhost
