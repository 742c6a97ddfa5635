/*
 * Keeps the process-wide list of open drawings and tracks which one is current. It runs the NEW,
 * OPEN, save, CLOSE and QUIT sequences and announces each step, in a fixed order, to the
 * registered document-manager and editor reactors. A single DocState, reached through state(),
 * holds the open order, the activation history, the reactors, the resource handles and the
 * save-veto flags. AcApDocumentAccess is the path by which this code creates documents and writes
 * their private fields. OPEN and save resolve symbolic links and take the drawing's lock file, so
 * a document's lock follows the name it ends up with. lockDocument and unlockDocument count
 * nesting per document and must be paired.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/rxdlinkr.h"
#include "drawing_lock.h"
#include "host_internal.h"
#include "kestrum/atomic_file.h"
#include "kestrum/text.h"
#include "side_files.h"
#include "text_util.h"

ACRX_NO_CONS_DEFINE_MEMBERS(AcApDocManager, AcRxObject);

// Static gateway into AcApDocument's private fields, used here to create and destroy documents and
// to change their name, lock state and counters.
struct AcApDocumentAccess {
  static AcApDocument* create(const std::string& fileName, AcDbDatabase* db) {
    auto* doc = new AcApDocument();
    doc->fileName_ = fileName;
    doc->database_ = db;
    return doc;
  }
  static void destroy(AcApDocument* doc) { delete doc; }
  // Renaming also marks the document named, so a saved untitled drawing is afterwards found by
  // OPEN's check for a drawing already open.
  static void rename(AcApDocument* doc, const std::string& path) {
    doc->fileName_ = path;
    doc->named_ = true;
  }
  static void setNamed(AcApDocument* doc) { doc->named_ = true; }
  // Each call overwrites all three fields. kTaken gives a held lock, kHeldByOther gives read-only,
  // and kNotWritten gives neither, so such a drawing stays writable but no lock is removed when it
  // closes.
  static void setLock(AcApDocument* doc, const cadhost::LockAttempt& lock) {
    doc->holdsLock_ = lock.outcome == cadhost::LockOutcome::kTaken;
    doc->readOnly_ = lock.outcome == cadhost::LockOutcome::kHeldByOther;
    doc->lockHolder_ = lock.holder;
  }
  static bool holdsLock(const AcApDocument* doc) { return doc->holdsLock_; }
  static const std::string& lockHolder(const AcApDocument* doc) { return doc->lockHolder_; }
  // These accessors return references so callers change the counters and flags in place.
  static int& commandDepth(AcApDocument* doc) { return doc->commandDepth_; }
  static int& lockCount(AcApDocument* doc) { return doc->lockCount_; }
  static AcAp::DocLockMode& lockMode(AcApDocument* doc) { return doc->lockMode_; }
  static bool& lockUndoGroup(AcApDocument* doc) { return doc->lockUndoGroup_; }
};

namespace cadhost {

// The error is discarded; std::filesystem::absolute then yields an empty path, so a failed
// conversion gives an empty string. For example, "x/../plan.dwg" from /work becomes
// "/work/plan.dwg".
std::string absolutePath(const std::string& path) {
  std::error_code ignored;
  auto absolute = std::filesystem::absolute(normalisePath(path), ignored);
  return absolute.lexically_normal().string();
}

}  // namespace cadhost

namespace {

using cadhost::absolutePath;

// Shared state of the document manager; a document is open exactly while it is in `documents`.
struct DocState {
  std::vector<AcApDocument*> documents;   // open order
  // Each open document appears at most once, because makeCurrent removes a document before
  // appending it.
  std::vector<AcApDocument*> activation;  // most recently active last
  AcApDocument* current = nullptr;
  std::vector<AcApDocManagerReactor*> reactors;
  std::vector<void*> resourceHandles;
  // Numbers untitled drawings; only quit resets it, so closing Drawing2 does not make the next NEW
  // reuse that name.
  int drawingCounter = 0;
  // vetoSave only counts while the beginSave reactors run; saveDocument sets and clears this
  // around that notification.
  bool inBeginSave = false;
  bool saveVetoed = false;
};

// The instance is allocated once and never freed, so calls made while static objects are being
// destroyed still find it.
DocState& state() {
  static auto* instance = new DocState();
  return *instance;
}

// A null pointer, or one not in the open list, is not open; public entry points use this check to
// refuse unknown documents.
bool isOpen(const AcApDocument* doc) {
  const auto& docs = state().documents;
  return doc && std::find(docs.begin(), docs.end(), doc) != docs.end();
}

// The working database always follows the current document; null clears both, as when the last
// drawing closes.
void makeCurrent(AcApDocument* doc) {
  DocState& s = state();
  s.current = doc;
  if (doc) {
    s.activation.erase(std::remove(s.activation.begin(), s.activation.end(), doc), s.activation.end());
    s.activation.push_back(doc);
  }
  acdbHostApplicationServices()->setWorkingDatabase(doc ? doc->database() : nullptr);
}

using DocCall = void (AcApDocManagerReactor::*)(AcApDocument*);

// Adapts a reactor member-function pointer to the generic notifier, passing the same document to
// each reactor.
void notifyDoc(const char* what, DocCall call, AcApDocument* doc) {
  cadhost::notifyDocReactors(what, [&](AcApDocManagerReactor& r) { (r.*call)(doc); });
}

using DbCall = void (AcEditorReactor::*)(AcDbDatabase*);

void notifyDb(const char* what, DbCall call, AcDbDatabase* db) {
  cadhost::notifyEditorReactors(what, [&](AcEditorReactor& r) { (r.*call)(db); });
}

// The switch to `doc`; `announceDeactivation` is false when the previous document is gone.
void switchTo(AcApDocument* doc, bool announceDeactivation) {
  AcApDocument* old = state().current;
  if (announceDeactivation && old)
    notifyDoc("documentToBeDeactivated", &AcApDocManagerReactor::documentToBeDeactivated, old);
  notifyDoc("documentToBeActivated", &AcApDocManagerReactor::documentToBeActivated, doc);
  makeCurrent(doc);
  notifyDoc("documentBecameCurrent", &AcApDocManagerReactor::documentBecameCurrent, doc);
  notifyDoc("documentActivated", &AcApDocManagerReactor::documentActivated, doc);
}

// The start of NEW and OPEN: announced, current, database constructed.
AcApDocument* announceNewDocument(const std::string& fileName, AcDbDatabase* db) {
  DocState& s = state();
  AcApDocument* doc = AcApDocumentAccess::create(fileName, db);
  s.documents.push_back(doc);
  AcApDocument* old = s.current;
  notifyDoc("documentCreateStarted", &AcApDocManagerReactor::documentCreateStarted, doc);
  if (old) notifyDoc("documentToBeDeactivated", &AcApDocManagerReactor::documentToBeDeactivated, old);
  notifyDoc("documentToBeActivated", &AcApDocManagerReactor::documentToBeActivated, doc);
  makeCurrent(doc);
  notifyDoc("documentBecameCurrent", &AcApDocManagerReactor::documentBecameCurrent, doc);
  notifyDb("databaseConstructed", &AcEditorReactor::databaseConstructed, db);
  return doc;
}

// Applications get kLoadDwgMsg only after every reactor has heard documentCreated and
// documentActivated.
void finishNewDocument(AcApDocument* doc) {
  notifyDoc("documentCreated", &AcApDocManagerReactor::documentCreated, doc);
  notifyDoc("documentActivated", &AcApDocManagerReactor::documentActivated, doc);
  acrxDynamicLinker->sendToAll(AcRx::kLoadDwgMsg);
}

// Removes a document that is current: the tail of CLOSE and of a failed OPEN.
void destroyCurrentDocument(AcApDocument* doc) {
  DocState& s = state();
  std::string fileName = doc->fileName();
  notifyDoc("documentToBeDestroyed", &AcApDocManagerReactor::documentToBeDestroyed, doc);
  notifyDb("databaseToBeDestroyed", &AcEditorReactor::databaseToBeDestroyed, doc->database());
  s.documents.erase(std::remove(s.documents.begin(), s.documents.end(), doc), s.documents.end());
  s.activation.erase(std::remove(s.activation.begin(), s.activation.end(), doc), s.activation.end());
  makeCurrent(nullptr);
  cadhost::forgetUcs(doc->database());
  cadhost::forgetDiscarded(doc->database());
  if (AcApDocumentAccess::holdsLock(doc)) cadhost::unlockDrawing(fileName);
  AcApDocumentAccess::destroy(doc);
  cadhost::notifyDocReactors("documentDestroyed",
                             [&](AcApDocManagerReactor& r) { r.documentDestroyed(fileName.c_str()); });
  if (!s.activation.empty()) switchTo(s.activation.back(), false);
}

// Prints each message on its own line; the trailing newline is added only when there was at least
// one message.
void printMessages(const std::vector<std::string>& messages) {
  for (const std::string& message : messages) acutPrintf("\n%s", message.c_str());
  if (!messages.empty()) acutPrintf("\n");
}

// Nested locks keep the strongest mode: any write mode outranks reading.
int lockRank(AcAp::DocLockMode mode) {
  switch (mode) {
    case AcAp::kNone:
    case AcAp::kNotLocked: return 0;
    case AcAp::kRead: return 1;
    case AcAp::kXWrite: return 3;
    default: return 2;
  }
}

// OPEN's lock: who holds it, a note, or nothing to say when it was simply taken.
cadhost::LockAttempt lockForOpening(const std::string& full) {
  cadhost::LockAttempt lock = cadhost::lockDrawing(full);
  if (!lock.note.empty()) acutPrintf("\n%s\n", lock.note.c_str());
  if (lock.outcome == cadhost::LockOutcome::kHeldByOther)
    acutPrintf("\n%s is in use by %s; it is opened read-only (SAVEAS saves it under another name).\n",
               cadhost::fileNameOf(full).c_str(), lock.holder.c_str());
  return lock;
}

// The lock of a file a save writes other than the drawing's own; false (the reason printed) when
// another host holds it.
bool lockForSaving(const std::string& full, const std::string& typed, cadhost::LockAttempt& lock) {
  lock = cadhost::lockDrawing(full);
  if (!lock.note.empty()) acutPrintf("\n%s\n", lock.note.c_str());
  if (lock.outcome != cadhost::LockOutcome::kHeldByOther) return true;
  acutPrintf("\nCannot save \"%s\": it is in use by %s.\n", typed.c_str(), lock.holder.c_str());
  return false;
}

// The most a file's written time may lag the clock it is read against, in milliseconds.
constexpr int kFileTimeTick = 20;

// Before a drawing on disk is saved under the new name `full`: when it holds objects of an
// application that is not loaded (proxies), the files beside it are copied beside the new name for
// them, and said so. False, the reason printed, when they could not be: the save must not write a
// drawing whose objects name files that are not there.
bool carryForProxies(AcApDocument* doc, const std::string& full, std::filesystem::file_time_type saveBegan,
                     cadhost::SideFilesCopy& carried) {
  // An untitled drawing has no folder beside it, so there is nothing to carry.
  if (!doc->isNamedDrawing()) return true;
  const std::filesystem::path from = cadhost::sideFolderOf(doc->fileName()), to = cadhost::sideFolderOf(full);
  std::error_code error;
  // Nothing is carried when either side folder is unknown, when both are the same, or when the
  // source is not a directory. The error_code makes a failed check count as absent.
  if (from.empty() || to.empty() || from == to || !std::filesystem::is_directory(from, error)) return true;
  const std::vector<std::string> classes = doc->database()->proxyClassNames();
  // Files are copied only for drawings holding proxy classes.
  if (classes.empty()) return true;
  std::string reason;
  if (!carried.copy(from, to, saveBegan, reason)) {
    acutPrintf(
        "\nCannot save \"%s\": the files beside the drawing, in %s, which its objects of an application that is not "
        "loaded may name, could not be copied to %s. %s\n",
        cadhost::fileNameOf(full).c_str(), from.c_str(), to.c_str(), reason.c_str());
    return false;
  }
  // The class list is shortened for the message. For example, {"Pipe", "Valve", "Tag"} becomes
  // "Pipe and 2 more".
  const std::string named =
      classes.size() == 1 ? classes.front() : classes.front() + " and " + std::to_string(classes.size() - 1) + " more";
  // The copy is reported only when at least one file was actually copied.
  if (carried.files() > 0)
    acutPrintf(
        "\nCopied %d file(s) from %s to %s: the drawing holds objects of classes whose application is not loaded (%s, "
        "kept as proxies), which may name them.\n",
        carried.files(), from.c_str(), to.c_str(), named.c_str());
  return true;
}

// Copies the open list when it is made, so opening or closing documents while iterating does not
// shift its positions. Each iterator is allocated with new and handed to the caller.
class DocumentIterator : public AcApDocumentIterator {
 public:
  explicit DocumentIterator(std::vector<AcApDocument*> docs) : docs_(std::move(docs)) {}
  bool done() const override { return index_ >= docs_.size(); }
  void step() override { ++index_; }
  // Past the end it yields null rather than indexing out of range.
  AcApDocument* document() override { return done() ? nullptr : docs_[index_]; }

 private:
  std::vector<AcApDocument*> docs_;
  std::size_t index_ = 0;
};

}  // namespace

// ---- AcApDocument ----------------------------------------------------------------------------

AcApDocument::~AcApDocument() { delete database_; }

// The title is the file-name part of the stored path.
std::string AcApDocument::docTitle() const { return cadhost::fileNameOf(fileName_); }

AcDbTransactionManager* AcApDocument::transactionManager() const {
  return database_ ? database_->transactionManager() : nullptr;
}

// A document counts as quiescent only when no command, no LISP evaluation and no input wait is in
// progress.
bool AcApDocument::isQuiescent() const {
  return commandDepth_ == 0 && cadhost::lispDepth() == 0 && cadhost::inputWaitDepth() == 0;
}

AcAp::DocLockMode AcApDocument::myLockMode() const { return lockMode_; }

// ---- AcApDocManager --------------------------------------------------------------------------

AcApDocument* AcApDocManager::curDocument() const { return state().current; }
AcApDocument* AcApDocManager::mdiActiveDocument() const { return state().current; }

// A null database matches nothing; otherwise the first document owning `db` is returned.
AcApDocument* AcApDocManager::document(const AcDbDatabase* db) const {
  for (AcApDocument* doc : state().documents)
    if (db && doc->database() == db) return doc;
  return nullptr;
}

int AcApDocManager::documentCount() const { return static_cast<int>(state().documents.size()); }

AcApDocumentIterator* AcApDocManager::newAcApDocumentIterator() const {
  return new DocumentIterator(state().documents);
}

// Unknown documents give eNotApplicable; activating the current document announces nothing.
Acad::ErrorStatus AcApDocManager::activateDocument(AcApDocument* doc) {
  if (!isOpen(doc)) return Acad::eNotApplicable;
  if (doc != state().current) switchTo(doc, true);
  return Acad::eOk;
}

// The last two parameters are ignored. Reactors hear the change before and after, even for a
// nested lock that leaves the mode unchanged.
Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* doc, AcAp::DocLockMode mode, const char* globalCmdName,
                                               const char*, bool) {
  if (!isOpen(doc)) return Acad::eNotApplicable;
  AcAp::DocLockMode previous = AcApDocumentAccess::lockMode(doc);
  const char* command = globalCmdName ? globalCmdName : "";
  cadhost::notifyDocReactors("documentLockModeWillChange", [&](AcApDocManagerReactor& r) {
    r.documentLockModeWillChange(doc, previous, mode, command);
  });
  AcDbDatabase* db = doc->database();
  // An undo group is opened only for the outermost write lock that carries a command name, outside
  // any running command, and when none is open already. lockUndoGroup records this so that the
  // last unlock closes only a group this code opened.
  if (AcApDocumentAccess::lockCount(doc) == 0 && *command && mode == AcAp::kWrite &&
      AcApDocumentAccess::commandDepth(doc) == 0 && db && !db->isUndoGroupOpen()) {
    db->beginUndoGroup(command);
    AcApDocumentAccess::lockUndoGroup(doc) = true;
  }
  ++AcApDocumentAccess::lockCount(doc);
  // The mode only ever rises while locks nest; it drops back only at the final unlock.
  if (lockRank(mode) > lockRank(previous)) AcApDocumentAccess::lockMode(doc) = mode;
  cadhost::notifyDocReactors("documentLockModeChanged", [&](AcApDocManagerReactor& r) {
    // Reactors get the resulting mode, which can differ from the requested `mode` when a stronger
    // one was already held.
    r.documentLockModeChanged(doc, previous, AcApDocumentAccess::lockMode(doc), command);
  });
  return Acad::eOk;
}

// A document that is not locked gives eNotFound. Only the unlock that brings the count to zero
// resets the mode and closes the undo group.
Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* doc) {
  if (!isOpen(doc)) return Acad::eNotApplicable;
  if (AcApDocumentAccess::lockCount(doc) == 0) return Acad::eNotFound;
  if (--AcApDocumentAccess::lockCount(doc) > 0) return Acad::eOk;
  AcApDocumentAccess::lockMode(doc) = AcAp::kNotLocked;
  // std::exchange clears the flag as it is tested, so the group is ended at most once.
  if (std::exchange(AcApDocumentAccess::lockUndoGroup(doc), false)) {
    AcDbDatabase* db = doc->database();
    if (db && db->isUndoGroupOpen()) db->endUndoGroup();
  }
  return Acad::eOk;
}

// Resource handles form a stack; popping an empty stack does nothing, and the current handle is
// null when it is empty.
void AcApDocManager::pushResourceHandle(void* resourceHandle) { state().resourceHandles.push_back(resourceHandle); }

void AcApDocManager::popResourceHandle() {
  if (!state().resourceHandles.empty()) state().resourceHandles.pop_back();
}

int AcApDocManager::resourceHandleDepth() const { return static_cast<int>(state().resourceHandles.size()); }

void* AcApDocManager::currentResourceHandle() const {
  return state().resourceHandles.empty() ? nullptr : state().resourceHandles.back();
}

// Null and duplicate registrations are ignored, so each reactor hears each notification once.
void AcApDocManager::addReactor(AcApDocManagerReactor* reactor) {
  auto& list = state().reactors;
  if (reactor && std::find(list.begin(), list.end(), reactor) == list.end()) list.push_back(reactor);
}

void AcApDocManager::removeReactor(AcApDocManagerReactor* reactor) {
  auto& list = state().reactors;
  // Safe during a notification: notifyDocReactors rechecks the live list before each call.
  list.erase(std::remove(list.begin(), list.end(), reactor), list.end());
}

AcApDocument* AcApDocManager::newDocument() {
  // Untitled drawings are named Drawing1.dwg, Drawing2.dwg and so on, in the order they are
  // created.
  std::string name = "Drawing" + std::to_string(++state().drawingCounter) + ".dwg";
  AcApDocument* doc = announceNewDocument(name, new AcDbDatabase(true));
  finishNewDocument(doc);
  return doc;
}

// A drawing already open is activated, not opened again. The check runs once on the absolute path
// and once after symbolic links are resolved, so a link and its target share a document.
AcApDocument* AcApDocManager::openDocument(const std::string& path, bool asDxf) {
  std::string full = absolutePath(path);
  const auto activateOpen = [this](const std::string& name) {
    for (AcApDocument* doc : state().documents) {
      if (doc->isNamedDrawing() && doc->fileName() == name) {
        activateDocument(doc);
        return doc;
      }
    }
    return static_cast<AcApDocument*>(nullptr);
  };
  if (AcApDocument* doc = activateOpen(full)) return doc;
  // A folder, a named pipe or a device is no drawing either (a pipe would hang the read): said so.
  if (const std::string why = kestrum::NotAFileReason(full); !why.empty()) {
    std::error_code error;
    // A path that does not exist, with no error in checking, gets "cannot find"; anything else
    // gets the reason not-a-file gave.
    if (!std::filesystem::exists(full, error) && !error)
      acutPrintf("\nCannot find the file \"%s\".\n", path.c_str());
    else
      acutPrintf("\nCannot open \"%s\": %s; nothing was opened.\n", path.c_str(), why.c_str());
    return nullptr;
  }
  // A drawing opened through a symbolic link is the file the link names: its lock and the files
  // beside it are that file's, a save replaces it, and another name for it opens the same drawing.
  if (const kestrum::Result<std::filesystem::path> file = kestrum::FileToReplace(full)) full = file->string();
  if (AcApDocument* doc = activateOpen(full)) return doc;
  // DXF input takes no lock. The default attempt is kNotWritten, so the document neither holds a
  // lock nor becomes read-only.
  const cadhost::LockAttempt lock = asDxf ? cadhost::LockAttempt{} : lockForOpening(full);
  auto* db = new AcDbDatabase(false);
  // The document is announced before the file is read, so reactors observe the read into its
  // database.
  AcApDocument* doc = announceNewDocument(full, db);
  AcApDocumentAccess::setLock(doc, lock);
  std::vector<std::string> messages;
  Acad::ErrorStatus status = asDxf ? db->dxfIn(full, &messages) : db->readDwgFile(full, &messages);
  printMessages(messages);
  if (status != Acad::eOk) {
    acutPrintf("\nCannot open \"%s\" (%s); nothing was opened.\n", path.c_str(), Acad::statusName(status));
    // The failed document is torn down like a CLOSE, which also releases the lock if OPEN took it.
    destroyCurrentDocument(doc);
    return nullptr;
  }
  // A DXF stays unnamed, so the open-document check does not match it, and its first save takes a
  // new name.
  if (!asDxf) AcApDocumentAccess::setNamed(doc);
  cadhost::notifyEditorReactors("dwgFileOpened", [&](AcEditorReactor& r) { r.dwgFileOpened(db, doc->fileName()); });
  notifyDb("initialDwgFileOpenComplete", &AcEditorReactor::initialDwgFileOpenComplete, db);
  finishNewDocument(doc);
  return doc;
}

// `rename` distinguishes SAVEAS, which moves the document to the new name, from writing a copy
// while keeping the document's own name.
Acad::ErrorStatus AcApDocManager::saveDocument(AcApDocument* doc, const std::string& path, bool rename) {
  if (!isOpen(doc)) return Acad::eNotApplicable;
  // Through a symbolic link, the file it names is saved, the link kept; a name where no drawing
  // can be written (a folder, a device, a link that names nothing) is refused before anything,
  // the lock or the files beside the drawing, is written.
  const kestrum::Result<std::filesystem::path> target = kestrum::FileToReplace(absolutePath(path));
  // Refused before any lock or side file is touched.
  if (!target) {
    acutPrintf("\nCannot save \"%s\": %s; nothing was written.\n", path.c_str(), target.problem().message.c_str());
    return Acad::eFileAccessErr;
  }
  const std::string full = target->string();
  // Compared after resolving links, so saving through a link to the drawing's own file counts as
  // saving its own file.
  const bool ownFile = doc->isNamedDrawing() && full == doc->fileName();
  if (ownFile && doc->isReadOnly()) {
    acutPrintf("\nCannot save \"%s\": it is open read-only, in use by %s; SAVEAS saves it under another name.\n",
               doc->docTitle().c_str(), AcApDocumentAccess::lockHolder(doc).c_str());
    return Acad::eIsWriteProtected;
  }
  cadhost::LockAttempt targetLock;
  // Only another file needs its lock taken here; the drawing's own file relies on the lock taken
  // at OPEN.
  if (!ownFile && !lockForSaving(full, path, targetLock)) return Acad::eIsWriteProtected;
  // Stale locks of ended processes in the target folder are cleared, and each removal is reported.
  for (const std::string& note : cadhost::removeLocksOfEndedHosts(std::filesystem::path(full).parent_path().string()))
    acutPrintf("\n%s\n", note.c_str());
  const bool takesNewName = !ownFile && (rename || !doc->isNamedDrawing());
  const bool newLockTaken = !ownFile && targetLock.outcome == cadhost::LockOutcome::kTaken;
  // Written, or not, the new file's lock stays only with a document that takes its name.
  auto settleLocks = [&](bool written) {
    if (written && takesNewName) {
      if (AcApDocumentAccess::holdsLock(doc)) cadhost::unlockDrawing(doc->fileName());
      AcApDocumentAccess::setLock(doc, targetLock);
    } else if (newLockTaken) {
      cadhost::unlockDrawing(full);
    }
  };
  AcDbDatabase* db = doc->database();
  // A file's time is the kernel's coarse clock: one written just after this may read a tick early.
  const std::filesystem::file_time_type saveBegan =
      std::filesystem::file_time_type::clock::now() - std::chrono::milliseconds(kFileTimeTick);
  DocState& s = state();
  // The veto flag is reset before each save, so a veto from an earlier save does not carry over.
  s.inBeginSave = true;
  s.saveVetoed = false;
  cadhost::notifyEditorReactors("beginSave", [&](AcEditorReactor& r) { r.beginSave(db, full.c_str()); });
  s.inBeginSave = false;
  std::vector<std::string> messages;
  Acad::ErrorStatus status = Acad::eFileAccessErr;
  // After beginSave: a loaded application has put its own files beside the new name by then, and
  // only what is left is carried for the proxies.
  cadhost::SideFilesCopy carried;
  // Saving the drawing's own file skips carrying. A veto or a failed copy leaves status at
  // eFileAccessErr, so nothing is written.
  if (!s.saveVetoed && (ownFile || carryForProxies(doc, full, saveBegan, carried))) {
    status = db->saveAs(full, &messages);
    printMessages(messages);
  }
  if (status != Acad::eOk) {
    settleLocks(false);
    acutPrintf("\nCannot save \"%s\" (%s).\n", path.c_str(), Acad::statusName(status));
    // abortSave is announced for every failure, including a veto, after the locks are settled.
    notifyDb("abortSave", &AcEditorReactor::abortSave, db);
    return status;
  }
  settleLocks(true);
  // The carried files are kept only after the locks are settled for a successful write.
  carried.keep();
  // The stored name is the resolved path, so a later OPEN through the link finds this document.
  if (rename || !doc->isNamedDrawing()) AcApDocumentAccess::rename(doc, full);
  cadhost::notifyEditorReactors("saveComplete", [&](AcEditorReactor& r) { r.saveComplete(db, full.c_str()); });
  return Acad::eOk;
}

void AcApDocManager::vetoSave() {
  // Calls outside a beginSave notification have no effect.
  if (state().inBeginSave) state().saveVetoed = true;
}

// A drawing cannot go away under a command that is running in it.
static bool refuseWhileCommandRuns(const char* what) {
  for (AcApDocument* doc : state().documents) {
    if (cadhost::commandDepthOf(doc) > 0) {
      acutPrintf("\n%s is not possible while a command runs in %s.\n", what, doc->docTitle().c_str());
      return true;
    }
  }
  return false;
}

bool AcApDocManager::closeDocument(AcApDocument* doc) {
  if (!isOpen(doc) || refuseWhileCommandRuns("CLOSE")) return false;
  // The document is made current first, so beginClose and kUnloadDwgMsg reach it as the current
  // drawing.
  activateDocument(doc);
  notifyDb("beginClose", &AcEditorReactor::beginClose, doc->database());
  acrxDynamicLinker->sendToAll(AcRx::kUnloadDwgMsg);
  if (!isOpen(doc) || state().current != doc) return true;  // an application closed it already
  // Reached only when the document is still open and current after the applications were told.
  destroyCurrentDocument(doc);
  return true;
}

void AcApDocManager::quit() {
  if (refuseWhileCommandRuns("QUIT")) return;
  acrxDynamicLinker->sendToAll(AcRx::kQuitMsg);
  // The current document closes first, then the most recently active one. The loop stops as soon
  // as a close is refused.
  while (!state().activation.empty())
    if (!closeDocument(state().current ? state().current : state().activation.back())) break;
  acrxDynamicLinker->unloadAll();
  // Resetting the counter makes the next NEW after QUIT produce Drawing1.dwg again.
  state().drawingCounter = 0;
  state().resourceHandles.clear();
}

AcApDocManager* acDocManagerPtr() {
  static AcApDocManager* manager = new AcApDocManager();  // lives for the process
  return manager;
}

namespace cadhost {

void notifyDocReactors(const char* what, const std::function<void(AcApDocManagerReactor&)>& call) {
  // Iterates a copy, so reactors added or removed inside a callback do not disturb the loop. Each
  // reactor is rechecked against the live list: one removed mid-notification is skipped, and one
  // added waits for the next notification.
  std::vector<AcApDocManagerReactor*> snapshot = state().reactors;
  for (AcApDocManagerReactor* reactor : snapshot) {
    const auto& live = state().reactors;
    if (std::find(live.begin(), live.end(), reactor) != live.end()) guarded(what, [&] { call(*reactor); });
  }
}

// Returns the document's command counter by reference so callers can raise and lower it around a
// command.
int& commandDepthOf(AcApDocument* doc) { return AcApDocumentAccess::commandDepth(doc); }

}  // namespace cadhost
