#include "CadInterface/AcCadAppControl.h"

#include "amg/CaeConfig.h"
#include "amg/CaeMsgCall.h"
#include "mfc/win32_files.h"
#include "res/ResourceIds.h"

namespace {

constexpr char kMechanicalDesktopLibrary[] = "\\support\\mcad.mat";

bool fileExists(const CaeString& path) { return !path.IsEmpty() && _access(path.c_str(), 0) == 0; }

// The part modeller's library when it exists, else the shipped one.
CaeString fallbackLibrary() {
  CaeString installation;
  CaeConfig::GetValue(1, "MCAD Installation Directory", installation);
  const CaeString mechanicalDesktop = installation + kMechanicalDesktopLibrary;
  if (fileExists(mechanicalDesktop)) return mechanicalDesktop;
  return CadDefaultMaterialLibraryPath();
}

}  // namespace

CaeString acChooseMaterialLibraryPath() {
  CaeString configured;
  if (CaeConfig::GetValue(0, "MatLibLoc", configured) && fileExists(configured)) return configured;
  const CaeString chosen = fallbackLibrary();
  // A library named but missing is said at once: its materials would be another library's.
  if (const CaeString missing = CadMissingMaterialLibrarySetting(); !missing.IsEmpty())
    CaeMsgCall::Message(1, MSG_MATERIAL_LIBRARY_MISSING, {CaeString(CaeConfig::FilePath().string()), missing, chosen});
  return chosen;
}

AcCadAppControl::AcCadAppControl() { SetMaterialLibraryPath(acChooseMaterialLibraryPath()); }

AcCadAppControl::~AcCadAppControl() = default;
