// The cantilever plate whose thickness is the "Designer" global T, as the host program's scripts
// set it up: clamped at its inner end, 1000 N down at its outer end, meshed coarsely in S275; a
// shape model minimising the mass, with T between 5 and 30 mm and a stress result set.
#pragma once
#include <string>

#include "test_env.h"

namespace kestrum::test {

// The script lines after `loadLines` (the modules' ARXLOAD lines).
inline std::string CantileverPlateStudy(const std::string& loadLines) {
  return loadLines +
         "PART cantilever_designer.asm\n"
         "CAEP_MODEL\n"
         "@check IDC_MODEL_NEW on\n"
         "@set IDC_MODEL_NAME Plate\n"
         "@set IDC_LOAD_SET_NAME Loads\n"
         "@set IDC_RESTRAINT_SET_NAME Fixed\n"
         "@check IDC_TYPE_STRESS on\n"
         "@select IDC_MODEL_UNIT millimeter\n"
         "@click IDOK\n"
         "CAEP_MESH\n"
         "cantilever/inner/left|inner/top\n"
         "@select IDC_MESH_MATERIAL S275\n"
         "@set IDC_MESH_SIZE 10\n"
         "@click IDOK\n"
         "CAEP_REST_TAB\n"
         "@set IDC_ATT_NAME Clamp\n" +
         clampLines("cantilever/inner/left") +
         "CAEP_LOAD_TAB\n"
         "@select IDC_LOAD_TYPE \"Total Force\"\n"
         "@set IDC_ATT_NAME Tip\n"
         "@set IDC_LOAD_VALUE1 0\n"
         "@set IDC_LOAD_VALUE2 0\n"
         "@set IDC_LOAD_VALUE3 -1000\n"
         "@select IDC_SHEET_TABS Geometry\n"
         "@click IDC_GEOM_FACE\n"
         "cantilever/outer/right\n"
         "@click IDOK\n"
         "CAEP_OPT_MODEL\n"
         "@click IDOK\n"
         "CAEP_OPT_OBJECTIVE\n"
         "@select IDC_OPT_OBJ_RESPONSE mass\n"
         "@click IDOK\n"
         "CAEP_OPT_VARIABLE\n"
         "@set IDC_OPT_VAR_LOWER 5\n"
         "@set IDC_OPT_VAR_UPPER 30\n"
         "@click IDOK\n"
         "CAEP_OPT_ANLRES_CASE\n"
         "@click IDOK\n";
}

}  // namespace kestrum::test
