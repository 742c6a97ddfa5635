// The attribute sheets in the host program, driven by "@" lines: a restraint and a total force
// picked on the plate reach the deck (the force's nodal loads add up to what was typed), the
// value shown in English units, undo of the command, and the drawing saved and reopened.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "arx/gidisplay.h"
#include "png_image.h"
#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

std::string loadLines() { return kestrum::test::arxLoadLines({"lbc_module", "meshcon_module", "att_module"}); }

// What a deck says about loads and restraints: the concentrated forces added up per degree of
// freedom and the number of restrained (node, dof) lines.
struct DeckSummary {
  std::map<int, double> force;
  int restrained = 0;
};

DeckSummary summarise(const std::filesystem::path& file) {
  DeckSummary summary;
  std::istringstream deck(kestrum::test::readFile(file));
  std::string line;
  std::string block;
  while (std::getline(deck, line)) {
    if (line.rfind("**", 0) == 0) continue;
    if (!line.empty() && line[0] == '*') {
      block = line.substr(0, line.find(','));
      continue;
    }
    long node = 0;
    int dof = 0;
    double value = 0.0;
    if (block == "*CLOAD" && std::sscanf(line.c_str(), "%ld, %d, %lf", &node, &dof, &value) == 3)
      summary.force[dof] += value;
    if (block == "*BOUNDARY" && std::sscanf(line.c_str(), "%ld, %d", &node, &dof) == 2) ++summary.restrained;
  }
  return summary;
}

// The plate's left face fixed in x, y and z; a total force of -1000 N in z on its right face.
const char kPlateSetUp[] =
    "PART plate_with_hole\n"
    "LBCMODEL Plate 0\n"
    "LBCLOADSET Loads\n"
    "LBCRESTSET Fixed\n"
    "CAEP_REST_TAB\n"
    "@check IDC_REST_FIXED_T1 on\n"
    "@check IDC_REST_FIXED_T2 on\n"
    "@check IDC_REST_FIXED_T3 on\n"
    "@select IDC_SHEET_TABS Symbol\n"
    "@set IDC_SYMBOL_SIZE 10\n"
    "@select IDC_SHEET_TABS Geometry\n"
    "@click IDC_GEOM_FACE\n"
    "plate/plate/left\n"
    "@click IDOK\n"
    "CAEP_LOAD_TAB\n"
    "@select IDC_LOAD_TYPE \"Total Force\"\n"
    "@set IDC_LOAD_VALUE3 -1000\n"
    "@select IDC_SHEET_TABS Geometry\n"
    "@click IDC_GEOM_FACE\n"
    "plate/plate/right\n"
    "@click IDOK\n";

// "CAEP_MESH" on the plate's body (picked by an edge), size 20, generated at once.
#define MESH_THE_PLATE              \
  "CAEP_MESH\n"                     \
  "plate/hole1/side|plate/bottom\n" \
  "@set IDC_MESH_SIZE 20\n"         \
  "@check IDC_MESH_DEFER off\n"     \
  "@click IDOK\n"

const char kMeshAndDeck[] = MESH_THE_PLATE "ATTDECK first.inp\n";

