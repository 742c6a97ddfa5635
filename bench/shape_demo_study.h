// The shape demo's study through the optimisation commands: least mass of the plate, its Width and
// HoleD free, the von Mises stress on the hole's side at most 100. Shared by the benchmarks that run
// the demo's shape optimisation.
#pragma once

namespace bench {

inline constexpr char kShapeDemoStudy[] =
    "CAEP_OPT_MODEL\n@click IDOK\n"
    "CAEP_OPT_OBJECTIVE\n@select IDC_OPT_OBJ_RESPONSE mass\n@click IDOK\n"
    "CAEP_OPT_VARIABLE\n@select IDC_OPT_VAR_PARAMS Width\n@set IDC_OPT_VAR_LOWER 70\n@set IDC_OPT_VAR_UPPER 110\n"
    "@click ID_APPLY_NOW\n@select IDC_OPT_VAR_PARAMS HoleD\n@set IDC_OPT_VAR_LOWER 20\n@set IDC_OPT_VAR_UPPER 40\n"
    "@click IDOK\n"
    "CAEP_OPT_ANLRES_CASE\n@click IDOK\n"
    "CAEP_OPT_CONSTRAINT\n@set IDC_OPT_CON_NAME HoleStress\n@set IDC_OPT_CON_LIMIT 100\n"
    "@select IDC_SHEET_TABS Response\n@select IDC_OPT_RESP_COMPONENT \"von Mises\"\n@select IDC_SHEET_TABS Geometry\n"
    "@click IDC_GEOM_FACE\nplate/hole1/side\n@select IDC_SHEET_TABS Constraint\n@click IDOK\n";

}  // namespace bench
