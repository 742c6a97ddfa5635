#include "CadInterface/AcCadDocControl.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "amg/CaeConfig.h"
#include "amg/CaeString.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "cadInterface/CadApplication.h"
#include "cadInterface/CadResources.h"
#include "db/dbControl.h"
#include "db/dbOptResult.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fev/FerWndOGLDisp.h"
#include "gui/explorer/CExpTab.h"
#include "kestrum/process.h"
#include "mcad/amiapp.h"
#include "mfc/afx.h"
#include "mfc/win32_files.h"
#include "res/ResourceIds.h"
#include "topo/acTopoTables.h"
#include "util/acEditor.h"

namespace {

constexpr int kBrowserPageDisplay = 2;
constexpr char kBrowserGroup[] = "MApiSys";

struct DrawingNames {
  CaeString name;
  CaeString location;
  bool hasExtension = false;
  bool hasFolder = false;  // a drawing never saved has a bare name ("Drawing1.dwg")
};

DrawingNames namesOfPath(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  const bool hasFolder = slash != std::string_view::npos;
  const std::size_t nameStart = hasFolder ? slash + 1 : 0;
  const std::size_t dot = path.rfind('.');
  // A dot in a folder name is not the file's extension.
  if (dot == std::string_view::npos || dot < nameStart)
    return DrawingNames{CaeString(path.substr(nameStart)), CaeString(path), false, hasFolder};
  return DrawingNames{CaeString(path.substr(nameStart, dot - nameStart)), CaeString(path.substr(0, dot)), true,
                      hasFolder};
}

std::optional<std::filesystem::path> scratchFolder() { return CaeConfig::ScratchDirectory(); }

// A new, empty folder named after the drawing in the configuration's "Scratch Directory", where
// the jobs' own folders are; empty when none could be made.
std::string freshScratchFolder(const CaeString& drawingName) {
  const std::optional<std::filesystem::path> scratch = scratchFolder();
  if (!scratch) return {};
  const kestrum::Result<std::filesystem::path> folder = kestrum::MakeProcessFolder(*scratch, drawingName.Str());
  return folder ? folder->string() : std::string();
}

CaeString tabTitle() {
  CaeString text = resLoadString(IDS_EXPLORER_TAB_TITLE);
  CaeString title;
  for (char c : text.View())
    if (c != '&') title += c;
  return title;
}

}  // namespace

void AcCadRemoveScratchLeftovers() {
  const std::optional<std::filesystem::path> scratch = scratchFolder();
  if (!scratch) return;
  int empty = 0;
  for (const kestrum::Leftover& left : kestrum::RemoveFoldersOfEndedProcesses(*scratch, AnlJob::kRunnerMarkExtension)) {
    if (!left.whole) {
      ++empty;
      continue;
    }
    acutPrintf("\nRemoved %s with its files: process %ld made it and no longer runs, and no saved drawing names it.",
               left.folder.c_str(), left.maker);
  }
  if (empty > 0)
    acutPrintf("\nRemoved %d empty folder(s) of %s left by processes that no longer run.", empty, scratch->c_str());
}

AcCadDocData::AcCadDocData() : topoTables_(std::make_unique<AcTopoTables>()) {
  auto* control = new CaepAnlControl();
  SetAnlControl(control);
  control->SetCurrent();
  control->ApplyNativeUnits();
  SetDisplay(new FerWndOGLDisp());
}

void AcCadDocData::Activate() {
  CadDocData::Activate();
  if (auto* control = dynamic_cast<CaepAnlControl*>(GetAnlControl())) control->ApplyNativeUnits();
}

// The control goes first: its release redraws the conditions, which still refer to the drawing's
// topology references.
AcCadDocData::~AcCadDocData() { SetAnlControl(nullptr); }

AcCadDocControl::AcCadDocControl(AcApDocument* document) : CadDocControl(document) {
  SetData(new AcCadDocData());
  if (document) DrawingOpened(document->fileName());
}

