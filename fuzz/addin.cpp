// The add-in's records inside a drawing: the host opens the drawing with the add-in loaded, so that
// its simulation and optimisation records are read by the add-in's own classes (not kept as
// proxies), and the first command after the open runs the add-in's post-load pass over them.
// Checks: no crash, no leak; a drawing that cannot be opened says why on the command line; one
// that opens saves, and what it saved opens again and saves to the same bytes. An input that
// starts like a drawing gets its header's length and checksum made right first, so that
// mutations reach the records (the header checks have tests of their own). The seed drawing's
// results data file and optimisation histories lie beside the input, as they lie beside a drawing.
#include <filesystem>
#include <string>

#include "CadInterface/AcCadEntry.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "fuzz_support.h"
#include "kestrum/text.h"
#include "mcad/amiapp.h"
#include "mfc/driver.h"

namespace {

// Answers every box with OK and cancels every dialog: nobody sits at the drawing.
class Nobody : public mfc::UserDriver {
 public:
  bool onModalIdle(CWnd&) override { return false; }
  int onMessageBox(const mfc::MessageBoxRequest&) override { return IDOK; }
  std::optional<std::string> onFileDialog(const mfc::FileDialogRequest&) override { return std::nullopt; }
  UINT onPopupMenu(const CMenu&, CWnd*) override { return 0; }
};

void StartHost() {
  static Nobody nobody;
  static const bool started = [] {
    mfc::installUserDriver(&nobody);
    cadhost::startHost(true);
    mcadLoadApiModule();
    if (!acrxModuleAttach() || !acrxDynamicLinker->loadBuiltinApplication("kestrum.arx", acrxEntryPoint))
      kestrum::fuzz::Fail(("the add-in does not load: " + cadhost::printedText()).c_str());
    // The seed drawings' results data and histories, where a drawing named input.dwg keeps them.
    const auto beside = kestrum::fuzz::ScratchDir() / "input";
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
void EndACommand() {
  cadhost::queueText("REGENALL\n");
  (void)cadhost::runNextCommand();
  cadhost::clearInput();
}

// Opens `path`, saves it as `copy` and closes it; answers the bytes saved, empty when it did not open.
std::string OpenAndSave(const std::filesystem::path& path, const std::filesystem::path& copy) {
  cadhost::clearPrintedText();
  AcApDocument* document = acDocManagerPtr()->openDocument(path.string());
  if (!document) {
    if (cadhost::printedText().find_first_not_of(" \n") == std::string::npos)
      kestrum::fuzz::Fail("a refused drawing gave no message");
    return {};
  }
  EndACommand();
  std::error_code ignored;
  std::filesystem::remove(copy, ignored);
  if (acDocManagerPtr()->saveDocument(document, copy.string(), false) != Acad::eOk)
    kestrum::fuzz::Fail(("an opened drawing cannot be saved: " + cadhost::printedText()).c_str());
  if (!acDocManagerPtr()->closeDocument(document)) kestrum::fuzz::Fail("an opened drawing cannot be closed");
  auto bytes = kestrum::ReadWholeFile(copy);
  if (!bytes) kestrum::fuzz::Fail("a saved drawing cannot be read as a file");
  return *bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartHost();
  std::string bytes = kestrum::fuzz::Text(data, size);
  kestrum::fuzz::MendDrawingHeader(bytes);
  const auto dir = kestrum::fuzz::ScratchDir();
  const std::string once = OpenAndSave(kestrum::fuzz::WriteText(bytes, "input.dwg"), dir / "once.dwg");
  if (once.empty()) return 0;
  const std::string twice = OpenAndSave(dir / "once.dwg", dir / "twice.dwg");
  if (twice.empty()) kestrum::fuzz::Fail("a saved drawing does not open again");
  if (twice != once) kestrum::fuzz::Fail("a drawing saved twice gives other bytes");
  return 0;
}
