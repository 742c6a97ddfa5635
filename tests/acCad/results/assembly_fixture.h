// The sample assembly as the results tests solve it: the bracket standing on the plate (S275),
// its base tied to the plate's top by a mating relation, each body meshed with its material, the
// plate clamped at its left end and 1000 N down on the upright's top; solved and waited for.
#pragma once

#include <string>

#include "test_env.h"

namespace results_fixture {

// The script lines from the part to the solve's end, the bracket of `bracketMaterial`.
inline std::string SolvedAssembly(const std::string& bracketMaterial) {
  return "PART plate_and_bracket.asm\n"
         "CAEP_MODEL\n"
         "@check IDC_MODEL_NEW on\n"
         "@set IDC_MODEL_NAME Assembly\n"
         "@check IDC_TYPE_STRESS on\n"
         "@select IDC_MODEL_UNIT millimeter\n"
         "@click IDOK\n"
         "CAEP_MATE_REL\n"
         "@click IDOK\n"
         "base/plate/top\n"
         "arm/base/bottom\n"
         "CAEP_MESH\n"
         "base/hole1/side|plate/bottom\n"
         "@select IDC_MESH_MATERIAL S275\n"
         "@check IDC_MESH_DEFER off\n"
         "@click IDOK\n"
         "CAEP_MESH\n"
         "arm/base/bottom|base/left\n"
         "@select IDC_MESH_MATERIAL " +
         bracketMaterial +
         "\n"
         "@check IDC_MESH_DEFER off\n"
         "@click IDOK\n"
         "CAEP_REST_TAB\n"
         "@set IDC_ATT_NAME Clamp\n" +
         kestrum::test::clampLines("base/plate/left") +
         "CAEP_LOAD_TAB\n"
         "@select IDC_LOAD_TYPE \"Total Force\"\n"
         "@set IDC_ATT_NAME Push\n"
         "@set IDC_LOAD_VALUE1 0\n"
         "@set IDC_LOAD_VALUE2 0\n"
         "@set IDC_LOAD_VALUE3 -1000\n"
         "@select IDC_SHEET_TABS Geometry\n"
         "@click IDC_GEOM_FACE\n"
         "arm/upright/top\n"
         "@click IDOK\n"
         "CAEP_ANALYZE\n"
         "@click IDOK\n"
         "WAIT\n";
}

}  // namespace results_fixture