AcCadDocControl::~AcCadDocControl() {
  RemoveExplorerTab();
  // A tab the browser would not give back is still our window: it must not outlive us.
  explorerTab_.reset();
  SetData(nullptr);
  // The folder of a drawing never saved goes when nothing was kept in it (a save moved its files).
  if (!unsavedFolder_.empty()) (void)kestrum::RemoveProcessFolder(unsavedFolder_);
}

int AcCadDocControl::DrawingOpened(const char* path) {
  AnlControl* control = GetData() ? GetData()->GetAnlControl() : nullptr;
  if (!control) return 0;
  const DrawingNames names = namesOfPath(path ? path : "");
  control->Name(names.name);
  const bool neverSaved = !names.hasFolder && !names.name.IsEmpty();
  control->Location(neverSaved ? UnsavedFolder(names.name) : names.location);
  return 1;
}

CaeString AcCadDocControl::UnsavedFolder(const CaeString& drawingName) {
  if (unsavedFolder_.empty()) unsavedFolder_ = freshScratchFolder(drawingName);
  return CaeString(unsavedFolder_);
}

int AcCadDocControl::DrawingSaved(const char* path) {
  AnlControl* control = GetData() ? GetData()->GetAnlControl() : nullptr;
  if (!control) return 0;
  const DrawingNames names = namesOfPath(path ? path : "");
  if (names.hasExtension) {
    const CaeString oldLocation = control->Location();
    DrawingOpened(path);
    if (!oldLocation.IsEmpty() && oldLocation != control->Location())
      control->MoveExternalFiles(oldLocation, control->Location());
  } else {
    // Without an extension the files' folder would be the drawing file itself: they stay put.
    control->Name(names.name);
  }
  if (auto* stored = dynamic_cast<CaepAnlControl*>(control); stored && Document())
    dbOptPurgeDiscardedHistories(Document()->database(), *stored);
  control->MarkAsSaved();
  return 1;
}

int AcCadDocControl::DrawingCopied(const char* path) {
  AnlControl* control = GetData() ? GetData()->GetAnlControl() : nullptr;
  if (!control) return 0;
  const DrawingNames names = namesOfPath(path ? path : "");
  if (!names.hasExtension || control->Location().IsEmpty()) return 1;
  return control->CopyExternalFiles(control->Location(), names.location);
}

void AcCadDocControl::AddExplorerTab() {
  if (explorerTab_) {
    RefreshExplorerTab();
    return;
  }
  const CaeString title = tabTitle();
  auto tab = std::make_unique<CExpTab>();
  tab->SetAnlControl(GetData() ? GetData()->GetAnlControl() : nullptr);
  // The post-load pass still to run rebuilds the tree: a fill now would be thrown away.
  if (acReconcilePending()) tab->DeferFill();
  {
    ResourceSetter resources(1);
    if (!tab->Create(CExpTab::kTemplateId)) return;
  }
  if (amiAddBrowserTab(title.Text(), tab.get(), kBrowserPageDisplay, nullptr, kBrowserGroup) != Ami::eOk) return;
  explorerTab_ = std::move(tab);
}

int AcCadDocControl::RemoveExplorerTab() {
  if (!explorerTab_) return 1;
  if (amiRemoveBrowserTab(explorerTab_.get(), Document(), kBrowserGroup) != Ami::eOk) return 0;
  explorerTab_.reset();  // destroys the tree, then the tab's window
  return 1;
}

void AcCadDocControl::RefreshExplorerTab() {
  if (explorerTab_) explorerTab_->Refresh();
}

void acAddExplorerTab() {
  if (auto* control = dynamic_cast<AcCadDocControl*>(CadCurrentDocControl())) control->AddExplorerTab();
}

int acRemoveExplorerTab() {
  auto* control = dynamic_cast<AcCadDocControl*>(CadCurrentDocControl());
  return control ? control->RemoveExplorerTab() : 0;
}