// The text of each LIST, in order.
std::vector<std::string> listings(const std::string& output) {
  std::vector<std::string> found;
  for (std::size_t at = output.find("Objects of "); at != std::string::npos; at = output.find("Objects of ", at + 1)) {
    const std::size_t end = output.find("\nCommand", at);
    found.push_back(output.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return found;
}

TEST(AttScript, LoadsToDeck) {
  TempDir dir;
  // The second deck comes from the drawing saved, closed and opened again.
  const std::string script = loadLines() + kPlateSetUp + kMeshAndDeck + "PNGOUT loads.png 1,-1,1\n" +
                             kestrum::test::reopenLines("loads.dwg") +
                             "LBCMODEL Plate 0\nLBCLOADSET Loads\nLBCRESTSET Fixed\nLIST\n"
                             "ATTDECK reopened.inp\nQUIT\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
  // Green arrows on the right face, cyan restraint symbols on the left one (the size typed on the
  // restraint's Symbol page is the next sheet's default): each a few hundred pixels.
  AcGiImage image;
  ASSERT_TRUE(kestrum::test::readPng(dir / "loads.png", image)) << run.output;
  const kestrum::test::GreenCyanTally tally = kestrum::test::tallyGreenAndCyan(image);
  EXPECT_GT(tally.green, 100);
  EXPECT_GT(tally.cyan, 300);
  const std::vector<std::string> lists = listings(run.output);
  ASSERT_EQ(lists.size(), 1u) << run.output;
  EXPECT_NE(lists[0].find("CaepLbcEnt (2)"), std::string::npos) << lists[0];
  for (const char* deck : {"first.inp", "reopened.inp"}) {
    ASSERT_TRUE(std::filesystem::exists(dir / deck)) << run.output;
    const DeckSummary summary = summarise(dir / deck);
    EXPECT_NEAR(summary.force.count(3) ? summary.force.at(3) : 0.0, -1000.0, 1e-6) << deck;
    EXPECT_NEAR(summary.force.count(1) ? summary.force.at(1) : 0.0, 0.0, 1e-9) << deck;
    EXPECT_NEAR(summary.force.count(2) ? summary.force.at(2) : 0.0, 0.0, 1e-9) << deck;
    EXPECT_GT(summary.restrained, 0) << deck;
  }
}

// A restraint and a load added without a visit to their Symbol pages start from a size drawn to
// the part's scale (16 mm on the 200 mm plate, where 1 mm drew dots): the page shows it, and the
// picture shows the arrows and restraint symbols.
TEST(AttScript, NewSymbolsStartAtTheSizeOfThePart) {
  TempDir dir;
  const std::string script = loadLines() +
                             "PART plate_with_hole\nLBCMODEL Plate 0\nLBCLOADSET Loads\nLBCRESTSET Fixed\n"
                             "CAEP_REST_TAB\n"
                             "@check IDC_REST_FIXED_T1 on\n@check IDC_REST_FIXED_T2 on\n@check IDC_REST_FIXED_T3 on\n"
                             "@select IDC_SHEET_TABS Symbol\n@show\n"
                             "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nplate/plate/left\n@click IDOK\n"
                             "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_LOAD_VALUE1 1000\n"
                             "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nplate/plate/right\n@click IDOK\n"
                             "PNGOUT symbols.png 1,-1,1\nQUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> shown = kestrum::test::shownWindows(run.output);
  ASSERT_EQ(shown.size(), 1u) << run.output;
  EXPECT_TRUE(kestrum::test::has(shown[0], "\"16\"")) << shown[0];
  AcGiImage image;
  ASSERT_TRUE(kestrum::test::readPng(dir / "symbols.png", image)) << run.output;
  const kestrum::test::GreenCyanTally tally = kestrum::test::tallyGreenAndCyan(image);
  EXPECT_GT(tally.green, 300);
  EXPECT_GT(tally.cyan, 1000);
}

// A heat-transfer model of the plate: a convection on the right face and a fixed temperature on
// the left one; a heat flux of 0 is refused and cancelled.
const char kHeat[] =
    "PART plate_with_hole\n"
    "LBCMODEL Plate 3\n"
    "LBCLOADSET Loads\n"
    "LBCRESTSET Fixed\n"
    "CAEP_THERM_TAB\n"
    "@set IDC_HEAT_VALUE 293.15\n"
    "@set IDC_HEAT_CONSTANT_VALUE 25\n"
    "@select IDC_SHEET_TABS Geometry\n"
    "@click IDC_GEOM_FACE\n"
    "plate/plate/right\n"
    "@click IDOK\n"
    "CAEP_THERM_TAB\n"
    "@select IDC_HEAT_TYPE \"Fixed Temperature\"\n"
    "@set IDC_HEAT_VALUE 373.15\n"
    "@select IDC_SHEET_TABS Geometry\n"
    "@click IDC_GEOM_FACE\n"
    "plate/plate/left\n"
    "@click IDOK\n"
    "CAEP_THERM_TAB\n"
    "@select IDC_HEAT_TYPE \"Heat Flux\"\n"
    "@select IDC_SHEET_TABS Geometry\n"
    "@click IDC_GEOM_FACE\n"
    "plate/plate/top\n"
    "@click IDOK\n"
    "@click IDOK\n"
    "@click IDCANCEL\n" MESH_THE_PLATE
    "ATTDECK heat.inp\n"
    "QUIT\nN\n";

// The lines of one block of a deck (the block's keyword line starts with `keyword`).
std::vector<std::string> blockLines(const std::string& deck, const std::string& keyword) {
  std::vector<std::string> lines;
  std::istringstream in(deck);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '*') {
      inside = line.rfind(keyword, 0) == 0;
      continue;
    }
    if (inside) lines.push_back(line);
  }
  return lines;
}

