// The guide's step wizards in the host program: Cancel on any page leaves the drawing as it was
// before the wizard opened (its saved bytes) and keeps the guide's marks, and U takes back what a
// finished step made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::arxLoadLines;
using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::TempDir;

// How far the drawing is before a wizard opens.
// Heated: the heat-transfer guide's drawing with a convection load and a temperature restraint;
// Vibrating: the vibration guide's drawing, meshed.
enum class Before { Guide, Defined, Conditioned, Meshed, Heated, Vibrating };

const char kGuide[] = "@window \"Stress Wizard\"\n";
const char kHeatGuide[] = "@window \"Heat Transfer Wizard\"\n";
const char kVibrationGuide[] = "@window \"Vibration Wizard\"\n";
const char kLoadStep[] =
    "@select IDC_SHEET_TABS \"3. Loads\"\n@click IDC_GUIDE_LOADS_BUTTON\n@click ID_WIZNEXT\n@click ID_WIZNEXT\n"
    "plate/plate/right\n@click IDC_LW_FACE_TOTAL\n@click ID_WIZNEXT\n@set IDC_LW_VECTOR_X 1000\n"
    "@click ID_WIZNEXT\n@click ID_WIZFINISH\n";
// The Analyze step's wizard left by Cancel on its identification page: the Next of its element-size
// page handed the mesh over, and what a Next made stays.
// `tab` is the Analyze step's tab.
std::string MeshedStep(const std::string& tab) {
  return "@select IDC_SHEET_TABS \"" + tab +
         "\"\n@click IDC_GUIDE_ANALYZE_BUTTON\n@click ID_WIZNEXT\n"
         "@select IDC_AMG_LIST_TREE S275\n@click ID_WIZNEXT\n@click ID_WIZNEXT\nplate/hole1/side|plate/bottom\n"
         "@set IDC_AMG_ELEM_SIZE 20\n"
         "@click ID_WIZNEXT\n@click IDCANCEL\n";
}
// The film of 25 W/(m^2 K) in the drawing's millimetres: 2.5e-05 J/sec/mm^2/K.
const char kHeatLoadStep[] =
    "@select IDC_SHEET_TABS \"3. Loads\"\n@click IDC_GUIDE_LOADS_BUTTON\n@click ID_WIZNEXT\n@click ID_WIZNEXT\n"
    "plate/plate/right\n@click IDC_LW_HEAT_CONVECTION\n@click ID_WIZNEXT\n@set IDC_LW_CONV_AMBIENT 293.15\n"
    "@set IDC_LW_CONV_FILM 2.5e-05\n@click ID_WIZNEXT\n@click ID_WIZFINISH\n";
const char kHeatRestraintStep[] =
    "@select IDC_SHEET_TABS \"4. Restraints\"\n@click IDC_GUIDE_RESTRAINTS_BUTTON\n@click ID_WIZNEXT\n"
    "@click ID_WIZNEXT\n"
    "plate/plate/left\n@set IDC_RW_VALUE 373.15\n@click ID_WIZNEXT\n@click ID_WIZFINISH\n";
const char kRestraintStep[] =
    "@select IDC_SHEET_TABS \"4. Restraints\"\n@click IDC_GUIDE_RESTRAINTS_BUTTON\n@click ID_WIZNEXT\n"
    "@click ID_WIZNEXT\n"
    "plate/plate/left\n@click IDC_RW_FIXED\n@click ID_WIZNEXT\n@click ID_WIZNEXT\n@click ID_WIZFINISH\n";

// The guide open on the plate; then the problem-definition step done in millimetres; then a load
// and a restraint made by their steps (so that their sets exist: leaving a set's name page
// selects or makes the set, and what a Next made stays after a Cancel); or the part meshed.
std::string Guide(Before setup) {
  const bool heat = setup == Before::Heated;
  const bool vibration = setup == Before::Vibrating;
  std::string lines = std::string("NEW\nPART plate_with_hole\n") +
                      (heat        ? "CAEP_THERM_WIZARD\n"
                       : vibration ? "CAEP_VIB_WIZARD\n"
                                   : "CAEP_STRESS_WIZARD\n") +
                      "@click IDC_GUIDE_BEGIN\n";
  if (setup == Before::Guide) return lines;
  lines += "@click IDC_GUIDE_DEFINE\n@click ID_WIZNEXT\n@select IDC_PD_LENGTH_UNIT millimeter\n@click ID_WIZFINISH\n";
  if (setup == Before::Conditioned) lines += std::string(kGuide) + kLoadStep + kGuide + kRestraintStep;
  if (setup == Before::Meshed) lines += kGuide + MeshedStep("6. Analyze");
  if (vibration) lines += kVibrationGuide + MeshedStep("5. Analyze");
  if (heat) lines += std::string(kHeatGuide) + kHeatLoadStep + kHeatGuide + kHeatRestraintStep;
  return lines;
}

