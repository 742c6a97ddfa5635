// The add-in's resource module, loaded for the dialogs a bench opens and given back when it goes.
#pragma once

#include "cadInterface/CadResources.h"
#include "mfc/afx.h"

class BenchResources {
 public:
  BenchResources() : module_(LoadLibraryA(KESTRUM_BENCH_RESOURCES)) {
    resSetModuleState(module_, AfxGetResourceHandle());
  }
  ~BenchResources() {
    resResetModuleState();
    FreeLibrary(module_);
  }
  BenchResources(const BenchResources&) = delete;
  BenchResources& operator=(const BenchResources&) = delete;

 private:
  HINSTANCE module_;
};