TEST(AttScript, HeatConditionsReachTheDeck) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, loadLines() + kHeat);
  // The zero heat flux refused is left standing by Cancel: its OK is the one failed line.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("the window was left with what it refused here: Please enter a non-zero value."),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("cadhost: 1 line(s) failed:\n  line "), std::string::npos) << run.output;
  ASSERT_TRUE(std::filesystem::exists(dir / "heat.inp")) << run.output;
  const std::string deck = kestrum::test::readFile(dir / "heat.inp");
  const std::vector<std::string> films = blockLines(deck, "*FILM");
  ASSERT_FALSE(films.empty()) << deck;
  for (const std::string& film : films) EXPECT_NE(film.find(",293.15,25"), std::string::npos) << film;
  int fixed = 0;
  for (const std::string& line : blockLines(deck, "*BOUNDARY")) {
    long node = 0;
    int first = 0, last = 0;
    double value = 0.0;
    if (std::sscanf(line.c_str(), "%ld, %d, %d, %lf", &node, &first, &last, &value) == 4 && first == 11) {
      EXPECT_NEAR(value, 373.15, 1e-9) << line;
      ++fixed;
    }
  }
  EXPECT_GT(fixed, 0) << deck;
  EXPECT_TRUE(blockLines(deck, "*DFLUX").empty()) << deck;
}

// On the assembly the command proposes "Mating Relation 1"; the two picked faces are tied in the
// deck. A second command cancelled makes nothing.
const char kMating[] =
    "PART plate_and_bracket.asm\n"
    "LBCMODEL Assembly 0\n"
    "LBCLOADSET Loads\n"
    "LBCRESTSET Fixed\n"
    "CAEP_MATE_REL\n"
    "@show\n"
    "@click IDOK\n"
    "base/plate/top\n"
    "arm/base/bottom\n"
    "CAEP_MATE_REL\n"
    "@click IDCANCEL\n"
    "LBCCREATE 7 Fixed 0,0,0 000000 global 10 -1\n"
    "base/plate/left\n"
    "LBCCREATE 4 Pressure 0,0,2 000000 face 10 -1\n"
    "arm/upright/top\n"
    "CAEP_MESH\n"
    "base/hole1/side|plate/bottom\n"
    "@set IDC_MESH_SIZE 20\n"
    "@check IDC_MESH_DEFER off\n"
    "@click IDOK\n"
    "CAEP_MESH\n"
    "arm/base/bottom|base/left\n"
    "@set IDC_MESH_SIZE 20\n"
    "@check IDC_MESH_DEFER off\n"
    "@click IDOK\n"
    "ATTDECK tied.inp\n"
    "QUIT\nN\n";

TEST(AttScript, MatingRelationTiesThePickedFacesInTheDeck) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, loadLines() + kMating);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("edit 1001 IDC_MATE_NAME \"Mating Relation 1\""), std::string::npos) << run.output;
  ASSERT_TRUE(std::filesystem::exists(dir / "tied.inp")) << run.output;
  const std::string deck = kestrum::test::readFile(dir / "tied.inp");
  EXPECT_EQ(kestrum::test::countOf(deck, "*TIE,"), 1) << deck;
  EXPECT_FALSE(blockLines(deck, "*SURFACE, NAME=TS1").empty()) << deck;
  EXPECT_FALSE(blockLines(deck, "*SURFACE, NAME=TM1").empty()) << deck;
}

// U right after the command takes the load back out of the drawing; REDO brings it back.
const char kPlateModel[] = "PART plate_with_hole\nLBCMODEL Plate 0\nLBCLOADSET Loads\nLBCRESTSET Fixed\n";

// The lines of a condition sheet, then its geometry page picking the plate's right face and OK.
std::string onRightFace(const std::string& sheet) {
  return sheet + "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nplate/plate/right\n@click IDOK\n";
}