// The line that brings the guide of `setup`'s drawing forward.
std::string GuideWindow(Before setup) {
  return setup == Before::Heated ? kHeatGuide : setup == Before::Vibrating ? kVibrationGuide : kGuide;
}

// The marks of the first guide tab strip printed after position `from` (the tab that is active,
// starred, may differ).
std::string MarksAfter(const std::string& out, std::size_t from) {
  const std::size_t at = out.find("tab 12320 IDC_SHEET_TABS \"\" [Introduction", from);
  if (at == std::string::npos) return std::string();
  std::string tabs = out.substr(at, out.find('\n', at) - at);
  std::erase(tabs, '*');
  return tabs;
}

// A page of a step wizard: how the guide reaches it from the drawing of `setup`, with something
// typed or chosen on it, and a control of the page to press Esc on.
struct WizardPage {
  std::string page;
  Before setup;
  std::string lines;
  const char* escOn;
};

std::vector<WizardPage> EveryWizardPage() {
  const std::string loads = "@select IDC_SHEET_TABS \"3. Loads\"\n@click IDC_GUIDE_LOADS_BUTTON\n";
  // With conditions in the set, a wizard asks for more after the name page; Yes leads on.
  const std::string loadGeometry = loads + "@click ID_WIZNEXT\n@click IDC_LW_MORE_YES\n";
  const std::string loadType = loadGeometry + "@click ID_WIZNEXT\nplate/plate/right\n";
  const std::string restraints = "@select IDC_SHEET_TABS \"4. Restraints\"\n@click IDC_GUIDE_RESTRAINTS_BUTTON\n";
  const std::string restraintGeometry = restraints + "@click ID_WIZNEXT\n@click IDC_RW_MORE_YES\n";
  const std::string restraintType = restraintGeometry + "@click ID_WIZNEXT\nplate/plate/left\n";
  const std::string analyze = "@select IDC_SHEET_TABS \"6. Analyze\"\n@click IDC_GUIDE_ANALYZE_BUTTON\n";
  const std::string material = analyze + "@click ID_WIZNEXT\n@select IDC_AMG_LIST_TREE S275\n";
  // The picked solid gives the wizard a working mesh of its own.
  const std::string size =
      material + "@click ID_WIZNEXT\n@click ID_WIZNEXT\nplate/hole1/side|plate/bottom\n@set IDC_AMG_ELEM_SIZE 20\n";
  const std::string heatLoadKind = loadType;  // the heat chain asks for the kind after the pick
  const std::string heatRestraintValue = restraintGeometry + "@click ID_WIZNEXT\nplate/plate/left\n";
  const std::string edgeLoadType =
      loadGeometry + "@click IDC_LW_GEOM_EDGE\n@click ID_WIZNEXT\nplate/plate/front|plate/top\n";
  const std::string vertexLoadType =
      loadGeometry + "@click IDC_LW_GEOM_VERTEX\n@click ID_WIZNEXT\nplate/plate/front&plate/left&plate/top\n";
  const std::string bodyLoadType =
      loadGeometry + "@click IDC_LW_GEOM_BODY\n@click ID_WIZNEXT\nplate/hole1/side|plate/bottom\n";
  std::vector<WizardPage> pages = {
      {"loads, edge load type", Before::Conditioned, edgeLoadType + "@click IDC_LW_FACE_TOTAL\n", "IDC_LW_FACE_TOTAL"},
      {"loads, edge distributed force value", Before::Conditioned,
       edgeLoadType + "@click ID_WIZNEXT\n@set IDC_LW_VECTOR_Y 40\n", "IDC_LW_VECTOR_Y"},
      {"loads, vertex load type", Before::Conditioned, vertexLoadType + "@click IDC_LW_FACE_DISPLACEMENT\n",
       "IDC_LW_FACE_DISPLACEMENT"},
      {"loads, point load value", Before::Conditioned, vertexLoadType + "@click ID_WIZNEXT\n@set IDC_LW_VECTOR_X 250\n",
       "IDC_LW_VECTOR_X"},
      {"loads, body load type", Before::Conditioned, bodyLoadType + "@click IDC_LW_BODY_SPIN\n", "IDC_LW_BODY_SPIN"},
      {"vibration analyze, frequency extraction", Before::Vibrating,
       "@select IDC_SHEET_TABS \"5. Analyze\"\n@click IDC_GUIDE_ANALYZE_BUTTON\n@click ID_WIZNEXT\n"
       "@set IDC_AMG_FREQ_COUNT 5\n",
       "IDC_AMG_FREQ_COUNT"},
      {"heat loads, kind", Before::Heated, heatLoadKind + "@click IDC_LW_HEAT_FLUX\n", "IDC_LW_HEAT_FLUX"},
      {"heat loads, heat flux value", Before::Heated,
       heatLoadKind + "@click IDC_LW_HEAT_FLUX\n@click ID_WIZNEXT\n@set IDC_LW_SCALAR_VALUE 5\n",
       "IDC_LW_SCALAR_VALUE"},
      {"heat loads, convection values", Before::Heated,
       heatLoadKind +
           "@click IDC_LW_HEAT_CONVECTION\n@click ID_WIZNEXT\n@set IDC_LW_CONV_AMBIENT 300\n@set IDC_LW_CONV_FILM 5\n",
       "IDC_LW_CONV_FILM"},
      {"heat restraints, temperature", Before::Heated, heatRestraintValue + "@set IDC_RW_VALUE 400\n", "IDC_RW_VALUE"},
      {"problem definition, model name", Before::Guide, "@click IDC_GUIDE_DEFINE\n@set IDC_PD_MODEL_NAME Other\n",
       "IDC_PD_MODEL_NAME"},
      {"problem definition, length unit", Before::Guide,
       "@click IDC_GUIDE_DEFINE\n@click ID_WIZNEXT\n@select IDC_PD_LENGTH_UNIT foot\n", "IDC_PD_LENGTH_UNIT"},
      {"units", Before::Defined, "@click IDC_GUIDE_UNITS_BUTTON\n@click IDC_UNITWIZ_ENGLISH\n", "IDC_UNITWIZ_ENGLISH"},
      {"analyze, material kind", Before::Defined, analyze + "@click IDC_AMG_NEW_MATERIAL\n", "IDC_AMG_NEW_MATERIAL"},
      {"analyze, new material", Before::Defined,
       analyze + "@click IDC_AMG_NEW_MATERIAL\n@click ID_WIZNEXT\n@set IDC_AMG_NAME Scratch\n@set IDC_AMG_MODULUS 1\n",
       "IDC_AMG_NAME"},
      {"analyze, existing material", Before::Defined, material, "IDC_AMG_LIST_TREE"},
      {"analyze, geometry", Before::Defined, material + "@click ID_WIZNEXT\n", "IDC_AMG_GEOM_PICTURE"},
      {"analyze, element size", Before::Defined, size, "IDC_AMG_ELEM_SIZE"},
      // With the part meshed, the wizard opens on the identification page.
      {"analyze, identification", Before::Meshed, analyze, "IDC_AMG_IDENT_TREE"},
      {"analyze, execution", Before::Meshed, analyze + "@click ID_WIZNEXT\n@click IDC_AMG_EXEC_DEFERRED\n",
       "IDC_AMG_EXEC_DEFERRED"},
      {"loads, face load type", Before::Conditioned, loadType + "@click IDC_LW_FACE_TOTAL\n", "IDC_LW_FACE_TOTAL"},
      {"loads, value", Before::Conditioned,
       loadType + "@click IDC_LW_FACE_TOTAL\n@click ID_WIZNEXT\n@set IDC_LW_VECTOR_X 1000\n", "IDC_LW_VECTOR_X"},
      {"restraints, type", Before::Conditioned, restraintType + "@click IDC_RW_FIXED\n", "IDC_RW_FIXED"},
      {"restraints, symbol", Before::Conditioned, restraintType + "@click IDC_RW_FIXED\n@click ID_WIZNEXT\n",
       "ID_WIZBACK"},
  };
  // The name, more and geometry pages are the same in the stress and the heat chains.
  for (Before setup : {Before::Conditioned, Before::Heated}) {
    const std::string chain = setup == Before::Heated ? "heat " : "";
    const std::vector<WizardPage> shared = {
        {chain + "loads, set name", setup, loads + "@set IDC_LW_NAME Other\n", "IDC_LW_NAME"},
        {chain + "loads, more loads", setup, loads + "@click ID_WIZNEXT\n", "IDC_LW_MORE_YES"},
        {chain + "loads, geometry", setup, loadGeometry + "@click IDC_LW_GEOM_EDGE\n", "IDC_LW_GEOM_EDGE"},
        {chain + "restraints, set name", setup, restraints + "@set IDC_RW_NAME Other\n", "IDC_RW_NAME"},
        {chain + "restraints, more restraints", setup, restraints + "@click ID_WIZNEXT\n", "IDC_RW_MORE_YES"},
        {chain + "restraints, geometry", setup, restraintGeometry + "@click IDC_RW_GEOM_EDGE\n", "IDC_RW_GEOM_EDGE"},
    };
    pages.insert(pages.end(), shared.begin(), shared.end());
  }
  return pages;
}

