// The host as the store tests run it: started fresh with the part modeller, the add-in loaded and
// the store's stand-in entities registered; and shut down again with nothing left behind.
#pragma once

#include <gtest/gtest.h>
#include <filesystem>
#include "CadInterface/AcCadEntry.h"
#include "amg/CaeConfig.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "frame_support.h"
#include "mcad/amiapp.h"
#include "store_standins.h"
#include "test_env.h"

// Points the document's material library at a copy in `dir`: whatever the post-load pass stores
// goes there, not to data/.
inline void useMaterialLibraryCopyIn(const std::filesystem::path& dir) {
  std::filesystem::copy_file(kestrum::test::sourcePath("data/zq_fea.mat"), dir / "zq_fea.mat");
  ASSERT_TRUE(CaeConfig::SetValue("MatLibLoc", CaeString((dir / "zq_fea.mat").string()), 0));
}

inline void startStoreHost() {
  startFreshHostWithPartModeller();
  ASSERT_TRUE(acrxModuleAttach());
  ASSERT_TRUE(acrxDynamicLinker->loadBuiltinApplication("kestrum.arx", acrxEntryPoint)) << cadhost::printedText();
  registerStoreStandIns();
}

inline void stopStoreHost() {
  cadhost::shutdownHost();
  acrxModuleDetach();
  unregisterStoreStandIns();
  mcadResetServices();
  cadhost::clearInput();
  cadhost::clearPrintedText();
}
