// The guide in the host program, driven by "@" lines: it opens beside the drawing, a step runs
// and marks its tab, the guide collapses to its tab strip and a tab opens it again, it survives
// an undo, each drawing keeps its own marks, and unloading the add-in with the guide open is clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "arx/gidisplay.h"
#include "png_image.h"

#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::TempDir;

// The guide opened on a new part, its problem defined, and the load step's wizard started.
const std::string kOpenLoadStep =
    "PART plate_with_hole\n"
    "CAEP_STRESS_WIZARD\n"
    "@click IDC_GUIDE_BEGIN\n"
    "@click IDC_GUIDE_DEFINE\n"
    "@click ID_WIZNEXT\n"
    "@click ID_WIZFINISH\n"
    "@select IDC_SHEET_TABS \"3. Loads\"\n"
    "@click IDC_GUIDE_LOADS_BUTTON\n";
// On the load wizard's pick: the plate's right face, a total force of 1000, Finish.
const std::string kTotalForceOnTheRight =
    "plate/plate/right\n"
    "@click IDC_LW_FACE_TOTAL\n"
    "@click ID_WIZNEXT\n"
    "@set IDC_LW_VECTOR_X 1000\n"
    "@click ID_WIZNEXT\n"
    "@click ID_WIZFINISH\n";
// The guide's window, then the Explorer's, shown.
const std::string kShowGuideAndExplorer =
    "@window \"Stress Wizard\"\n"
    "@show\n"
    "CAEP_EXPLORER\n"
    "@show\n"
    "@click IDCANCEL\n";

