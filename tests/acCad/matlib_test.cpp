// The material library files: reading, writing, two objects on one file, bad input, the shipped
// libraries and the interface that hands libraries out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CadInterface/AcCadAppControl.h"
#include "CadInterface/AcCadInterface.h"
#include "amg/CaeConfig.h"
#include "amg/CaeEngine.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeStringList.h"
#include "arx/hostcmds.h"
#include "cadInterface/CadResources.h"
#include "db/dbMatLib.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "mfc/win32_files.h"

namespace fs = std::filesystem;

namespace {

// Collects every text passed to the message routine for the whole run; it is a function-local
// static so it exists before any test installs Record, and SetUp clears it so each test sees only
// its own messages.
std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}
// Installed as the message routine in SetUp; the int argument is ignored and only the text is
// kept, turned into a std::string with Str() so it outlives the CaeString.
void Record(int, const CaeString& text) { Messages().push_back(text.Str()); }

// Reads the whole file in binary mode so CR bytes, NUL bytes and a missing final line end come
// back exactly as on disk; a file that cannot be opened yields an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binary mode so "\r\n" and NUL bytes in the test texts reach the file unchanged; the file is
// truncated first and closed when out leaves scope.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// One row in file terms, as the system's own library writes it: E nu rho alpha ult yield k c.
constexpr char kSteelRow[] = " 2e11 0.3 7850 1.2e-5 4e8 2.5e8 45 460";

