// The AutoCAD document control and document data.
//
// AcCadDocData creates the drawing's analysis control (CaepAnlControl, made current) and its results window
// (FerWndOGLDisp, installed as the current display). AcCadDocControl names the analysis control
// after the drawing file, moves the external analysis files when the drawing is saved under a new
// name (copies them when it is written to DXF), and owns the Explorer tab it places in the part
// modeller's browser (group "MApiSys").
#pragma once

#include <memory>
#include <string>

#include "cadInterface/CadDocControl.h"

class AcApDocument;
class CExpTab;

class AcTopoTables;

class AcCadDocData : public CadDocData {
 public:
  AcCadDocData();
  ~AcCadDocData() override;
  // Also makes the drawing's native units (its length unit, or metre while none is chosen) the
  // engine's native system.
  void Activate() override;

  // The drawing's canonical B-rep entities and topology references (topo/acTopoTables.h),
  // deleted with the data.
  AcTopoTables& TopoTables() { return *topoTables_; }

 private:
  std::unique_ptr<AcTopoTables> topoTables_;
};

// Removes the folders that hosts killed before they could tidy up left in the "Scratch Directory"
// (an unsaved drawing's folder, a job's folder): the empty ones, and those with files that no
// saved drawing names and whose job's solver no longer runs, each said on the command line; a
// running host's are kept.
void AcCadRemoveScratchLeftovers();

class AcCadDocControl : public CadDocControl {
 public:
  // Creates the data; with a document, names the analysis control after its file.
  explicit AcCadDocControl(AcApDocument* document);
  // Removes the Explorer tab, then deletes the data.
  ~AcCadDocControl() override;

  // The analysis control's name becomes the file name between the last folder separator ("\" or
  // "/") and the last "." after it; its location (the folder of its external files) the whole
  // path before that ".". A file name without extension gives its whole name and path. A drawing
  // never saved (a name without a folder, "Drawing1.dwg") keeps its external files in a folder of
  // its own made in the "Scratch Directory", never in the current folder or the installation's:
  // its first save moves them beside it, and the folder goes with the control when it is empty.
  // 0 without an analysis control.
  int DrawingOpened(const char* path) override;
  // Renames as DrawingOpened and moves the external files from the old location to the new one
  // (not when there was none or it did not change), then marks the control saved. A path without
  // extension only renames: the files keep their location.
  int DrawingSaved(const char* path) override;
  // The drawing was written to another file (DXF) and keeps its own name: copies of the external
  // files go to the folder that file's name gives, so that the file read back finds its runs'
  // histories and results. 1 when every file is there.
  int DrawingCopied(const char* path);

  AcApDocument* Document() { return static_cast<AcApDocument*>(GetDocument()); }

  // Adds the Explorer tab to the browser, or refreshes it when it exists already. A refused
  // tab is deleted and nothing is kept.
  void AddExplorerTab();
  // Removes the tab from the browser; 0, keeping the tab, when the browser refuses.
  int RemoveExplorerTab();
  bool HasExplorerTab() const { return explorerTab_ != nullptr; }
  CExpTab* ExplorerTab() const { return explorerTab_.get(); }
  // Rebuilds the tab's tree and counts its pending jobs again.
  void RefreshExplorerTab();

 private:
  // The never-saved drawing's folder, made when first needed.
  CaeString UnsavedFolder(const CaeString& drawingName);

  std::unique_ptr<CExpTab> explorerTab_;
  std::string unsavedFolder_;
};

// The Explorer tab of the current document control: added (or refreshed) and removed.
void acAddExplorerTab();
int acRemoveExplorerTab();