// A value or name beyond what the drawing can take is refused with its reason and makes nothing;
// the same sheets with sound values make their conditions.
TEST(AttScript, ValuesAndNamesBeyondTheirBoundsAreRefused) {
  const std::string longName(300, 'R');
  // A value or a name is refused on its page, when the page is left: the box is answered and the sheet
  // cancelled, which leaves the refusal standing: the line that met it fails the script.
  const std::string refusedOnLeaving = "@select IDC_SHEET_TABS Geometry\n@click IDOK\n@click IDCANCEL\n";
  const struct {
    const char* name;
    std::string sheet;  // ends before the geometry page
    const char* said;   // empty: made
    bool refusedOnItsPage = false;
  } cases[] = {
      {"force 1e308 N", "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_LOAD_VALUE3 1e308\n",
       "The value 1e+308 N cannot be used: a value must be of size at most 1e+12 in SI units.", true},
      {"force -1e6 N", "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_LOAD_VALUE3 -1e6\n", ""},
      {"restraint named with 300 characters",
       "CAEP_REST_TAB\n@check IDC_REST_FIXED_T1 on\n@set IDC_ATT_NAME " + longName + "\n", "The name is too long.",
       true},
      {"restraint named with blanks", "CAEP_REST_TAB\n@check IDC_REST_FIXED_T1 on\n@set IDC_ATT_NAME \"   \"\n",
       "Name is required.", true},
      {"load named with nothing",
       "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_LOAD_VALUE3 -1e3\n@set IDC_ATT_NAME \"\"\n",
       "Name is required.", true},
      {"restraint named with 255 characters",
       "CAEP_REST_TAB\n@check IDC_REST_FIXED_T1 on\n@set IDC_ATT_NAME " + longName.substr(0, 255) + "\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string sheet = c.refusedOnItsPage ? c.sheet + refusedOnLeaving : onRightFace(c.sheet);
    const std::string script = loadLines() + kPlateModel + sheet + "LIST\nQUIT\nN\n";
    const ProgramRun run = kestrum::test::runHostScript(dir, script);
    EXPECT_EQ(run.exitCode, c.refusedOnItsPage ? 1 : 0) << run.output;
    if (c.refusedOnItsPage) {
      EXPECT_TRUE(has(run.output, std::string("the window was left with what it refused here: ") + c.said))
          << run.output;
    }
    const std::vector<std::string> lists = listings(run.output);
    ASSERT_EQ(lists.size(), 1u) << run.output;
    if (*c.said) {
      EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
      EXPECT_EQ(lists[0].find("CaepLbcEnt"), std::string::npos) << lists[0];
    } else {
      EXPECT_NE(lists[0].find("CaepLbcEnt (1)"), std::string::npos) << lists[0];
    }
  }
}

// "&Change View" parks the sheet behind the select prompt; the prompt's OK brings it back with the
// name typed before, which the condition then takes (it used to become the type's name).
TEST(AttScript, ChangeViewKeepsTheTypedName) {
  const struct {
    const char* name;
    const char* command;  // up to the page's name
    const char* page;
  } cases[] = {
      {"load", "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_LOAD_VALUE3 -1000\n", "Load"},
      {"restraint", "CAEP_REST_TAB\n@check IDC_REST_FIXED_T1 on\n", "Restraint"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string script = loadLines() + kPlateModel + c.command +
                               "@set IDC_ATT_NAME PullB\n"
                               "@select IDC_SHEET_TABS Geometry\n"
                               "@click IDC_GEOM_CHANGE_VIEW\n"
                               "@click IDOK\n"
                               "@click IDC_GEOM_FACE\n"
                               "plate/plate/right\n"
                               "@select IDC_SHEET_TABS " +
                               c.page +
                               "\n"
                               "@show\n"
                               "@click IDOK\n"
                               "LIST\nQUIT\nN\n";
    const ProgramRun run = kestrum::test::runHostScript(dir, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> shown = kestrum::test::shownWindows(run.output);
    ASSERT_EQ(shown.size(), 1u) << run.output;
    EXPECT_TRUE(has(shown[0], "IDC_ATT_NAME \"PullB\"")) << shown[0];
    const std::vector<std::string> lists = listings(run.output);
    ASSERT_EQ(lists.size(), 1u) << run.output;
    EXPECT_TRUE(has(lists[0], "CaepLbcEnt (1)")) << lists[0];
  }
}

TEST(AttScript, UndoRemovesTheLoadJustAdded) {
  TempDir dir;
  const std::string script =
      loadLines() + kPlateModel +
      onRightFace("CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_LOAD_VALUE3 -1000\n") +
      "LIST\nU\nLIST\nREDO\nLIST\nQUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> lists = listings(run.output);
  ASSERT_EQ(lists.size(), 3u) << run.output;
  EXPECT_NE(lists[0].find("CaepLbcEnt (1)"), std::string::npos) << lists[0];
  EXPECT_EQ(lists[1].find("CaepLbcEnt"), std::string::npos) << lists[1];
  EXPECT_NE(lists[2].find("CaepLbcEnt (1)"), std::string::npos) << lists[2];
}

// A new model of the plate in millimetres, of the kind given (its type radio). The dialog asks for
// the drawing's length unit only until it is chosen: for the first model of the drawing.
std::string MillimetreModel(const char* name, const char* type, bool firstModel) {
  return std::string("PART plate_with_hole\nCAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME ") + name +
         "\n@check " + type + " on\n" + (firstModel ? "@select IDC_MODEL_UNIT millimeter\n" : "") + "@click IDOK\n";
}

// The dialogs printed by each "@show", in order.
std::vector<std::string> shownDialogs(const std::string& output) {
  std::vector<std::string> shown;
  for (std::size_t at = output.find("@show\n"); at != std::string::npos; at = output.find("@show\n", at + 1)) {
    const std::size_t end = output.find("\n@", at + 1);
    shown.push_back(output.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return shown;
}

// Every value on the load and heat pages of a millimetre model names its unit in millimetres: a
// film coefficient typed without one was taken per square millimetre, a million times too much.
TEST(AttScript, EveryValueOnTheConditionPagesShowsItsUnit) {
  TempDir dir;
  const std::string script = loadLines() + MillimetreModel("Heat", "IDC_TYPE_HEAT", true) +
                             "CAEP_THERM_TAB\n@show\n"
                             "@select IDC_HEAT_TYPE \"Heat Flux\"\n@show\n"
                             "@select IDC_HEAT_TYPE \"Volumetric Heat Flow\"\n@show\n"
                             "@click IDCANCEL\n" +
                             MillimetreModel("Stress", "IDC_TYPE_STRESS", false) +
                             "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE Pressure\n@show\n"
                             "@select IDC_LOAD_TYPE \"Total Force\"\n@show\n"
                             "@click IDCANCEL\nQUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> shown = shownDialogs(run.output);
  ASSERT_EQ(shown.size(), 5u) << run.output;
  const struct {
    std::size_t dialog;
    const char* line;
  } cases[] = {
      {0, "static 1315 IDC_HEAT_UNIT \"K\""},                      // ambient temperature
      {0, "static 1407 IDC_HEAT_CONSTANT_UNIT \"J/sec/mm^2/K\""},  // film coefficient
      {1, "static 1315 IDC_HEAT_UNIT \"J/sec/mm^2\""},             // heat flux
      {2, "static 1407 IDC_HEAT_CONSTANT_UNIT \"J/sec/mm^3\""},    // volumetric heat generation
      {3, "static 1035 IDC_LOAD_VALUE_UNIT \"N/mm^2\""},           // pressure
      {4, "static 1035 IDC_LOAD_VALUE_UNIT \"N\""},                // total force
  };
  for (const auto& row : cases)
    EXPECT_NE(shown[row.dialog].find(row.line), std::string::npos) << row.line << "\n" << shown[row.dialog];
}

// A heat-transfer model takes no structural load or restraint: the load and restraint commands
// open the heat sheet there, and the structural sheets on a stress model.
TEST(AttScript, OnAHeatModelTheLoadAndRestraintCommandsOpenTheHeatSheet) {
  TempDir dir;
  const std::string both = "CAEP_LOAD_TAB\n@show\n@click IDCANCEL\nCAEP_REST_TAB\n@show\n@click IDCANCEL\n";
  const ProgramRun run =
      kestrum::test::runHostScript(dir, loadLines() + MillimetreModel("Heat", "IDC_TYPE_HEAT", true) + both +
                                            MillimetreModel("Stress", "IDC_TYPE_STRESS", false) + both + "QUIT\nN\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> shown = shownDialogs(run.output);
  ASSERT_EQ(shown.size(), 4u) << run.output;
  const char* const captions[] = {"dialog \"Add Heat Transfer Environment\"",
                                  "dialog \"Add Heat Transfer Environment\"", "dialog \"Add Structural Load\"",
                                  "dialog \"Add Structural Restraint\""};
  for (std::size_t i = 0; i < shown.size(); ++i)
    EXPECT_NE(shown[i].find(captions[i]), std::string::npos) << captions[i] << "\n" << shown[i];
}
}  // namespace
