// The host with the add-in loaded, for the targets that read what the add-in keeps in drawings:
// started once per process, with nobody at the drawing, so that the add-in's records are read by
// its own classes (not kept as proxies). The seed drawings' results data file and optimisation
// histories lie where a drawing named input.dwg keeps them, in the scratch folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CadInterface/AcCadEntry.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "fuzz_support.h"
#include "kestrum/text.h"
#include "mcad/amiapp.h"
#include "mfc/driver.h"

namespace kestrum::fuzz {

// Answers every box with OK and cancels every dialog: nobody sits at the drawing.
class Nobody : public mfc::UserDriver {
 public:
  bool onModalIdle(CWnd&) override { return false; }
  int onMessageBox(const mfc::MessageBoxRequest&) override { return IDOK; }
  std::optional<std::string> onFileDialog(const mfc::FileDialogRequest&) override { return std::nullopt; }
  UINT onPopupMenu(const CMenu&, CWnd*) override { return 0; }
};

inline void StartHostWithAddIn() {
  static Nobody nobody;
  static const bool started = [] {
    mfc::installUserDriver(&nobody);
    cadhost::startHost(true);
    mcadLoadApiModule();
    if (!acrxModuleAttach() || !acrxDynamicLinker->loadBuiltinApplication("kestrum.arx", acrxEntryPoint))
      Fail(("the add-in does not load: " + cadhost::printedText()).c_str());
    const auto beside = ScratchDir() / "input";
    const auto seeds = std::filesystem::path(KESTRUM_FUZZ_SOURCE_DIR) / "fuzz/corpus";
    std::filesystem::create_directories(beside);
    std::filesystem::copy_file(seeds / "resdata/beam_stress.kres", beside / "BeamStress_1A.kres");
    std::filesystem::copy_file(seeds / "opthistory/concept_beam.txt", beside / "Drawing1_OptModelJob1_history.txt");
    std::filesystem::copy_file(seeds / "opthistory/shape_cantilever.hst", beside / "Drawing1_OptModelJob1.hst");
    return true;
  }();
  (void)started;
}

// Runs one command, so that the add-in's post-load pass runs over what was read.
inline void EndACommand() {
  cadhost::queueText("REGENALL\n");
  (void)cadhost::runNextCommand();
  cadhost::clearInput();
}

// Opens `path` (a drawing, or a DXF file), runs one command, writes it as `copy` in the same form
// and closes it; answers the bytes written, empty when it did not open. A file that does not open
// must say why on the command line.
inline std::string OpenWriteAndClose(const std::filesystem::path& path, const std::filesystem::path& copy, bool asDxf) {
  const std::string kind = asDxf ? "DXF file" : "drawing";
  cadhost::clearPrintedText();
  AcApDocument* document = acDocManagerPtr()->openDocument(path.string(), asDxf);
  if (!document) {
    if (cadhost::printedText().find_first_not_of(" \n") == std::string::npos)
      Fail(("a refused " + kind + " gave no message").c_str());
    return {};
  }
  EndACommand();
  // The copy and the folder of files beside it (named as the drawing without its extension) start
  // afresh: the last input's files there would be in the way of this one's.
  std::error_code ignored;
  std::filesystem::remove(copy, ignored);
  std::filesystem::remove_all(std::filesystem::path(copy).replace_extension(), ignored);
  std::vector<std::string> messages;
  const Acad::ErrorStatus written = asDxf ? document->database()->dxfOut(copy.string(), &messages)
                                          : acDocManagerPtr()->saveDocument(document, copy.string(), false);
  if (written != Acad::eOk)
    Fail(("an opened " + kind + " cannot be written: " + cadhost::printedText() + (messages.empty() ? "" : messages[0]))
             .c_str());
  if (!acDocManagerPtr()->closeDocument(document)) Fail(("an opened " + kind + " cannot be closed").c_str());
  auto bytes = kestrum::ReadWholeFile(copy);
  if (!bytes) Fail(("a written " + kind + " cannot be read as a file").c_str());
  return *bytes;
}

}  // namespace kestrum::fuzz