// The ways out of a wizard's page: its Cancel, Esc on a control of the page, the title bar's Close.
const struct {
  const char* way;
  std::string (*lines)(const WizardPage&);
} ways[] = {
    {"Cancel", [](const WizardPage&) { return std::string("@click IDCANCEL\n"); }},
    {"Esc", [](const WizardPage& page) { return "@key " + std::string(page.escOn) + " Escape\n"; }},
    {"Close", [](const WizardPage&) { return std::string("@sys close\n"); }},
};

// Cancel, Esc on the page and the title bar's Close, on every page of every step wizard, one host
// run per drawing the wizards start from: after each the saved drawing is the one saved before
// and the guide keeps its marks.
TEST(GuideCancelScript, CancelOnAnyPageOfAStepWizardChangesNothing) {
  const std::vector<WizardPage> pages = EveryWizardPage();
  for (Before setup :
       {Before::Guide, Before::Defined, Before::Conditioned, Before::Meshed, Before::Heated, Before::Vibrating}) {
    TempDir dir;
    std::string script = arxLoadLines() + Guide(setup) + GuideWindow(setup) + "@show\nSAVEAS before.dwg\n";
    std::vector<std::string> names;  // "page, way" of each saved drawing after.N.dwg
    for (const WizardPage& page : pages) {
      if (page.setup != setup) continue;
      for (const auto& way : ways) {
        const std::string saved = "after" + std::to_string(names.size()) + ".dwg";
        names.push_back(std::string(page.page) + ", " + way.way);
        script += page.lines + way.lines(page) + GuideWindow(setup) + "@show\nSAVEAS " + saved + "\n";
      }
    }
    const ProgramRun run = runHostScript(dir, script + "QUIT\nN\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string& out = run.output;
    EXPECT_EQ(out.find("; ignored"), std::string::npos) << out;
    EXPECT_EQ(out.find("cancelled"), std::string::npos) << "each way out came from the script\n" << out;
    const std::string before = kestrum::test::readFile(dir / "before.dwg");
    ASSERT_FALSE(before.empty()) << out;
    const std::size_t opened = out.find("Command: SAVEAS before.dwg");
    ASSERT_NE(opened, std::string::npos) << out;
    const std::string marks = MarksAfter(out, out.rfind("tab 12320 IDC_SHEET_TABS \"\" [Introduction", opened));
    EXPECT_NE(marks, "");
    for (std::size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      const std::string saved = "after" + std::to_string(i) + ".dwg";
      EXPECT_TRUE(before == kestrum::test::readFile(dir / saved)) << "the saved drawing changed";
      const std::size_t left = out.find("Command: SAVEAS " + saved);
      ASSERT_NE(left, std::string::npos) << out;
      EXPECT_EQ(MarksAfter(out, out.rfind("tab 12320 IDC_SHEET_TABS \"\" [Introduction", left)), marks)
          << "the marks stay";
    }
  }
}

// Pages reached only after a Next that made something: a load or restraint (the value and symbol
// pages create), a new set (the name page makes it), or the mesh handed over (the element-size
// page). One host run per page and way: the drawing is copied just before the way out, and the
// drawing saved after it is that copy (what the Next made stays); the copy differs from the
// drawing before the wizard, the marks stay and nothing the wizard held is left behind (LSan).
TEST(GuideCancelScript, CancelAfterANextThatMadeSomethingKeepsWhatItMade) {
  const std::string loads = "@select IDC_SHEET_TABS \"3. Loads\"\n@click IDC_GUIDE_LOADS_BUTTON\n";
  const std::string loadGeometry = loads + "@click ID_WIZNEXT\n@click IDC_LW_MORE_YES\n";
  const std::string moreLoads = loadGeometry + "@click ID_WIZNEXT\n";
  const std::string restraints = "@select IDC_SHEET_TABS \"4. Restraints\"\n@click IDC_GUIDE_RESTRAINTS_BUTTON\n";
  const std::string moreRestraints = restraints + "@click ID_WIZNEXT\n@click IDC_RW_MORE_YES\n@click ID_WIZNEXT\n";
  const std::string material =
      "@select IDC_SHEET_TABS \"6. Analyze\"\n@click IDC_GUIDE_ANALYZE_BUTTON\n@click ID_WIZNEXT\n"
      "@select IDC_AMG_LIST_TREE S275\n@click ID_WIZNEXT\n@click ID_WIZNEXT\n"
      "plate/hole1/side|plate/bottom\n@set IDC_AMG_ELEM_SIZE 20\n@click ID_WIZNEXT\n";
  const std::vector<WizardPage> pages = {
      {"loads, geometry after a new set", Before::Defined, loads + "@set IDC_LW_NAME Fresh\n@click ID_WIZNEXT\n",
       "IDC_LW_GEOM_FACE"},
      {"restraints, geometry after a new set", Before::Defined,
       restraints + "@set IDC_RW_NAME Fresh\n@click ID_WIZNEXT\n", "IDC_RW_GEOM_EDGE"},
      {"loads, more after a face load", Before::Conditioned,
       moreLoads + "plate/plate/front\n@click IDC_LW_FACE_TOTAL\n@click ID_WIZNEXT\n@set IDC_LW_VECTOR_X 300\n"
                   "@click ID_WIZNEXT\n",
       "IDC_LW_MORE_YES"},
      {"loads, more after a point load", Before::Conditioned,
       loadGeometry +
           "@click IDC_LW_GEOM_VERTEX\n@click ID_WIZNEXT\nplate/plate/front&plate/left&plate/top\n@click ID_WIZNEXT\n"
           "@set IDC_LW_VECTOR_X 250\n@click ID_WIZNEXT\n",
       "IDC_LW_MORE_YES"},
      {"restraints, more after a symbol", Before::Conditioned,
       moreRestraints + "plate/plate/front\n@click IDC_RW_FIXED\n@click ID_WIZNEXT\n@click ID_WIZNEXT\n",
       "IDC_RW_MORE_YES"},
      {"heat loads, more after a heat flux", Before::Heated,
       moreLoads + "plate/plate/front\n@click IDC_LW_HEAT_FLUX\n@click ID_WIZNEXT\n@set IDC_LW_SCALAR_VALUE 5\n"
                   "@click ID_WIZNEXT\n",
       "IDC_LW_MORE_YES"},
      {"heat restraints, more after a temperature", Before::Heated,
       moreRestraints + "plate/plate/front\n@set IDC_RW_VALUE 350\n@click ID_WIZNEXT\n", "IDC_RW_MORE_YES"},
      {"analyze, identification after the mesh", Before::Defined, material, "IDC_AMG_IDENT_TREE"},
      {"analyze, execution after the mesh", Before::Defined,
       material + "@click ID_WIZNEXT\n@click IDC_AMG_EXEC_DEFERRED\n", "IDC_AMG_EXEC_DEFERRED"},
  };
  for (const WizardPage& page : pages) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(page.page) + ", " + way.way);
      TempDir dir;
      const std::string guide = GuideWindow(page.setup);
      const ProgramRun run = runHostScript(
          dir, arxLoadLines() + Guide(page.setup) + guide + "@show\nSAVEAS opened.dwg\n" + page.lines +
                   "@savecopy before.dwg\n" + way.lines(page) + guide + "@show\nSAVEAS after.dwg\nQUIT\nN\n");
      ASSERT_EQ(run.exitCode, 0) << run.output;
      const std::string& out = run.output;
      EXPECT_EQ(out.find("; ignored"), std::string::npos) << out;
      EXPECT_EQ(out.find("cancelled"), std::string::npos) << "the way out came from the script\n" << out;
      const std::string opened = kestrum::test::readFile(dir / "opened.dwg");
      const std::string before = kestrum::test::readFile(dir / "before.dwg");
      ASSERT_FALSE(before.empty()) << out;
      EXPECT_FALSE(before == opened) << "the Next made nothing";
      EXPECT_TRUE(before == kestrum::test::readFile(dir / "after.dwg")) << "the saved drawing changed";
      const std::size_t start = out.find("Command: SAVEAS opened.dwg");
      const std::size_t left = out.find("Command: SAVEAS after.dwg");
      ASSERT_NE(left, std::string::npos) << out;
      const std::string marks = MarksAfter(out, out.rfind("tab 12320 IDC_SHEET_TABS \"\" [Introduction", start));
      EXPECT_NE(marks, "");
      EXPECT_EQ(MarksAfter(out, out.rfind("tab 12320 IDC_SHEET_TABS \"\" [Introduction", left)), marks)
          << "the marks stay";
    }
  }
}

