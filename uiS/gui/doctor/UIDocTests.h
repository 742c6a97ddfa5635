// The design doctor's tests: the parameters they are judged against, kept while the add-in is
// loaded, and the engine call of each test.
#pragma once

#include "fea/FerDoctor.h"
#include "res/ResourceIds.h"

// Test kinds; the kind is also the test's row in the doctor's test table.
enum DocTestKind : int {
  kDocExecution = 0,
  kDocMeshingError = 1,
  kDocYieldStress = 2,
  kDocFactorOfSafety = 3,
  kDocFrequencyRange = 4,
  kDocLoadFactor = 5,
  kDocTemperatureRange = 6,
  kDocTestKinds = 7,
};

// The name of each test kind (string ids).
inline constexpr unsigned kDocTestNames[kDocTestKinds] = {
    IDS_DOC_TEST_EXECUTION, IDS_DOC_TEST_ERROR,       IDS_DOC_TEST_YIELD,      IDS_DOC_TEST_FOS,
    IDS_DOC_TEST_FREQUENCY, IDS_DOC_TEST_LOAD_FACTOR, IDS_DOC_TEST_TEMPERATURE};

// What a test found (the doctor's own numbering, not the engine's).
enum DocTestStatus : int { kDocFailed = 0, kDocPassed = 1, kDocNotRun = 2 };

// Bounds are native (K, Hz) while the parameters page is in use and between uses in the
// reference unit system (the page converts them); the meshing error is in percent.
struct DocTestParameters {
  double maxMeshingError = kFerDefaultMaxMeshingError;
  double minFactorOfSafety = 1.0;
  double minLoadFactor = 1.0;
  double frequencyLower = 0.0;
  double frequencyUpper = 0.0;
  double temperatureLower = 0.0;
  double temperatureUpper = 0.0;
  int rangesInitialised = 0;
  int closeResultsOnFinish = 0;
};

// The process-wide parameters.
DocTestParameters& UIDocParameters();
// Back to the defaults (the add-in is unloaded).
void UIDocResetModuleState();

// False when a range test's bounds (native) are 0 and 0 in the host's units: the values the
// parameters page starts with, so no acceptable range was given and nothing can be judged.
bool UIDocRangeGiven(int kind, double lower, double upper);

// The engine's status of a test (0 passed, 1 failed, 2 not applicable, anything else failed) in
// the doctor's numbering.
int UIDocStatusOfEngine(int engineStatus);

// Runs test `kind` (1 to 6) on the displayed result set with a new FerDoctor: the first and
// second values are the kind's parameters (the minimum, or the lower and upper bound), `type`
// the analysis type. Another kind counts as failed. Answers a DocTestStatus.
int UIDocRunTest(int kind, double first, double second, int type);
