/*
 * Keeps the doctor's parameters in one file-level object for the process and runs each test
 * through a fresh FerDoctor, turning the engine's status into the doctor's numbering. Callers read
 * and write the parameters through UIDocParameters, and UIDocResetModuleState puts the defaults
 * back.
 */
#include "gui/doctor/UIDocTests.h"

#include "amg/CaeUnit.h"
#include "fea/FerDoctor.h"

namespace {

DocTestParameters parameters;

constexpr int kEnginePassed = 0;
constexpr int kEngineFailed = 1;
constexpr int kEngineNotApplicable = 2;

}  // namespace

DocTestParameters& UIDocParameters() { return parameters; }

void UIDocResetModuleState() { parameters = DocTestParameters(); }

bool UIDocRangeGiven(int kind, double lower, double upper) {
  // Every kind other than the frequency range is converted as a temperature.
  const int unit = kind == kDocFrequencyRange ? CaeUtFrequency : CaeUtTemperature;
  return CaeUnit::NativeToHost(unit, lower) != 0.0 || CaeUnit::NativeToHost(unit, upper) != 0.0;
}

int UIDocStatusOfEngine(int engineStatus) {
  switch (engineStatus) {
    case kEnginePassed: return kDocPassed;
    case kEngineNotApplicable: return kDocNotRun;
    default: return kDocFailed;
  }
}

int UIDocRunTest(int kind, double first, double second, int type) {
  FerDoctor doctor(1);
  // A kind with no engine call keeps this status and so reports failed.
  int status = kEngineFailed;
  switch (kind) {
    case kDocMeshingError: status = doctor.TestQuality(type, first); break;
    case kDocYieldStress: status = doctor.TestValidity(type); break;
    case kDocFactorOfSafety:
    case kDocLoadFactor: status = doctor.TestDesign(type, first); break;
    case kDocFrequencyRange:
    case kDocTemperatureRange: status = doctor.TestDesign(type, first, second); break;
    default: break;
  }
  return UIDocStatusOfEngine(status);
}