// The script ending while a step wizard waits on any page cancels the wizard: the host says so
// once, ends cleanly, and nothing the wizard held (a working mesh among it) is left behind (LSan
// fails the run otherwise). The drawing the guide set up is left unsaved, which the host tells of
// as the run's one failure.
TEST(GuideCancelScript, TheEndOfInputOnAnyPageOfAStepWizardCancelsItCleanly) {
  for (const WizardPage& page : EveryWizardPage()) {
    SCOPED_TRACE(page.page);
    TempDir dir;
    const ProgramRun run =
        runHostScript(dir, arxLoadLines() + Guide(page.setup) + GuideWindow(page.setup) + page.lines);
    ASSERT_EQ(run.exitCode, 1) << run.output;
    const std::string& out = run.output;
    EXPECT_NE(out.find("cadhost: 1 line(s) failed:\n  the input ended with unsaved changes to "), std::string::npos)
        << out;
    EXPECT_EQ(out.find("; ignored"), std::string::npos) << out;
    EXPECT_EQ(kestrum::test::countOf(out, "cancelled"), 1) << out;
    const std::size_t left = out.find("the user driver left dialog '");
    ASSERT_NE(left, std::string::npos) << out;
    EXPECT_EQ(out.find("Command: ", out.find('\n', left)), out.rfind("Command: ")) << "the last prompt is the host's";
  }
}