// The first line of the guide's tab strip printed after position `from` of `out`.
std::string TabsAfter(const std::string& out, std::size_t from) {
  const std::size_t at = out.find("tab 12320", from);
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

// The "size WxH" height of the guide's window printed after `from`.
int GuideHeightAfter(const std::string& out, std::size_t from) {
  const std::size_t at = out.find("dialog \"Stress Wizard\" size ", from);
  if (at == std::string::npos) return -1;
  const std::size_t x = out.find('x', at + 28);
  return std::stoi(out.substr(x + 1));
}

// The Problem Definition page takes a typed model name whole and judges it by the one name rule:
// one that leaves no room for the result sets' suffixes (over 249 characters) is refused with
// its reason and stays in the combo as typed (it was cut to 249 silently), and one at the limit
// makes the model.
TEST(GuideScript, TheProblemDefinitionRefusesAModelNameTooLongAndCutsNothing) {
  const struct {
    const char* what;
    std::size_t length;
    bool refused;
  } rows[] = {{"300 characters", 300, true}, {"250 characters", 250, true}, {"249 characters", 249, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const std::string name(row.length, 'M');
    const ProgramRun run = runHostScript(
        dir, kestrum::test::arxLoadLines() +
                 "PART plate_with_hole\n"
                 "CAEP_STRESS_WIZARD\n"
                 "@click IDC_GUIDE_BEGIN\n"
                 "@click IDC_GUIDE_DEFINE\n"
                 "@set IDC_PD_MODEL_NAME " +
                 name + "\n@show IDC_PD_MODEL_NAME\n@click ID_WIZNEXT\n" +
                 (row.refused ? "@click IDOK\n@show IDC_PD_MODEL_NAME\n@click IDCANCEL\n" : "@click ID_WIZFINISH\n") +
                 "CAEP_EXPLORER\n@show\n@click IDCANCEL\nQUIT\nN\n");
    const std::string whole = " IDC_PD_MODEL_NAME \"" + name + "\"";
    EXPECT_EQ(kestrum::test::countOf(run.output, whole), row.refused ? 2 : 1) << run.output;
    EXPECT_EQ(kestrum::test::has(run.output,
                                 "The name of the simulation model is too long. \nPlease enter a name less "
                                 "than 249 characters."),
              row.refused)
        << run.output;
    EXPECT_EQ(kestrum::test::has(run.output, "\n        " + name + "* [icon 275]\n"), !row.refused)
        << "the model in the Explorer\n"
        << run.output;
    if (!row.refused) {
      EXPECT_EQ(run.exitCode, 0) << run.output;
    }
  }
}

TEST(GuideScript, AStepMarksItsTabTheGuideCollapsesAndRestoresAndSurvivesUndoAndUnload) {
  TempDir dir;
  const ProgramRun run = runHostScript(dir, kestrum::test::arxLoadLines() +
                                                "PART plate_with_hole\n"
                                                "CAEP_STRESS_WIZARD\n"
                                                "@show\n"
                                                "@click IDC_GUIDE_BEGIN\n"
                                                "@click IDC_GUIDE_DEFINE\n"
                                                "@click ID_WIZNEXT\n"
                                                "@click ID_WIZFINISH\n"
                                                "@show\n"
                                                "@click IDCANCEL\n"
                                                "@show\n"
                                                "@select IDC_SHEET_TABS \"3. Loads\"\n"
                                                "@show\n"
                                                "U\n"
                                                "@window \"Stress Wizard\"\n"
                                                "@show\n"
                                                "@sys minimize\n"
                                                "@show\n"
                                                "@sys dblclick\n"
                                                "@show\n"
                                                "NEW\n"
                                                "@window \"Stress Wizard\"\n"
                                                "@show\n"
                                                "CLOSE\n"
                                                "@window \"Stress Wizard\"\n"
                                                "@show\n"
                                                "ARXUNLOAD kestrum.arx\n"
                                                "QUIT\n"
                                                "N\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  const std::size_t opened = out.find("Command: CAEP_STRESS_WIZARD");
  ASSERT_NE(opened, std::string::npos) << out;
  EXPECT_EQ(TabsAfter(out, opened),
            "tab 12320 IDC_SHEET_TABS \"\" [*Introduction|1. Problem Definition|2. Units|3. Loads|4. Restraints|5. "
            "Mating Relations|"
            "6. Analyze|7. Results Processing]");
  const int full = GuideHeightAfter(out, opened);
  EXPECT_GT(full, 100);

  const std::size_t stepped = out.find("Command: @show", out.find("Command: @click IDC_GUIDE_DEFINE", opened));
  EXPECT_EQ(TabsAfter(out, stepped),
            "tab 12320 IDC_SHEET_TABS \"\" [Introduction (image 0)|1. Problem Definition (image 1)|*2. Units|3. "
            "Loads|4. Restraints|"
            "5. Mating Relations|6. Analyze|7. Results Processing]")
      << "the model made marks its step and the guide moves on";

  const std::size_t collapsed = out.find("Command: @show", out.find("Command: @click IDCANCEL", stepped));
  const int small = GuideHeightAfter(out, collapsed);
  EXPECT_GT(small, 0);
  EXPECT_LT(small, full / 4) << "only the caption and the tab strip remain";

  const std::size_t restored = out.find("Command: @show", out.find("@select IDC_SHEET_TABS", collapsed));
  EXPECT_EQ(GuideHeightAfter(out, restored), full);
  EXPECT_NE(TabsAfter(out, restored).find("*3. Loads"), std::string::npos);

  const std::size_t undone = out.find("Command: @show", out.find("Command: U", restored));
  EXPECT_EQ(GuideHeightAfter(out, undone), full) << "the guide is still there after the undo";

  // The system menu collapses the guide and a double click on its title opens it again.
  const std::size_t systemMenu = out.find("Command: @show", out.find("Command: @sys minimize", undone));
  EXPECT_EQ(GuideHeightAfter(out, systemMenu), small);
  const std::size_t titleClick = out.find("Command: @show", out.find("Command: @sys dblclick", systemMenu));
  EXPECT_EQ(GuideHeightAfter(out, titleClick), full);

  // Another drawing has marks of its own; back in the first, its marks are shown again.
  const std::size_t other = out.find("Command: @show", out.find("Command: NEW", undone));
  EXPECT_EQ(TabsAfter(out, other).find("(image"), std::string::npos) << TabsAfter(out, other);
  const std::size_t back = out.find("Command: @show", out.find("Command: CLOSE", other));
  EXPECT_NE(TabsAfter(out, back).find("Introduction (image 0)"), std::string::npos) << TabsAfter(out, back);
  EXPECT_NE(out.find("kestrum.arx unloaded."), std::string::npos);
}

// The Loads and Restraints steps: each step's wizard hides while the script's next line picks a
// face, makes its condition and marks its tab.
TEST(GuideScript, TheLoadAndRestraintStepsPickAFaceMakeTheirConditionAndMarkTheirTabs) {
  TempDir dir;
  const ProgramRun run = runHostScript(dir, kestrum::test::arxLoadLines() + kOpenLoadStep +
                                                "@click ID_WIZNEXT\n"
                                                "@click ID_WIZNEXT\n" +
                                                kTotalForceOnTheRight +
                                                "@window \"Stress Wizard\"\n"
                                                "@show\n"
                                                "@click IDC_GUIDE_RESTRAINTS_BUTTON\n"
                                                "@click ID_WIZNEXT\n"
                                                "@click ID_WIZNEXT\n"
                                                "plate/plate/left\n"
                                                "@click IDC_RW_FIXED\n"
                                                "@click ID_WIZNEXT\n"
                                                "@click ID_WIZNEXT\n"
                                                "@click ID_WIZFINISH\n" +
                                                kShowGuideAndExplorer +
                                                "QUIT\n"
                                                "N\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  const std::size_t loads = out.find("Command: @show", out.find("@click IDC_GUIDE_LOADS_BUTTON"));
  ASSERT_NE(loads, std::string::npos) << out;
  EXPECT_NE(TabsAfter(out, loads).find("3. Loads (image 3)"), std::string::npos) << TabsAfter(out, loads);
  EXPECT_NE(TabsAfter(out, loads).find("*4. Restraints"), std::string::npos) << "the guide moves on";
  const std::size_t restraints = out.find("Command: @show", out.find("@click IDC_GUIDE_RESTRAINTS_BUTTON"));
  ASSERT_NE(restraints, std::string::npos) << out;
  EXPECT_NE(TabsAfter(out, restraints).find("4. Restraints (image 4)"), std::string::npos)
      << TabsAfter(out, restraints);
  // The Explorer shows both sets holding something (a "+" to open).
  const std::size_t tree = out.find("dialog 234", restraints);
  ASSERT_NE(tree, std::string::npos) << out;
  EXPECT_NE(out.find("+Drawing1_LS*", tree), std::string::npos) << out.substr(tree, 300);
  EXPECT_NE(out.find("+Drawing1_RS*", tree), std::string::npos) << out.substr(tree, 300);
}

// The load and restraint wizards' symbols start at the part's scale, as the sheets' do: 16 on the
// plate 200 long (1 drew dots).
TEST(GuideScript, TheConditionWizardsSymbolsStartAtTheSizeOfThePart) {
  TempDir dir;
  const ProgramRun run =
      runHostScript(dir, kestrum::test::arxLoadLines() + kOpenLoadStep +
                             "@click ID_WIZNEXT\n@click ID_WIZNEXT\nplate/plate/right\n"
                             "@click IDC_LW_FACE_TOTAL\n@click ID_WIZNEXT\n@show\n"
                             "@set IDC_LW_VECTOR_X 1000\n@click ID_WIZNEXT\n@click ID_WIZFINISH\n"
                             "@window \"Stress Wizard\"\n@click IDC_GUIDE_RESTRAINTS_BUTTON\n"
                             "@click ID_WIZNEXT\n@click ID_WIZNEXT\nplate/plate/left\n@click IDC_RW_FIXED\n"
                             "@click ID_WIZNEXT\n@show\n@click ID_WIZNEXT\n@click ID_WIZFINISH\nQUIT\nN\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> shown = kestrum::test::shownWindows(run.output);
  ASSERT_EQ(shown.size(), 2u) << run.output;
  // The part is 200 long in the drawing's unit, which the guide's problem definition chose.
  for (const std::string& page : shown) EXPECT_NE(page.find("\"16\"\n"), std::string::npos) << page;
}

// "&Change View" on the load step's geometry page parks the wizard behind the select prompt.
// While the pick is pending another command is refused with a beep and opens nothing; the
// prompt's OK reopens the wizard on its geometry page with the set name and the kind chosen
// before, and Next then picks as usual.
TEST(GuideScript, WhileChangeViewIsPendingACommandIsRefusedAndThePromptsOkResumesTheStep) {
  TempDir dir;
  const ProgramRun run = runHostScript(dir, kestrum::test::arxLoadLines() + kOpenLoadStep +
                                                "@set IDC_LW_NAME Parked\n"
                                                "@click ID_WIZNEXT\n"
                                                "@click IDC_LW_GEOM_EDGE\n"
                                                "@click IDC_CW_CHANGE_VIEW\n"
                                                "CAEP_MODEL\n"
                                                "@show\n"
                                                "@click IDOK\n"
                                                "@show\n"
                                                "@click IDC_LW_GEOM_FACE\n"
                                                "@click ID_WIZNEXT\n" +
                                                kTotalForceOnTheRight + kShowGuideAndExplorer +
                                                "LIST\n"
                                                "QUIT\n"
                                                "N\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  const std::size_t refused = out.find("Command: CAEP_MODEL");
  ASSERT_NE(refused, std::string::npos) << out;
  const std::size_t nextCommand = out.find("Command: @show", refused);
  ASSERT_NE(nextCommand, std::string::npos) << out;
  const std::string between = out.substr(refused, nextCommand - refused);
  EXPECT_NE(between.find("beep 0"), std::string::npos) << between;
  EXPECT_EQ(kestrum::test::countOf(out, "beep"), 1) << out;
  // The prompt is still what waits: the command opened nothing.
  EXPECT_EQ(out.find("dialog 852 \"", nextCommand), out.find("dialog", nextCommand)) << out.substr(nextCommand, 300);

  const std::size_t resumed = out.find("Command: @click IDOK", nextCommand);
  const std::size_t page = out.find("page 119 \"How Loads are Applied\"\n", resumed);
  ASSERT_NE(page, std::string::npos) << out.substr(resumed, 1200);
  EXPECT_NE(out.find("radio 1058 IDC_LW_GEOM_EDGE \"&Edge\" checked", page), std::string::npos)
      << out.substr(page, 600);

  const std::size_t guide = out.find("Command: @show", out.find("@window \"Stress Wizard\"", page));
  EXPECT_NE(TabsAfter(out, guide).find("3. Loads (image 3)"), std::string::npos) << TabsAfter(out, guide);
  const std::size_t tree = out.find("dialog 234", guide);
  ASSERT_NE(tree, std::string::npos) << out;
  EXPECT_NE(out.find("+Parked", tree), std::string::npos) << out.substr(tree, 400);
  EXPECT_NE(out.find("CaepLbcEnt (1)", tree), std::string::npos) << out;
}

// The vibration guide, asked for while a load set is current (the stress guide's Loads step made
// it): the model converted, the guide has seven tabs numbered 1 to 6 with no Loads step, the set
// is no longer current in the Explorer, and the stress guide asked for again shows step 3 clear.
TEST(GuideScript, AVibrationGuideHasSevenTabsClosesTheCurrentLoadSetAndClearsStep3) {
  TempDir dir;
  const std::string explorer = "CAEP_EXPLORER\n@show\n@click IDCANCEL\n";
  const ProgramRun run =
      runHostScript(dir, kestrum::test::arxLoadLines() + kOpenLoadStep + "@click ID_WIZNEXT\n@click ID_WIZNEXT\n" +
                             kTotalForceOnTheRight + "@window \"Stress Wizard\"\n@show\n" + explorer +
                             "CAEP_VIB_WIZARD\n@click IDC_CONVERT\n@show\n" + explorer +
                             "CAEP_STRESS_WIZARD\n@click IDC_CONVERT\n@show\nQUIT\nN\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  EXPECT_EQ(out.find("; ignored"), std::string::npos) << out;
  const std::size_t stress = out.find("Command: @show", out.find("@window \"Stress Wizard\""));
  ASSERT_NE(stress, std::string::npos) << out;
  EXPECT_NE(TabsAfter(out, stress).find("3. Loads (image 3)"), std::string::npos) << TabsAfter(out, stress);
  const std::size_t current = out.find("dialog 234", stress);
  ASSERT_NE(current, std::string::npos) << out;
  EXPECT_NE(out.find("_LS* [", current), std::string::npos) << out.substr(current, 300);

  const std::size_t vibration = out.find("Command: CAEP_VIB_WIZARD", current);
  ASSERT_NE(vibration, std::string::npos) << out;
  EXPECT_NE(out.find("dialog \"Vibration Wizard\"", vibration), std::string::npos) << out.substr(vibration, 600);
  EXPECT_EQ(
      TabsAfter(out, vibration),
      "tab 12320 IDC_SHEET_TABS \"\" [*Introduction (image 0)|1. Problem Definition (image 1)|2. Units|3. Restraints|"
      "4. Mating Relations|5. Analyze|6. Results Processing]");
  const std::size_t closed = out.find("dialog 234", vibration);
  ASSERT_NE(closed, std::string::npos) << out;
  const std::size_t closedEnd = out.find("Command:", closed);
  EXPECT_NE(out.substr(closed, closedEnd - closed).find("_LS ["), std::string::npos)
      << out.substr(closed, closedEnd - closed);

  const std::size_t back = out.find("Command: CAEP_STRESS_WIZARD", closed);
  ASSERT_NE(back, std::string::npos) << out;
  EXPECT_EQ(TabsAfter(out, back),
            "tab 12320 IDC_SHEET_TABS \"\" [*Introduction (image 0)|1. Problem Definition (image 1)|2. Units|3. "
            "Loads|4. Restraints|"
            "5. Mating Relations|6. Analyze|7. Results Processing]")
      << "step 3 is clear";
}

// OK on the Convert dialog, which has none, fails its line naming the dialog's buttons and leaves
// the dialog waiting: the stress model is not left under a vibration guide. Cancel then keeps the
// stress guide.
TEST(GuideScript, OkOnTheConvertDialogNamesItsButtonsAndConvertsNothing) {
  TempDir dir;
  const ProgramRun run = runHostScript(
      dir, kestrum::test::arxLoadLines() +
               "PART plate_with_hole\nCAEP_STRESS_WIZARD\n@click IDC_GUIDE_BEGIN\n@click IDC_GUIDE_DEFINE\n"
               "@click ID_WIZNEXT\n@click ID_WIZFINISH\n"
               "CAEP_VIB_WIZARD\n@click IDOK\n@show\n@click IDCANCEL\nWINDOWS list\nQUIT\nN\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const std::string& out = run.output;
  EXPECT_TRUE(kestrum::test::has(out,
                                 "line 9: the window has no control IDOK (1); its buttons are IDC_CONVERT (1128) "
                                 "\"Convert\", IDC_CONVERT_NEW (1129) \"New\", IDCANCEL (2) \"Cancel\""))
      << out;
  EXPECT_TRUE(kestrum::test::has(out, "@show\ndialog 368 \"Convert Simulation Model\"")) << "the dialog waits on\n"
                                                                                         << out;
  const std::string windows = out.substr(out.find("Command: WINDOWS list"));
  EXPECT_TRUE(kestrum::test::has(windows, "Stress Wizard")) << windows;
  EXPECT_FALSE(kestrum::test::has(windows, "Vibration Wizard")) << windows;
}

// A picture of the guide on two of its pages: each page's DIB sits, pixel for pixel in the
// colours of its table, at one place in the window, the same on both pages (their placeholders
// share a position), inside the page's left half; in the tab strip above it the one tab marked
// done, the first, shows the check mark.
TEST(GuideScript, APictureOfTwoGuidePagesShowsEachPagesDibInItsTableColoursAtThePlaceholder) {
  TempDir dir;
  const std::string units = (dir / "units.png").string();
  const std::string loads = (dir / "loads.png").string();
  const ProgramRun run = runHostScript(dir, kestrum::test::arxLoadLines() +
                                                "PART plate_with_hole\n"
                                                "CAEP_STRESS_WIZARD\n"
                                                "@click IDC_GUIDE_BEGIN\n"
                                                "@select IDC_SHEET_TABS \"2. Units\"\n"
                                                "@png \"Stress Wizard\" " +
                                                units +
                                                "\n"
                                                "@select IDC_SHEET_TABS \"3. Loads\"\n"
                                                "@png \"Stress Wizard\" " +
                                                loads +
                                                "\n"
                                                "@click IDCANCEL\n"
                                                "QUIT\n"
                                                "N\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::pair<int, int>> places;
  for (const std::string& file : {units, loads}) {
    SCOPED_TRACE(file);
    AcGiImage image;
    ASSERT_TRUE(kestrum::test::readPng(file, image)) << run.output;
    const std::vector<std::pair<int, int>> found = kestrum::test::picturePlaces(image, 150, 165, image.height);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LT(found[0].first, image.width / 2);
    const std::vector<std::pair<int, int>> marks = kestrum::test::picturePlaces(image, 16, 16, found[0].second);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_LT(marks[0].first, 16) << "on the first tab";
    places.push_back(found[0]);
  }
  EXPECT_EQ(places[0], places[1]);
}

}  // namespace