class MatLibTest : public ::testing::Test {
 protected:
  // Each test starts from a reset engine, an empty message list and a fresh folder; the routine is
  // installed before any library is opened so reports made while reading are captured.
  void SetUp() override {
    CaeEngine::ResetState();
    Messages().clear();
    CaeMsgCall::SetMsgRoutine(&Record);
    // The folder name joins the process id and the test name, so tests in one run and runs side by
    // side never share files; remove_all first clears anything an earlier run left behind.
    dir = fs::temp_directory_path() / ("matlib-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // The routine is removed before the folder goes, so nothing later is recorded into a list the
  // next test clears, and the engine is reset on the way out as well as on the way in.
  void TearDown() override {
    CaeMsgCall::SetMsgRoutine(nullptr);
    fs::remove_all(dir);
    CaeEngine::ResetState();
  }
  // Writes text into the test's folder and returns the path; calls with the same name overwrite
  // one file, which lets each loop case start from its own text.
  fs::path File(const std::string& text, const char* name = "lib.mat") {
    fs::path path = dir / name;
    WriteFile(path, text);
    return path;
  }
  // True when any recorded message contains part; order and count are not checked, so callers that
  // need exactly one message check Messages().size() too.
  static bool Said(const std::string& part) {
    for (const std::string& m : Messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  // Copies the material's temperatures, in GetTemps order, into a vector so gtest can compare and
  // print them.
  static std::vector<double> Temps(const CaeMaterial& material) {
    CaeArray<double> temps;
    material.GetTemps(temps);
    std::vector<double> out;
    for (int i = 0; i < temps.Count(); ++i) out.push_back(temps[i]);
    return out;
  }
  // Names in ListNames order; the tests expect that to be the order of first appearance in the
  // file, with newly stored materials last.
  static std::vector<std::string> Names(MaterialLibrary& library) {
    CaeStringList list;
    library.ListNames(list);
    std::vector<std::string> names;
    for (CaeString* name : list) names.push_back(name->Str());
    return names;
  }
  // Fills all kPropCount values of the row at temperature; the array starts zeroed, so a failed
  // lookup, which also fails the EXPECT below, returns 0 rather than indeterminate memory.
  static double Prop(const CaeMaterial& material, double temperature, int prop) {
    double values[CaeMaterial::kPropCount] = {};
    EXPECT_EQ(material.GetProp(temperature, values), 1) << material.Name().Str() << " at " << temperature;
    return values[prop];
  }

  // Per-test folder made by SetUp and deleted with all its contents by TearDown.
  fs::path dir;
};

// --- reading the system's own format -------------------------------------------------------------

struct ReadCase {
  // Label shown by SCOPED_TRACE when a case fails.
  const char* name;
  std::string text;
  // Listed in the order Names must return them; each material's values are checked at its first
  // temperature.
  std::vector<std::pair<std::string, std::vector<double>>> materials;  // name and its temperatures
};

// Every case uses kSteelRow's values, so only names, temperatures, line ends and the absence of
// messages differ between cases.
TEST_F(MatLibTest, ReadsMaterialsWhateverTheLineEndsAndBlankLines) {
  const std::string row = kSteelRow;
  const std::string longName(300, 'x');
  // A row without a ninth value is taken at 298.15 K; two blocks with one name at different
  // temperatures make one material with two rows; and one row's values may be split over lines, as
  // in "values over two lines", where 4 + 5 values make a row at 350 K.
  const std::vector<ReadCase> cases = {
      {"no ninth value", "Material: Steel\n" + row + "\n", {{"Steel", {298.15}}}},
      {"two temperatures", "Material: Al\n" + row + " 300\nMaterial: Al\n" + row + " 400\n", {{"Al", {300, 400}}}},
      {"blank line before a header", "# c\n\nMaterial: A\n" + row + "\n", {{"A", {298.15}}}},
      {"CRLF",
       "# c\r\nMaterial: A\r\n" + row + "\r\n\r\nMaterial: B\r\n" + row + " 300\r\n",
       {{"A", {298.15}}, {"B", {300}}}},
      {"row ending in blanks",
       "Material: A\n" + row + "   \nMaterial: B\n" + row + " 310\n",
       {{"A", {298.15}}, {"B", {310}}}},
      {"row ending in CR without ninth value",
       "Material: A\n" + row + "\r\nMaterial: B\n" + row + "\n",
       {{"A", {298.15}}, {"B", {298.15}}}},
      {"byte 255 in a comment",
       "# caf\xff\nMaterial: A\n" + row + "\nMaterial: B\n" + row + "\n",
       {{"A", {298.15}}, {"B", {298.15}}}},
      {"long name", "Material: " + longName + "\n" + row + " 300\n", {{longName, {300}}}},
      {"values over two lines", "Material: A\n 2e11 0.3 7850 1.2e-5\n 4e8 2.5e8 45 460 350\n", {{"A", {350}}}},
      {"no final line end", "Material: A\n" + row + " 320", {{"A", {320}}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, since the last check demands that no case reports anything.
    Messages().clear();
    // A local of the loop body, so it is destroyed before the next case's File call rewrites
    // lib.mat.
    MaterialLibrary library(File(c.text).c_str());
    std::vector<std::string> expectedNames;
    for (const auto& [name, temps] : c.materials) {
      expectedNames.push_back(name);
      CaeMaterial* material = library.Find(name.c_str());
      ASSERT_NE(material, nullptr) << name;
      EXPECT_EQ(Temps(*material), temps);
      // E is the row's first value and the specific heat its eighth, so checking both shows that
      // neither line ends nor a split row shifted a column.
      EXPECT_DOUBLE_EQ(Prop(*material, temps[0], CaeMaterial::kModulus), 2e11);
      EXPECT_DOUBLE_EQ(Prop(*material, temps[0], CaeMaterial::kSpecificHeat), 460);
    }
    // Exact list, so a case that splits one material in two or reads a comment as a name fails
    // here.
    EXPECT_EQ(Names(library), expectedNames);
    // front() is evaluated only when the expectation fails, that is, only when the list is not
    // empty.
    EXPECT_TRUE(Messages().empty()) << Messages().front();
  }
}

TEST_F(MatLibTest, ColumnsGoToTheirProperties) {
  // The ninth value 293.15 is given so Prop can look the row up at that temperature.
  MaterialLibrary library(File("Material: Steel\n 2e11 0.3 7850 1.2e-5 4e8 2.5e8 45 460 293.15\n").c_str());
  CaeMaterial* steel = library.Find("Steel");
  ASSERT_NE(steel, nullptr);
  // In property order, not file order: the file's third value, 7850, comes first; the third value
  // is not in the file but derived from E and nu, 2e11/(2 × (1 + 0.3)) = 2e11/2.6; and the row's
  // sixth column, 2.5e8, comes before its fifth, 4e8.
  const double expected[] = {7850, 2e11, 2e11 / 2.6, 0.3, 2.5e8, 4e8, 45, 1.2e-5, 460};
  // PropName labels the failing index.
  for (int p = 0; p < CaeMaterial::kPropCount; ++p)
    EXPECT_DOUBLE_EQ(Prop(*steel, 293.15, p), expected[p]) << CaeMaterial::PropName(p);
}

// --- bad lines are reported with file and line and kept ---------------------------------------------

struct BadCase {
  const char* name;
  std::string block;  // starts at line 2 of the file
  int line;           // the line the report names
  // Text the single message must contain besides the file and line.
  const char* reason;
};

TEST_F(MatLibTest, ReportsAndKeepsBadMaterialLines) {
  const std::vector<BadCase> cases = {
      {"non-numeric value", "Material: A\n 2e11 0.3 heavy 1.2e-5 4e8 2.5e8 45 460\n", 3, "\"heavy\" is not a number"},
      {"seven values", "Material: A\n 2e11 0.3 7850 1.2e-5 4e8 2.5e8 45\n", 3, "fewer than eight values"},
      {"zero modulus", "Material: A\n 0 0.3 7850 1.2e-5 4e8 2.5e8 45 460\n", 3, "Young's modulus 0"},
      {"negative density", "Material: A\n 2e11 0.3 -7850 1.2e-5 4e8 2.5e8 45 460\n", 3, "density -7850"},
      {"Poisson 0.5", "Material: A\n 2e11 0.5 7850 1.2e-5 4e8 2.5e8 45 460\n", 3, "Poisson's ratio 0.5"},
      {"Poisson -1", "Material: A\n 2e11 -1 7850 1.2e-5 4e8 2.5e8 45 460\n", 3, "Poisson's ratio -1"},
      {"zero kelvin", "Material: A\n 2e11 0.3 7850 1.2e-5 4e8 2.5e8 45 460 0\n", 3, "temperature 0 K"},
      {"temperature not a number", "Material: A\n 2e11 0.3 7850 1.2e-5 4e8 2.5e8 45 460 warm\n", 3,
       "temperature \"warm\""},
      {"ten values", "Material: A\n 2e11 0.3 7850 1.2e-5 4e8 2.5e8 45 460 300 400\n", 3,
       "10 values where a row has eight, or nine with its temperature"},
      {"ten values over two lines", "Material: A\n 2e11 0.3 7850 1.2e-5\n 4e8 2.5e8 45 460 300 400\n", 4, "10 values"},
      {"a word after the temperature", "Material: A\n 2e11 0.3 7850 1.2e-5 4e8 2.5e8 45 460 300 K\n", 3,
       "text \"K\" after the values"},
      {"temperature with a tail", "Material: A\n 2e11 0.3 7850 1.2e-5 4e8 2.5e8 45 460 300K\n", 3,
       "temperature \"300K\" is not a number"},
      {"header without a name", "Material:\n 2e11 0.3 7850 1.2e-5 4e8 2.5e8 45 460\n", 2, "without a name"},
      {"nothing after the header", "Material: A\n", 2, "fewer than eight values"},
      {"values without a header", " 2e11 0.3 7850 1.2e-5 4e8 2.5e8 45 460\n", 2, "values without a material header"},
      {"infinite value", "Material: A\n inf 0.3 7850 1.2e-5 4e8 2.5e8 45 460\n", 3, "\"inf\" is not a number"},
      {"modulus beyond any material", "Material: A\n 1e308 0.3 7850 1.2e-5 4e8 2.5e8 45 460\n", 3,
       "Young's modulus 1e+308 N/m^2 must be at most 1e+13 N/m^2 in size"},
      {"density beyond any material", "Material: A\n 2e11 0.3 1e300 1.2e-5 4e8 2.5e8 45 460\n", 3,
       "density 1e+300 kg/m^3 must be at most 100000 kg/m^3 in size"},
      {"yield stress beyond any material", "Material: A\n 2e11 0.3 7850 1.2e-5 4e8 1e200 45 460\n", 3,
       "yield stress 1e+200"},
      {"expansion beyond any material", "Material: A\n 2e11 0.3 7850 -5 4e8 2.5e8 45 460\n", 3,
       "expansion coefficient -5"},
      {"conductivity beyond any material", "Material: A\n 2e11 0.3 7850 1.2e-5 4e8 2.5e8 1e306 460\n", 3,
       "conductivity 1e+306"},
      {"temperature beyond any material", "Material: A\n 2e11 0.3 7850 1.2e-5 4e8 2.5e8 45 460 1e300\n", 3,
       "temperature 1e+300 must lie above 0 K and at most 10000 K"},
      {"control character in the name", std::string("Material: A\x01") + '\0' + "x\n" + kSteelRow + "\n", 2,
       "control character"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Messages().clear();
    // B follows every bad block, so each case also shows that reading carries on after a fault and
    // that the fault does not swallow the next header.
    const std::string text = "# first\n" + c.block + "Material: B\n" + kSteelRow + "\n";
    const fs::path path = File(text);
    {
      // Scoped so the library is destroyed, and its removal saved, before the file is read back
      // below.
      MaterialLibrary library(path.c_str());
      EXPECT_EQ(library.Find("A"), nullptr);
      EXPECT_NE(library.Find("B"), nullptr);
      // Exactly one message: the bad block is told once and B's good block adds nothing.
      ASSERT_EQ(Messages().size(), 1u);
      // The report must begin with the path, a colon, the line number, a colon and a space.
      EXPECT_NE(Messages()[0].find(path.string() + ":" + std::to_string(c.line) + ": "), std::string::npos)
          << Messages()[0];
      EXPECT_NE(Messages()[0].find(c.reason), std::string::npos) << Messages()[0];
      // Removing B makes the library changed, so its destruction writes the file; B's lines go and
      // only the rest remains.
      ASSERT_EQ(library.Remove("B"), 1);
    }
    // The save after the removal keeps the bad block as it was.
    const std::string saved = ReadFile(path);
    EXPECT_EQ(saved.find("Material: B"), std::string::npos);
    // The bad block comes back byte for byte, including the control character and NUL byte of the
    // last case.
    EXPECT_EQ(saved, "# first\n" + c.block);
  }
}

// One row beyond its bound among good ones: refused by name with its line, told once however often
// the file is opened (every dialog that lists materials and the Explorer, for each mesh it lists,
// open it), told again once the file holds another fault, and the other materials are offered each
// time. Before, each opening raised the box again, which stood in the way of every use of the
// library's other materials.
TEST_F(MatLibTest, ARowRefusedIsToldOnceAndTheOtherMaterialsStayOffered) {
  // Modeller rows follow a "*name_at_temperature" header and give density in g/cm^3 and E in GPa,
  // so 200 here is 2e11 N/m^2.
  const std::string good = "*Steel_at_293.15\n 7.85 200 0.29 250 400 45 1.2 460\n";
  const std::string alloy = "*Alloy_at_293.15\n 2.7 70 0.33 270 310 160 2.3 900\n";
  const fs::path path = File(good + "*Typo_at_293.15\n 7.85 1e6 0.29 250 400 45 1.2 460\n" + alloy);
  // Three separate libraries open the unchanged file; Steel and Alloy must be listed each time
  // while the Typo fault is told only at the first opening.
  for (int opened = 1; opened <= 3; ++opened) {
    AcMatLibrary library(path.c_str());
    EXPECT_EQ(Names(library), (std::vector<std::string>{"Steel", "Alloy"})) << "opened " << opened << " times";
  }
  // back() is read only on failure; a size of 1 after three openings shows the repeats were not
  // told.
  ASSERT_EQ(Messages().size(), 1u) << Messages().back();
  EXPECT_TRUE(Said(path.string() + ":4: Young's modulus 1e+06 GPa must be at most 10000 GPa in size")) << Messages()[0];
  WriteFile(path, good + "*Typo_at_293.15\n 7.85 1e7 0.29 250 400 45 1.2 460\n");
  {
    AcMatLibrary library(path.c_str());
    EXPECT_EQ(Names(library), std::vector<std::string>{"Steel"});
  }
  // Two in all: one for the first file, one for the changed fault.
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_TRUE(Said(":4: Young's modulus 1e+07 GPa")) << Messages().back();
}

// --- writing -------------------------------------------------------------------------------------------

// Kept text keeps its neighbours: each row goes back where it was read, a row added later after the
// material's last row, a new material after everything.
TEST_F(MatLibTest, SaveWritesEachRowWhereItWasRead) {
  // Al has two blocks, at 300 and 400 K, with Cu and a comment between them, so rows of one
  // material must go back to two places.
  const fs::path path = File("# kept first\nMaterial: Al\n" + std::string(kSteelRow) + " 300\nMaterial: Cu\n" +
                             kSteelRow + "\n# between\nMaterial: Al\n" + kSteelRow + " 400\n# end\n");
  {
    MaterialLibrary library(path.c_str());
    // Copy, change, Replace: the test never alters the library's own object; the AddProp at
    // 298.15, Cu's only temperature, takes the place of that row, as the single Cu row in the
    // saved text shows.
    CaeMaterial copper = *library.Find("Cu");
    copper.AddProp(298.15, 8900, 1.15e11, 0.31, 6.9e7, 2.2e8, 388, 1.7e-5, 385);
    ASSERT_EQ(library.Replace("Cu", copper), 1);
    CaeMaterial aluminium = *library.Find("Al");
    // Deleting the 300 row takes Al's first block, header included, out of the file, so Cu follows
    // the first comment; the new 500 row goes after the 400 row, Al's last, and before "# end".
    ASSERT_EQ(aluminium.DeleteProp(300), 1);
    aluminium.AddProp(500, 7850, 2e11, 0.3, 2.5e8, 4e8, 45, 1.2e-5, 460);
    ASSERT_EQ(library.Replace("Al", aluminium), 1);
    // Brass is a new name, so its block goes after everything, after "# end".
    auto* brass = new CaeMaterial("Brass");
    brass->AddProp(298.15, 7850, 2e11, 0.3, 2.5e8, 4e8, 45, 1.2e-5, 460);
    // Store is given a pointer made with new, which the test does not delete afterwards.
    ASSERT_EQ(library.Store(brass), 1);
  }
  // How kSteelRow is written back: each value in %e form with six decimals except Poisson's ratio
  // as 0.300000, then a blank before the temperature.
  const std::string steel =
      " 2.000000e+11 0.300000 7.850000e+03 1.200000e-05 4.000000e+08 2.500000e+08 4.500000e+01 4.600000e+02 ";
  // Al's 400 row was not changed but is written in this form too, because its material was
  // replaced.
  EXPECT_EQ(ReadFile(path),
            "# kept first\n"
            "Material: Cu\n 1.150000e+11 0.310000 8.900000e+03 1.700000e-05 2.200000e+08 6.900000e+07 3.880000e+02 "
            "3.850000e+02 298.150000\n"
            "# between\n"
            "Material: Al\n" +
                steel + "400.000000\nMaterial: Al\n" + steel + "500.000000\n# end\nMaterial: Brass\n" + steel +
                "298.150000\n");
  // Reading the saved file back gives the new file order, Al's two temperatures and no message.
  MaterialLibrary again(path.c_str());
  EXPECT_EQ(Names(again), (std::vector<std::string>{"Cu", "Al", "Brass"}));
  EXPECT_EQ(Temps(*again.Find("Al")), (std::vector<double>{400, 500}));
  // 388 is the seventh value of the new Cu row, so the column order survives a write and a read.
  EXPECT_DOUBLE_EQ(Prop(*again.Find("Cu"), 298.15, CaeMaterial::kConductivity), 388);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// Damaged lines that were apart must not meet when the file is written back: together they could
// read as a material that was never there.
TEST_F(MatLibTest, DamagedLinesStayWhereTheyWereSoTheyNeverJoinIntoAMaterial) {
  // A save must not turn kept damaged lines into a material: the names read after the first save
  // must equal those read before it, and a second save must write the same bytes. In "around a
  // material", "1 2 3" and "4 5 6 7 8" sit on each side of Cu and together would make 3 + 5 = 8
  // values under A.
  const struct {
    const char* name;
    const char* format;
    std::string text;
    std::vector<std::string> materials;
  } cases[] = {
      {"damaged rows", "modeller", " 3\n20 9\nAl\n7 2 0\n0 0 2 0\n0\n0 2 0 0 0\n0", {"l"}},
      {"around a material",
       "native",
       "Material: A\n1 2 3\nMaterial: Cu\n" + std::string(kSteelRow) + "\n4 5 6 7 8\n",
       {"Cu"}},
      {"between two temperatures of a material",
       "native",
       "Material: Al\n" + std::string(kSteelRow) + " 300\nMaterial: B\n1 0.3 3\nMaterial: Al\n" + kSteelRow +
           " 400\n4 5 6 7 8\n",
       {"Al"}},
      {"a row with extra numbers",
       "native",
       "Material: A\n" + std::string(kSteelRow) + " 300 400\nMaterial: B\n" + kSteelRow + " 350\n",
       {"B"}},
      {"a modeller row with extra numbers",
       "modeller",
       "*A_at_300\n 7.85 200 0.29 250 400 45 1.2 460 300\n*B_at_350\n 7.85 200 0.29 250 400 45 1.2 460\n",
       {"B"}},
      {"a material read twice at one temperature",
       "native",
       ": Al_6061-T6\n 6. .330000 2.73 2e-5 28 00 2.0e2 .00\nM.e+02 400\ne Al_6061-T6\n.200e+0 0.000 2.7 2e-5 2. 0 92 "
       "1\n10 0.30000 2.7e0 2.5 0e+08 18 0 2.",
       {"Al_6061-T6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = File(c.text);
    // Opens a fresh library of the case's format, lists it, saves it explicitly and reads the file
    // back before the library is destroyed.
    auto saveOnce = [&] {
      std::unique_ptr<MaterialLibrary> library(std::string(c.format) == "native" ? new MaterialLibrary(path.c_str())
                                                                                 : new AcMatLibrary(path.c_str()));
      const std::vector<std::string> names = Names(*library);
      EXPECT_TRUE(library->Save());
      return std::make_pair(names, ReadFile(path));
    };
    // The second call reads what the first one wrote, so any joining of kept lines would show up
    // as a new name or new bytes.
    const auto first = saveOnce();
    const auto second = saveOnce();
    EXPECT_EQ(first.first, c.materials);
    EXPECT_EQ(second.first, first.first) << "no material appears from kept lines";
    EXPECT_EQ(second.second, first.second) << "a saved library saves back to the same bytes";
  }
}

// The first row read for a temperature is the material's; a second block for it is damaged, not
// a replacement, and stays in the file where it was.
TEST_F(MatLibTest, ASecondRowAtOneTemperatureIsReportedAndKept) {
  // The native second row's temperature, 300.0000000001, differs from 300 only in the tenth
  // decimal and is expected to count as the same temperature, with E 7e10 instead of 2e11.
  const struct {
    const char* format;
    std::string first, second;  // the second block starts at `line`
    int line;
  } cases[] = {
      {"native", "Material: Al\n 2e11 0.3 2700 1.2e-5 4e8 2.5e8 45 460 300\n# c\n",
       "Material: Al\n 7e10 0.3 2700 1.2e-5 4e8 2.5e8 45 460 300.0000000001\n", 4},
      {"modeller", "*Al_at_300\n 2.7 200 0.3 250 400 45 1.2 460\n", "*Al_at_300\n 2.7 70 0.3 250 400 45 1.2 460\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Messages().clear();
    const fs::path path = File(c.first + c.second);
    {
      std::unique_ptr<MaterialLibrary> library(std::string(c.format) == "native" ? new MaterialLibrary(path.c_str())
                                                                                 : new AcMatLibrary(path.c_str()));
      ASSERT_NE(library->Find("Al"), nullptr);
      EXPECT_EQ(Temps(*library->Find("Al")), std::vector<double>{300});
      // 2e11 is the first block's modulus; the second block's 7e10, or 70 GPa in the modeller
      // case, must not take its place.
      EXPECT_DOUBLE_EQ(Prop(*library->Find("Al"), 300, CaeMaterial::kModulus), 2e11);
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_NE(Messages()[0].find(path.string() + ":" + std::to_string(c.line) + ": material \"Al\" has a row at 300"),
                std::string::npos)
          << Messages()[0];
      // Replacing Al with itself marks the library changed, so destruction saves; the refused
      // block must survive that save.
      ASSERT_EQ(library->Replace("Al", *library->Find("Al")), 1);
    }
    const std::string saved = ReadFile(path);
    // Compares the file's tail with the second block; std::min keeps substr from starting before
    // the file's start when the file is shorter than the block.
    EXPECT_EQ(saved.substr(saved.size() - std::min(saved.size(), c.second.size())), c.second) << saved;
  }
}

// A temperature that six decimals would round is written with every digit it needs: rounded, the
// row would no longer match the kept block that repeats its temperature, which would read as a
// second row after the save and change the file at the next.
TEST_F(MatLibTest, ARepeatedTemperatureStaysRepeatedAfterASave) {
  // Both blocks of A sit at 293.15000061; written with six decimals it would become 293.150001, no
  // longer equal to the kept block's 293.15000061, so the next read would see two temperatures
  // instead of a repeat. In the modeller header the "-T6" after the temperature is not part of the
  // name, which reads as A.
  const struct {
    const char* format;
    std::string text;
    std::string writtenRow;  // how the save writes the row's temperature
  } cases[] = {
      {"native",
       "Material: A\n" + std::string(kSteelRow) +
           " 293.15000061\nMaterial: A\n 7e10 0.3 2700 1.2e-5 4e8 2.5e8 45 460 "
           "293.15000061\n",
       " 4.500000e+01 4.600000e+02 293.15000061\n"},
      {"modeller",
       "*A_at_293.15000061-T6\n 7.85 200 0.29 250 400 45 1.2 460\n*A_at_293.15000061-T6\n 2.7 70 0.33 276 310 191 "
       "2.29 911\n",
       "*A_at_293.15000061\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const fs::path path = File(c.text);
    auto saveOnce = [&] {
      // Cleared inside the lambda, since each opening reports the kept block again.
      Messages().clear();
      std::unique_ptr<MaterialLibrary> library(std::string(c.format) == "native" ? new MaterialLibrary(path.c_str())
                                                                                 : new AcMatLibrary(path.c_str()));
      EXPECT_EQ(Names(*library), std::vector<std::string>{"A"});
      const CaeMaterial* a = library->Find("A");
      // The null check makes a missing A fail the comparison rather than crash.
      EXPECT_EQ(a ? Temps(*a) : std::vector<double>{}, std::vector<double>{293.15000061});
      // One message per opening, for the kept second block; the rewritten row adds none.
      EXPECT_EQ(Messages().size(), 1u);
      EXPECT_TRUE(Said("material \"A\" has a row at 293.15000061 K already"));
      EXPECT_TRUE(library->Save());
      return ReadFile(path);
    };
    const std::string first = saveOnce();
    EXPECT_NE(first.find(c.writtenRow), std::string::npos) << first;
    EXPECT_EQ(saveOnce(), first) << "a saved library saves back to the same bytes";
  }
}

// Taking rows out of the file must not let the damaged lines around them join: a comment line goes
// between them where the first could run on into the second, and nowhere else.
TEST_F(MatLibTest, RemovedRowsLeaveDamagedLinesApart) {
  const std::string row = kSteelRow;
  // Removing Cu in the native cases would bring "1 0.3 3" and "4 5 6 7 8" together, 3 + 5 = 8
  // values under A, so a "#" line goes between them, and ";" in the modeller's format. When a
  // comment line follows, as in the last two cases, nothing is added.
  const struct {
    const char* name;
    const char* format;
    std::string text;
    const char* remove;  // the material taken out
    double dropped;      // or, when no material is taken out, Al's row taken out by a replacement
    std::string saved;
    std::vector<std::string> materials;  // on the next read
  } cases[] = {
      {"native, removed",
       "native",
       "Material: A\n1 0.3 3\nMaterial: Cu\n" + row + "\n4 5 6 7 8\n",
       "Cu",
       0,
       "Material: A\n1 0.3 3\n#\n4 5 6 7 8\n",
       {}},
      {"modeller, removed",
       "modeller",
       "*A\n1 200 0.3\n*Cu\n 7.85 200 0.29 250 400 45 1.2 460\n250 400 45 1.2 460\n",
       "Cu",
       0,
       "*A\n1 200 0.3\n;\n250 400 45 1.2 460\n",
       {}},
      {"native, row replaced away",
       "native",
       "Material: B\n1 0.3 3\nMaterial: Al\n" + row + " 300\n4 5 6 7 8\nMaterial: Al\n" + row + " 400\n",
       nullptr,
       300,
       "Material: B\n1 0.3 3\n#\n4 5 6 7 8\nMaterial: Al\n 2.000000e+11 0.300000 7.850000e+03 1.200000e-05 "
       "4.000000e+08 2.500000e+08 4.500000e+01 4.600000e+02 400.000000\n",
       {"Al"}},
      {"between comments", "native", "# a\nMaterial: Cu\n" + row + "\n# b\n", "Cu", 0, "# a\n# b\n", {}},
      {"after a stray row",
       "native",
       "1 2 3 4 5 6 7 8\nMaterial: Cu\n" + row + "\n# b\n",
       "Cu",
       0,
       "1 2 3 4 5 6 7 8\n# b\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = File(c.text);
    auto open = [&] {
      return std::unique_ptr<MaterialLibrary>(std::string(c.format) == "native" ? new MaterialLibrary(path.c_str())
                                                                                : new AcMatLibrary(path.c_str()));
    };
    {
      // Scoped so the change is saved by destruction before the file is read.
      auto library = open();
      if (c.remove) {
        ASSERT_EQ(library->Remove(c.remove), 1);
      } else {
        // With no material to remove, Al's 300 row is dropped by replacing Al with a copy lacking
        // it; Al keeps its 400 row.
        CaeMaterial aluminium = *library->Find("Al");
        ASSERT_EQ(aluminium.DeleteProp(c.dropped), 1);
        ASSERT_EQ(library->Replace("Al", aluminium), 1);
      }
    }
    EXPECT_EQ(ReadFile(path), c.saved);
    auto library = open();
    // On the next read the damaged lines stay damaged: no new material appears, and in the
    // replacement case only Al is listed.
    EXPECT_EQ(Names(*library), c.materials);
    // An explicit save of the reread file keeps the separator and adds nothing.
    EXPECT_TRUE(library->Save());
    EXPECT_EQ(ReadFile(path), c.saved);
  }
}

TEST_F(MatLibTest, ALastLineWithoutLineEndStaysALineOfItsOwn) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {{"comment", "# end"}, {"bad row", "Material: A\n 1 2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = File(c.text);
    {
      MaterialLibrary library(path.c_str());
      // A new name, so Store writes the file at once.
      auto* steel = new CaeMaterial("Steel");
      steel->AddProp(298.15, 7850, 2e11, 0.3, 2.5e8, 4e8, 45, 1.2e-5, 460);
      ASSERT_EQ(library.Store(steel), 1);
    }
    // rfind(..., 0) == 0 checks the file starts with the old text, a line end and then the new
    // header, so the old last line did not run into "Material: Steel".
    EXPECT_EQ(ReadFile(path).rfind(c.text + "\nMaterial: Steel\n", 0), 0u) << ReadFile(path);
  }
}

TEST_F(MatLibTest, StoreOfANewNameReachesTheFileAtOnceAndAnExistingOneAtTheEnd) {
  const std::string original = "# lib\nMaterial: Steel\n" + std::string(kSteelRow) + "\n";
  const fs::path path = File(original);
  auto library = std::make_unique<MaterialLibrary>(path.c_str());

  // Steel already exists, so Store changes it in memory only: the library reports itself modified
  // while the file is still the original.
  auto* steel = new CaeMaterial("Steel");
  steel->AddProp(298.15, 7800, 2.1e11, 0.29, 3e8, 5e8, 50, 1.1e-5, 470);
  ASSERT_EQ(library->Store(steel), 1);
  EXPECT_TRUE(library->IsModified());
  EXPECT_EQ(ReadFile(path), original);

  // Brass is new, and its header is in the file as soon as Store returns.
  auto* brass = new CaeMaterial("Brass");
  brass->AddProp(293.15, 8440, 1.1e11, 0.34, 2e8, 3.5e8, 120, 2.02e-5, 377);
  ASSERT_EQ(library->Store(brass), 1);
  EXPECT_NE(ReadFile(path).find("Material: Brass\n"), std::string::npos);

  // Destroying the library writes the pending Steel change.
  library.reset();
  MaterialLibrary reread(path.c_str());
  EXPECT_EQ(Names(reread), (std::vector<std::string>{"Steel", "Brass"}));
  // 7800 is the stored density, not kSteelRow's 7850.
  EXPECT_DOUBLE_EQ(Prop(*reread.Find("Steel"), 298.15, CaeMaterial::kDensity), 7800);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MatLibTest, TwoLibrariesOnOneFileKeepEachOthersChanges) {
  const fs::path path = File("Material: Steel\n" + std::string(kSteelRow) + "\nMaterial: Old\n" + kSteelRow + "\n");
  // Two libraries read the same file, each holding its own copy of the materials.
  auto first = std::make_unique<MaterialLibrary>(path.c_str());
  auto second = std::make_unique<MaterialLibrary>(path.c_str());

  CaeMaterial stiffer = *first->Find("Steel");
  // At 298.15 K, the temperature of the file's rows, so the existing row is replaced with E
  // 2.2e11.
  stiffer.AddProp(298.15, 7850, 2.2e11, 0.3, 2.5e8, 4e8, 45, 1.2e-5, 460);
  ASSERT_EQ(first->Replace("Steel", stiffer), 1);
  ASSERT_EQ(first->Remove("Old"), 1);

  auto* copper = new CaeMaterial("Copper");
  copper->AddProp(293.15, 8890, 1.15e11, 0.31, 6.9e7, 2.2e8, 388, 1.7e-5, 385);
  ASSERT_EQ(second->Store(copper), 1);  // written at once
  CaeMaterial softer = *second->Find("Old");
  softer.AddProp(298.15, 7850, 1.9e11, 0.3, 2.5e8, 4e8, 45, 1.2e-5, 460);
  ASSERT_EQ(second->Replace("Old", softer), 1);

  second.reset();  // saves: Old softened, Copper added
  first.reset();   // deleted last: its own changes only, over what is on disk now

  // The result holds first's changes, Steel stiffened and Old removed, together with second's
  // Copper; Old's softening is gone with Old.
  MaterialLibrary result(path.c_str());
  EXPECT_EQ(Names(result), (std::vector<std::string>{"Steel", "Copper"}));
  EXPECT_DOUBLE_EQ(Prop(*result.Find("Steel"), 298.15, CaeMaterial::kModulus), 2.2e11);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MatLibTest, ASaveThatCannotWriteReportsAndKeepsTheFile) {
  // /proc takes no new files, so the atomic write cannot start there, whoever runs the test.
  const fs::path path = "/proc/version";
  // Must not be empty, so the check after the failed save compares real content.
  const std::string before = ReadFile(path);
  ASSERT_FALSE(before.empty());
  // Any reports from reading this text as a library are cleared, so only the save's report is
  // looked for.
  MaterialLibrary library(path.c_str());
  Messages().clear();
  auto* steel = new CaeMaterial("Steel");
  steel->AddProp(298.15, 7850, 2e11, 0.3, 2.5e8, 4e8, 45, 1.2e-5, 460);
  // Store still returns 1: the material is in the library even when the file cannot take it.
  EXPECT_EQ(library.Store(steel), 1);
  // Save returns false and reports the path, "not saved: " and a reason.
  EXPECT_FALSE(library.Save());
  EXPECT_TRUE(Said("/proc/version: not saved: ")) << (Messages().empty() ? "" : Messages().front());
  EXPECT_EQ(ReadFile(path), before);
}

TEST_F(MatLibTest, ReadOnlyLibraryIsReportedAndKept) {
  // Root bypasses the permission that the test relies on.
  if (geteuid() == 0) GTEST_SKIP() << "running as root: file permissions do not stop writing";
  const std::string original = "Material: Steel\n" + std::string(kSteelRow) + "\n";
  const fs::path path = File(original);
  // The owner may read but not write, so the removal cannot reach the file when the library is
  // destroyed.
  fs::permissions(path, fs::perms::owner_read);
  {
    MaterialLibrary library(path.c_str());
    ASSERT_EQ(library.Remove("Steel"), 1);
  }
  EXPECT_TRUE(Said(path.string() + ": not saved: "));
  EXPECT_EQ(ReadFile(path), original);
}

// --- bad paths and names --------------------------------------------------------------------------------

TEST_F(MatLibTest, UnusablePathsGetOneMessageAndLeaveTheDiskAlone) {
  fs::create_directories(dir / "folder");
  struct PathCase {
    const char* name;
    std::string path;
    const char* reason;
  };
  // Each case names the path in its first message with the listed reason; /proc/self/mem opens,
  // but reading it from its start fails with EIO, whose strerror text is part of the reason.
  const std::vector<PathCase> cases = {
      {"empty", "", "no path given"},
      {"a folder", (dir / "folder").string(), "is a folder"},
      {"in a missing folder", (dir / "missing" / "lib.mat").string(), "does not exist"},
      {"a named pipe", (dir / "pipe.mat").string(), "it is a named pipe (FIFO), not a file"},
      {"a file whose read fails", "/proc/self/mem", "/proc/self/mem: could not be read: Input/output error"},
  };
  // The FIFO is made before the loop; opening it as a library must not wait on it or replace it.
  ASSERT_EQ(::mkfifo((dir / "pipe.mat").c_str(), 0600), 0);
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    Messages().clear();
    {
      MaterialLibrary library(c.path.c_str());
      EXPECT_TRUE(Names(library).empty());
      auto* steel = new CaeMaterial("Steel");
      steel->AddProp(298.15, 7850, 2e11, 0.3, 2.5e8, 4e8, 45, 1.2e-5, 460);
      // A new name, so Store tries to write at once, giving the second message; its return value
      // is not checked.
      library.Store(steel);
    }
    ASSERT_EQ(Messages().size(), 2u);  // opening, then the store that could not be saved
    EXPECT_NE(Messages()[1].find("not saved"), std::string::npos) << Messages()[1];
    EXPECT_NE(Messages()[0].find(c.path), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find(c.reason), std::string::npos) << Messages()[0];
  }
  // After all cases the disk is as it was: no missing folder made, the folder still empty, the
  // pipe still a pipe.
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.mat"));
}

TEST_F(MatLibTest, UnreadableLibraryIsReportedAndNeverOverwritten) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: file permissions do not stop reading";
  const fs::path path = File("Material: Steel\n" + std::string(kSteelRow) + "\n");
  // No permissions at all, so the library's read fails.
  fs::permissions(path, fs::perms::none);
  {
    MaterialLibrary library(path.c_str());
    EXPECT_TRUE(Said(path.string() + ": cannot be read"));
    // A store after a failed read must not write a file that would lose the unread Steel.
    library.Store(new CaeMaterial("Other"));
  }
  // Permissions restored so ReadFile can read the file.
  fs::permissions(path, fs::perms::owner_all);
  EXPECT_EQ(ReadFile(path), "Material: Steel\n" + std::string(kSteelRow) + "\n");
}

TEST_F(MatLibTest, AMissingFileIsReportedAndMadeEmpty) {
  const fs::path path = dir / "new.mat";
  MaterialLibrary library(path.c_str());
  EXPECT_TRUE(Names(library).empty());
  ASSERT_EQ(Messages().size(), 1u);
  // The report holds strerror(ENOENT), a space, then the path.
  EXPECT_NE(Messages()[0].find(std::string(std::strerror(ENOENT)) + " " + path.string()), std::string::npos)
      << Messages()[0];
  // Unlike a file in a missing folder, a missing file in an existing folder is created, empty.
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

// A name the file could not give back unchanged is refused: the modeller's name ends at "_at_", and
// no format carries control characters.
TEST_F(MatLibTest, NamesTheFormatCannotCarryAreRefused) {
  const struct {
    const char* name;
    bool modeller;
  } cases[] = {{"A_at_B", true}, {"Tab\x01", false}, {"Tab\x01", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // File("") leaves an empty file; messages are cleared after opening so only the store's report
    // counts.
    const fs::path path = File("");
    std::unique_ptr<MaterialLibrary> library(c.modeller ? new AcMatLibrary(path.c_str())
                                                        : new MaterialLibrary(path.c_str()));
    Messages().clear();
    auto* material = new CaeMaterial(c.name);
    material->AddProp(298.15, 7850, 2e11, 0.3, 2.5e8, 4e8, 45, 1.2e-5, 460);
    // 0 means refused; nothing is listed or written.
    EXPECT_EQ(library->Store(material), 0);
    EXPECT_TRUE(Names(*library).empty());
    EXPECT_TRUE(Said(std::string("cannot store \"") + c.name + "\"")) << (Messages().empty() ? "" : Messages()[0]);
    EXPECT_EQ(ReadFile(path), "");
  }
}

TEST_F(MatLibTest, OperationsWithAnEmptyNameAreRefused) {
  const std::string original = "Material: Steel\n" + std::string(kSteelRow) + "\n";
  const fs::path path = File(original);
  {
    MaterialLibrary library(path.c_str());
    // Each of the three operations is refused with its own message and none marks the library
    // changed, so its destruction writes nothing.
    EXPECT_EQ(library.Store(new CaeMaterial("")), 0);
    EXPECT_EQ(library.Replace("", CaeMaterial("")), 0);
    EXPECT_EQ(library.Remove(""), 0);
    EXPECT_FALSE(library.IsModified());
    EXPECT_EQ(Names(library), (std::vector<std::string>{"Steel"}));
  }
  // Three messages, one per operation; at least one carries the store wording.
  EXPECT_EQ(Messages().size(), 3u);
  EXPECT_TRUE(Said("cannot store a material without a name"));
  EXPECT_EQ(ReadFile(path), original);
}

// --- locale ------------------------------------------------------------------------------------------------

// A locale whose decimal separator is a comma: an installed one, else one generated into the test's
// folder from the system's locale sources; null when neither can be had.
const char* UseCommaLocale(const fs::path& folder) {
  // Installed names first; setlocale returns null for a locale that is not installed.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
    if (std::setlocale(LC_ALL, name)) return name;
  const fs::path generated = folder / "locales";
  fs::create_directories(generated);
  // localedef compiles the de_DE source for UTF-8 into the given path; its output is discarded and
  // only its exit status is used.
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + (generated / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return nullptr;
  // LOCPATH points setlocale at the generated folder, and is removed again straight after that one
  // call.
  setenv("LOCPATH", generated.c_str(), 1);
  const char* name = std::setlocale(LC_ALL, "de_DE.UTF-8") ? "de_DE.UTF-8" : nullptr;
  unsetenv("LOCPATH");
  return name;
}

TEST_F(MatLibTest, DecimalPointIsADotInACommaLocale) {
  struct RestoreLocale {
    // Declared before the skip so the process returns to the "C" locale however the test ends.
    ~RestoreLocale() { std::setlocale(LC_ALL, "C"); }
  } restore;
  if (!UseCommaLocale(dir))
    GTEST_SKIP() << "no locale with a decimal comma is installed and localedef could not make de_DE.UTF-8";
  // Confirms the active locale really uses a comma, so the test cannot pass by running under a dot
  // locale.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  // In a comma locale, strtod would stop at "0" in "0.3" and at "7850" in "7850.5", so these
  // values show whether the reader parses dots regardless of locale.
  const fs::path path = File("Material: Steel\n 2.1e11 0.3 7850.5 1.2e-5 4e8 2.5e8 45.5 460 293.15\n");
  {
    MaterialLibrary library(path.c_str());
    ASSERT_NE(library.Find("Steel"), nullptr);
    EXPECT_DOUBLE_EQ(Prop(*library.Find("Steel"), 293.15, CaeMaterial::kPoisson), 0.3);
    EXPECT_DOUBLE_EQ(Prop(*library.Find("Steel"), 293.15, CaeMaterial::kConductivity), 45.5);
    // Replacing Steel with itself makes destruction rewrite the row while the comma locale is
    // active.
    ASSERT_EQ(library.Replace("Steel", *library.Find("Steel")), 1);
  }
  const std::string saved = ReadFile(path);
  EXPECT_NE(saved.find(" 2.100000e+11 0.300000 7.850500e+03"), std::string::npos) << saved;
  // The written text must use dots and contain no comma anywhere.
  EXPECT_EQ(saved.find(','), std::string::npos) << saved;
}

// --- the part modeller's format -------------------------------------------------------------------------

TEST_F(MatLibTest, ModellerFileReadsItsUnitsAndTemperatureNames) {
  struct NameCase {
    const char* line;
    const char* name;
    double temperature;
  };
  // Without "_at_" the whole text is the name and the row sits at 298.15 K. Otherwise the name
  // ends at the first "_at_" and the temperature is the number the rest starts with, so
  // "400_at_500" gives 400; "home_at_300" starts with no number and the block is refused, which
  // the case marks with temperature 0. A trailing "\r" is not part of the temperature.
  const std::vector<NameCase> cases = {
      {"*Steel_at_293.15", "Steel", 293.15}, {"*Plain steel", "Plain steel", 298.15},
      {"*Cast_at_home_at_300", "Cast", 0},  // cut at the first "_at_": "home_at_300" is no number
      {"*Heat_at_400_at_500", "Heat", 400},  {"*Steel_at_293.15\r", "Steel", 293.15},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.line);
    Messages().clear();
    const fs::path path = File(std::string("; comment\n") + c.line + "\n 7.85 200 0.29 250 400 45 1.2 460\n");
    AcMatLibrary library(path.c_str());
    if (c.temperature == 0) {
      EXPECT_TRUE(Names(library).empty());
      EXPECT_TRUE(Said(path.string() + ":2: temperature \"home_at_300\" is not a number"));
      continue;
    }
    EXPECT_EQ(Names(library), std::vector<std::string>{c.name});
    CaeMaterial* material = library.Find(c.name);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(Temps(*material), std::vector<double>{c.temperature});
    // Same derivation as the native test with nu 0.29: 2e11/(2 × 1.29) = 2e11/2.58; 7.85 g/cm^3
    // becomes 7850 kg/m^3, 200 GPa 2e11, 250 and 400 MPa 2.5e8 and 4e8, and 1.2 in 1e-5/K becomes
    // 1.2e-5.
    const double expected[] = {7850, 2e11, 2e11 / 2.58, 0.29, 2.5e8, 4e8, 45, 1.2e-5, 460};
    for (int p = 0; p < CaeMaterial::kPropCount; ++p)
      EXPECT_NEAR(Prop(*material, c.temperature, p), expected[p], 1e-9 * expected[p]) << CaeMaterial::PropName(p);
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(MatLibTest, ModellerFileWritesSixDecimals) {
  const fs::path path = File("; kept\n*Steel_at_293.15\n 7.85 200 0.29 250 400 45 1.2 460\n");
  {
    AcMatLibrary library(path.c_str());
    // Storing the new Copper writes the file at once; the expected text shows Steel's row written
    // again in the same six-decimal form while the comment line stays as read.
    auto* copper = new CaeMaterial("Copper");
    copper->AddProp(293.15, 8890, 1.15e11, 0.31, 6.9e7, 2.2e8, 388, 1.7e-5, 385);
    ASSERT_EQ(library.Store(copper), 1);
  }
  // Copper in file units: 8890 kg/m^3 is 8.890000 g/cm^3, 1.15e11 N/m^2 is 115 GPa, 6.9e7 and
  // 2.2e8 N/m^2 are 69 and 220 MPa, 1.7e-5 /K is 1.7 in 1e-5/K, and the temperature goes into the
  // header, not the row.
  EXPECT_EQ(ReadFile(path),
            "; kept\n*Steel_at_293.150000\n 7.850000 200.000000 0.290000 250.000000 400.000000 45.000000 1.200000 "
            "460.000000\n*Copper_at_293.150000\n 8.890000 115.000000 0.310000 69.000000 220.000000 388.000000 "
            "1.700000 385.000000\n");
}

TEST_F(MatLibTest, ModellerFileReportsAndKeepsBadLines) {
  const struct {
    std::string bad;
    // Text expected right after the path, starting with the line number.
    const char* reason;
  } cases[] = {
      {"*Soft_at_293.15\n 7.85 -200 0.29 250 400 45 1.2 460\n", ":2: Young's modulus -200"},
      // Figures and bounds in the file's own units: 1e6 GPa where 1e4 GPa is the most, and 1e308 GPa,
      // which is infinite in N/m^2. Before, "Young's modulus 1e+15 must be at most 1e+13 in size" in the
      // engine's units (1e+09 and 1e+07 in N/mm^2, in a drawing in millimetres), unit-less.
      {"*Soft_at_293.15\n 7.85 1e6 0.29 250 400 45 1.2 460\n",
       ":2: Young's modulus 1e+06 GPa must be at most 10000 GPa in size"},
      {"*Soft_at_293.15\n 7.85 1e308 0.29 250 400 45 1.2 460\n",
       ":2: Young's modulus 1e+308 GPa must be at most 10000 GPa in size"},
      {"*Soft_at_293.15\n 7.85 200 0.29 250 1e300 45 1.2 460\n",
       ":2: ultimate stress 1e+300 MPa must be at most 1e+07 MPa in size"},
      {"*Soft_at_293.15\n 7.85 200 0.29 250 400 45 2000 460\n",
       ":2: expansion coefficient 2000 1e-5/K must be at most 1000 1e-5/K in size"},
      {"*Soft_at_293.15\n 200 200 0.29 250 400 45 1.2 460\n",
       ":2: density 200 g/cm^3 must be at most 100 g/cm^3 in size"},
      {"*Soft_at_1e300\n 7.85 200 0.29 250 400 45 1.2 460\n", ":2: temperature 1e+300 must lie above 0 K"},
      {"*Soft_at_300\n 7.85 200 0.29 250 400 45 1.2 460 300\n", ":2: 9 values where a row has eight"},
      {"*Soft_at_300\n 7.85 200 0.29 250\n 400 45 1.2 460 GPa\n", ":3: text \"GPa\" after the values"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad);
    Messages().clear();
    const fs::path path = File(c.bad + "*Steel_at_293.15\n 7.85 200 0.29 250 400 45 1.2 460\n");
    {
      AcMatLibrary library(path.c_str());
      EXPECT_EQ(Names(library), std::vector<std::string>{"Steel"});
      // Path and reason joined, so the reason's ":2:" or ":3:" must follow the path directly.
      EXPECT_TRUE(Said(path.string() + c.reason)) << (Messages().empty() ? "" : Messages().front());
      // Removing Steel makes the save leave only the bad block, which must come back unchanged.
      ASSERT_EQ(library.Remove("Steel"), 1);
    }
    EXPECT_EQ(ReadFile(path), c.bad);
  }
}

// --- sub-models get fresh copies ---------------------------------------------------------------------------

TEST_F(MatLibTest, ChangesReachEverySubModelUsingTheName) {
  AnlControl control;
  // Made current so the library's changes can reach the sub-models of its models.
  control.SetCurrent();
  AnlModel* model = control.NewAnlModel("Stress", AnlStress);
  AnlModel* other = control.NewAnlModel("Thermal", AnlHeatTransfer);
  AnlSubModel* a = model->NewSubModel();
  AnlSubModel* b = other->NewSubModel();
  AnlSubModel* c = model->NewSubModel();
  const fs::path path = File("Material: Steel\n" + std::string(kSteelRow) + "\nMaterial: Al\n" + kSteelRow + "\n");
  MaterialLibrary library(path.c_str());
  // Each sub-model gets its own copy of a library material; a and b both use Steel, in two
  // different models.
  a->AssignMaterial(new CaeMaterial(*library.Find("Steel")));
  b->AssignMaterial(new CaeMaterial(*library.Find("Steel")));
  c->AssignMaterial(new CaeMaterial(*library.Find("Al")));
  const CaeMaterial* alBefore = c->GetMaterial();

  // The name "ignored" is not taken over: after Replace the sub-models' material is still called
  // Steel.
  CaeMaterial stiffer("ignored");
  stiffer.AddProp(298.15, 7850, 2.2e11, 0.3, 2.5e8, 4e8, 45, 1.2e-5, 460);
  ASSERT_EQ(library.Replace("Steel", stiffer), 1);
  for (AnlSubModel* s : {a, b}) {
    // Sub-models keep their own objects, not the library's, yet carry the new modulus.
    ASSERT_NE(s->GetMaterial(), library.Find("Steel"));
    EXPECT_EQ(s->GetMaterial()->Name(), "Steel");
    EXPECT_DOUBLE_EQ(Prop(*s->GetMaterial(), 298.15, CaeMaterial::kModulus), 2.2e11);
  }

  // After removal the sub-models keep a material named Steel with no rows, while c's Al object is
  // the same one as before because Al was not touched.
  ASSERT_EQ(library.Remove("Steel"), 1);
  for (AnlSubModel* s : {a, b}) {
    EXPECT_EQ(s->GetMaterial()->Name(), "Steel");
    EXPECT_EQ(s->GetMaterial()->NumProp(), 0);
  }
  EXPECT_EQ(c->GetMaterial(), alBefore);

  control.DeleteAnlModel(other);  // erased models are left alone
  auto* steel = new CaeMaterial("Steel");
  steel->AddProp(298.15, 7000, 2e11, 0.3, 2.5e8, 4e8, 45, 1.2e-5, 460);
  // Storing Steel again reaches a, now with one row, but not b, whose model was deleted.
  ASSERT_EQ(library.Store(steel), 1);
  EXPECT_EQ(a->GetMaterial()->NumProp(), 1);
  EXPECT_EQ(b->GetMaterial()->NumProp(), 0);
}

TEST_F(MatLibTest, WithoutAControlChangesTouchOnlyTheLibrary) {
  // With no current control, Remove still changes the library and reports success.
  AnlControl::UnsetCurrent();
  const fs::path path = File("Material: Steel\n" + std::string(kSteelRow) + "\n");
  MaterialLibrary library(path.c_str());
  EXPECT_EQ(library.Remove("Steel"), 1);
  EXPECT_EQ(library.Find("Steel"), nullptr);
}

// --- the shipped libraries -----------------------------------------------------------------------------------

struct Reference {
  const char* name;
  // In familiar units: GPa for the modulus, MPa for stresses, 1e-6/K for expansion;
  // CheckReferences converts them to SI before comparing.
  double density, modulusGPa, poisson, yieldMPa, ultimateMPa, conductivity, expansion6, specificHeat;
};

// Reference values for the materials each shipped library is expected to hold at 293.15 K.
const Reference kReferences[] = {
    {"S275", 7850, 210, 0.30, 275, 430, 53, 12, 440},
    {"Stainless_1.4301", 7930, 195, 0.29, 215, 505, 16, 17, 500},
    {"Stainless_1.4401", 8000, 195, 0.29, 250, 550, 16, 16, 500},
    {"Al_6061-T6", 2700, 68.9, 0.33, 276, 310, 167, 23.6, 896},
    {"Al_7075-T6", 2810, 71.7, 0.33, 503, 572, 130, 23.6, 960},
    {"Al_2024-T3", 2780, 73.1, 0.33, 345, 483, 121, 23.2, 875},
    {"Ti-6Al-4V", 4430, 114, 0.34, 880, 950, 6.7, 8.6, 526},
    {"Cu_C11000", 8890, 115, 0.31, 69, 220, 388, 17, 385},
    {"EN-GJL-250", 7200, 110, 0.26, 195, 250, 48, 11, 490},
    {"EN-GJS-400-15", 7100, 169, 0.275, 250, 400, 36, 12.5, 515},
    {"ABS", 1050, 2.3, 0.35, 42, 42, 0.17, 85, 1400},
    {"PC", 1200, 2.35, 0.37, 62, 65, 0.20, 68, 1200},
    {"PA66", 1140, 3.0, 0.40, 82, 82, 0.25, 85, 1670},
    {"POM-H", 1420, 3.1, 0.36, 70, 70, 0.31, 110, 1470},
};

// Relative tolerance; a zero reference would give a zero tolerance.
void ExpectWithin(double value, double reference, double relative, const char* what) {
  EXPECT_NEAR(value, reference, relative * std::fabs(reference)) << what;
}

// Tolerances: 3% for density, 10% for the modulus, 20% for stresses, 15% for thermal values, and
// Poisson's ratio within 0.04 absolute.
void CheckReferences(MaterialLibrary& library) {
  for (const Reference& r : kReferences) {
    SCOPED_TRACE(r.name);
    CaeMaterial* material = library.Find(r.name);
    ASSERT_NE(material, nullptr);
    double v[CaeMaterial::kPropCount] = {};
    ASSERT_EQ(material->GetProp(293.15, v), 1) << "no row at 293.15 K";
    ExpectWithin(v[CaeMaterial::kDensity], r.density, 0.03, "density");
    ExpectWithin(v[CaeMaterial::kModulus], r.modulusGPa * 1e9, 0.10, "Young's modulus");
    EXPECT_NEAR(v[CaeMaterial::kPoisson], r.poisson, 0.04) << "Poisson's ratio";
    ExpectWithin(v[CaeMaterial::kYield], r.yieldMPa * 1e6, 0.20, "yield");
    ExpectWithin(v[CaeMaterial::kUltimate], r.ultimateMPa * 1e6, 0.20, "ultimate");
    ExpectWithin(v[CaeMaterial::kConductivity], r.conductivity, 0.15, "conductivity");
    ExpectWithin(v[CaeMaterial::kExpansion], r.expansion6 * 1e-6, 0.15, "expansion");
    ExpectWithin(v[CaeMaterial::kSpecificHeat], r.specificHeat, 0.15, "specific heat");
    // Yield may equal the ultimate stress but not exceed it; ABS, PA66 and POM-H have equal
    // references.
    EXPECT_LE(v[CaeMaterial::kYield], v[CaeMaterial::kUltimate]);
  }
}

// Steel weakens and softens as it heats, conducts less and takes more heat per degree.
void CheckSteelFallsWithTemperature(const CaeMaterial& steel) {
  CaeArray<double> temps;
  // At least seven temperatures, the first 293.15 K and the last 873.15 K.
  ASSERT_GE(steel.GetTemps(temps), 7);
  double previous[CaeMaterial::kPropCount] = {};
  ASSERT_EQ(steel.GetProp(temps[0], previous), 1);
  EXPECT_NEAR(temps[0], 293.15, 1e-9);
  EXPECT_NEAR(temps[temps.Count() - 1], 873.15, 1e-9);
  // Each row must lie above the one before, with E and yield not rising, conductivity falling, and
  // specific heat and expansion strictly rising.
  for (int i = 1; i < temps.Count(); ++i) {
    SCOPED_TRACE(temps[i]);
    double v[CaeMaterial::kPropCount] = {};
    ASSERT_EQ(steel.GetProp(temps[i], v), 1);
    EXPECT_GT(temps[i], temps[i - 1]);
    EXPECT_LE(v[CaeMaterial::kModulus], previous[CaeMaterial::kModulus]);
    EXPECT_LE(v[CaeMaterial::kYield], previous[CaeMaterial::kYield]);
    EXPECT_LT(v[CaeMaterial::kConductivity], previous[CaeMaterial::kConductivity]);
    EXPECT_GT(v[CaeMaterial::kSpecificHeat], previous[CaeMaterial::kSpecificHeat]);
    EXPECT_GT(v[CaeMaterial::kExpansion], previous[CaeMaterial::kExpansion]);
    std::copy(v, v + CaeMaterial::kPropCount, previous);
  }
  double hot[CaeMaterial::kPropCount] = {};
  steel.GetProp(873.15, hot);  // 600 C: k_E 0.31, k_y 0.47
  // 0.31 × 210e9 = 65.1e9 N/m^2 within 1e6, and 0.47 × 275e6 = 129.25e6 N/m^2 within 1e3.
  EXPECT_NEAR(hot[CaeMaterial::kModulus], 0.31 * 210e9, 1e6);
  EXPECT_NEAR(hot[CaeMaterial::kYield], 0.47 * 275e6, 1e3);
}

TEST_F(MatLibTest, ShippedLibrariesHoldTheReferenceMaterials) {
  // The path the interface picks for its own library; posixPath is applied before every filesystem
  // call on it.
  const CaeString chosen = acChooseMaterialLibraryPath();
  ASSERT_TRUE(fs::exists(mfc::posixPath(chosen.c_str()))) << chosen.Str();
  CaeString root;
  // The modeller's file is found under the configured root directory, joined with backslashes.
  ASSERT_TRUE(CaeConfig::GetValue(1, "Root Directory", root));
  // Kept to show that reading both libraries leaves the own library's file unchanged.
  const std::string before = ReadFile(mfc::posixPath(chosen.c_str()));

  MaterialLibrary own(chosen);
  AcMatLibrary modeller((root + "\\MDT\\zq_fea.mat"));
  // Neither library reports anything while being read.
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  {
    SCOPED_TRACE("own library");
    CheckReferences(own);
    CheckSteelFallsWithTemperature(*own.Find("S275"));
  }
  {
    SCOPED_TRACE("modeller's file");
    CheckReferences(modeller);
    CheckSteelFallsWithTemperature(*modeller.Find("S275"));
  }
  // The same materials in both, with the same rows, and one more in the modeller's file.
  std::vector<std::string> ownNames = Names(own);
  std::vector<std::string> modellerNames = Names(modeller);
  // The modeller's file lists one more material, last; dropping it must leave the same names in
  // the same order.
  ASSERT_EQ(modellerNames.size(), ownNames.size() + 1);
  modellerNames.pop_back();
  EXPECT_EQ(modellerNames, ownNames);
  for (const std::string& name : ownNames) {
    SCOPED_TRACE(name);
    const CaeMaterial& a = *own.Find(name.c_str());
    const CaeMaterial& b = *modeller.Find(name.c_str());
    ASSERT_EQ(Temps(a), Temps(b));
    for (double t : Temps(a))
      for (int p = 0; p < CaeMaterial::kPropCount; ++p)
        EXPECT_NEAR(Prop(a, t, p), Prop(b, t, p), 1e-5 * std::fabs(Prop(a, t, p)) + 1e-12) << CaeMaterial::PropName(p);
  }
  // These two must have rows at three or more temperatures in the own library.
  for (const char* name : {"Stainless_1.4301", "Al_6061-T6"}) EXPECT_GE(own.Find(name)->NumProp(), 3) << name;
  EXPECT_EQ(ReadFile(mfc::posixPath(chosen.c_str())), before);
}

// --- the interface hands libraries out and takes them back ---------------------------------------------

TEST_F(MatLibTest, InterfaceOpensARealLibraryAndDeletesIt) {
  // Host and resource module are started before the interface exists and shut down only after it
  // has gone.
  cadhost::startHost(true);
  resSetModuleState(resLoadResourceModule(), nullptr);
  {
    AcCadInterface cad;
    const fs::path path = File("Material: Steel\n" + std::string(kSteelRow) + "\n");
    // The library is handed back through DeleteObject, which also saves it.
    MaterialLibrary* library = cad.OpenMaterialLibrary(path.c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Names(*library), std::vector<std::string>{"Steel"});
    ASSERT_EQ(library->Remove("Steel"), 1);
    cad.DeleteObject(library);  // saves the removal
    EXPECT_EQ(ReadFile(path), "");
    // DeleteObject of nullptr is expected to do nothing.
    cad.DeleteObject(nullptr);

    // One left with the interface is saved when the interface goes.
    library = cad.OpenMaterialLibrary(path.c_str());
    // Replace finds no Kept and changes nothing; Store, a new name, writes at once; Remove then
    // takes it out in memory only.
    auto* kept = new CaeMaterial("Kept");
    kept->AddProp(298.15, 7850, 2e11, 0.3, 2.5e8, 4e8, 45, 1.2e-5, 460);
    library->Replace("Kept", *kept);  // nothing of that name: no change
    ASSERT_EQ(library->Store(kept), 1);
    ASSERT_EQ(library->Remove("Kept"), 1);  // left unsaved until the interface goes
  }
  // The file is empty again only if the interface's destruction saved the open library's removal.
  EXPECT_EQ(ReadFile(dir / "lib.mat"), "");
  resResetModuleState();
  cadhost::shutdownHost();
}

}  // namespace