// The Loads step made a total force on the right face in a new load set; U takes both back, as
// the Explorer shows.
TEST(GuideCancelScript, UndoAfterTheLoadsStepRemovesWhatItMade) {
  TempDir dir;
  const std::string explorer = "CAEP_EXPLORER\n@show\n@click IDCANCEL\n";
  const ProgramRun run = runHostScript(
      dir, arxLoadLines() + Guide(Before::Defined) + kGuide + kLoadStep + explorer + "U\n" + explorer + "QUIT\nN\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  EXPECT_EQ(out.find("; ignored"), std::string::npos) << out;
  const std::size_t made = out.find("dialog 234");
  const std::size_t undone = out.find("dialog 234", out.find("Command: U\n", made));
  ASSERT_NE(undone, std::string::npos) << out;
  const std::string tree = out.substr(made, undone - made);
  EXPECT_NE(tree.find("+Drawing2_LS*"), std::string::npos) << tree;
  EXPECT_EQ(out.find("_LS", undone), std::string::npos) << out.substr(undone);
}

// The Units step hands its system to the drawing, which files it: after a save, a close and an
// open, the options sheet's Units page shows the English units chosen in the step.
TEST(GuideCancelScript, TheUnitsStepsSystemStaysWithTheDrawingThroughASaveAndAnOpen) {
  TempDir dir;
  const ProgramRun run =
      runHostScript(dir, arxLoadLines() + Guide(Before::Defined) + kGuide +
                             "@click IDC_GUIDE_UNITS_BUTTON\n@click IDC_UNITWIZ_ENGLISH\n@click ID_WIZFINISH\n" +
                             kestrum::test::reopenLines("units.dwg") +
                             "CAEP_SETUP_TAB\n"
                             "@select IDC_SHEET_TABS Units\n@show\n@click IDCANCEL\nQUIT\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("; ignored"), std::string::npos) << run.output;
  const std::size_t reopened = run.output.find("Command: OPEN units.dwg");
  ASSERT_NE(reopened, std::string::npos) << run.output;
  const std::string shown = run.output.substr(reopened);
  EXPECT_NE(shown.find("\" inch\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("\" pound force\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("\" fahrenheit\""), std::string::npos) << shown;
}

}  // namespace
