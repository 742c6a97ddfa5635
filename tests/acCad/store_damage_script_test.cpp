// A drawing made in the host program (a part, a model, a generated mesh) whose file is damaged in
// one record behind a valid checksum, then opened, saved, undone and saved again as a user would:
// OPEN names what it refuses or mends and why, no command fails after it, nothing the drawing
// holds is emptied, and the mended drawing opens quietly and saves to the same bytes. The same
// drawing undamaged, opened, with its first command undone: the undo takes back that command
// alone, never the restoration the drawing finished at the command's start; saved by each way of
// saving, its mesh is filed the same. A drawing with a result set whose dictionaries are damaged:
// they are rebuilt from the objects read, and the set still opens.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "store_filing.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::readFile;
using kestrum::test::runHostScript;
using kestrum::test::TempDir;
using store_filing::damageDrawing;

// The part's placement is the last 12 fields of its record, each a one-byte tag and a double.
constexpr std::size_t kTaggedDouble = 1 + sizeof(double);

// The records of a drawing file by class, each as its fields, in file order (read through the
// damage walk of a copy, which rewrites the copy unchanged).
std::map<std::string, std::vector<std::string>> recordsOf(const fs::path& drawing) {
  std::map<std::string, std::vector<std::string>> records;
  const TempDir scratch;
  const fs::path copy = scratch / "copy.dwg";
  fs::copy_file(drawing, copy);
  damageDrawing(copy, [&](const std::string& name, int, std::string& fields) { records[name].push_back(fields); });
  return records;
}

// Where the value of field `index` (0-based) starts in a record's fields.
std::size_t fieldValueAt(const std::string& fields, int index) {
  std::size_t at = 0;
  for (int i = 0;; ++i) {
    const auto tag = static_cast<unsigned char>(fields.at(at++));
    if (i == index) return at;
    switch (tag) {
      case 1:  // bool, Int8
      case 2: at += 1; break;
      case 3:  // Int16, UInt16
      case 4: at += 2; break;
      case 5:  // Int32, UInt32
      case 6: at += 4; break;
      case 9:  // string, bytes: a 32-bit length first
      case 10: {
        std::uint32_t length = 0;
        std::memcpy(&length, fields.data() + at, sizeof length);
        at += sizeof length + length;
        break;
      }
      case 15:  // point, vector
      case 16: at += 24; break;
      default: at += 8;  // UInt64, double, ids
    }
  }
}

void nearlyZeroPlacementEntry(const std::string& name, int place, std::string& fields) {
  if (name != "AmiPartEntity" || place != 0) return;
  // The placement's first entry, 1.0 in the drawing made: still finite.
  const std::size_t entry = fields.size() - 12 * kTaggedDouble + 1;
  double value = 0.0;
  std::memcpy(&value, fields.data() + entry, sizeof value);
  ASSERT_EQ(value, 1.0);
  value = 2.9e-39;
  std::memcpy(fields.data() + entry, &value, sizeof value);
}

void unknownAnalysisType(const std::string& name, int place, std::string& fields) {
  if (name != "CaepAnlModelObj" || place != 0) return;
  // Owner, version, then the analysis type: one no model has, so the model's record is skipped.
  const std::size_t type = fieldValueAt(fields, 2);
  ASSERT_EQ(fields[type - 1], 3);  // an Int16
  const std::int16_t unknown = 7;
  std::memcpy(fields.data() + type, &unknown, sizeof unknown);
}

// A record's fields after its owner's id, the first field of every record.
std::string afterOwner(const std::string& fields) { return fields.substr(fieldValueAt(fields, 1) - 1); }

std::uint64_t ownerHandle(const std::string& fields) {
  std::uint64_t handle = 0;
  std::memcpy(&handle, fields.data() + fieldValueAt(fields, 0), sizeof handle);
  return handle;
}

void deadSubModelId(const std::string& name, int place, std::string& fields) {
  if (name != "CaepAnlModelObj" || place != 0) return;
  // Owner, version, type, reserved, name, id, count, then the first sub-model's id: a handle that
  // names no object.
  const std::size_t id = fieldValueAt(fields, 7);
  ASSERT_EQ(fields[id - 1], 11);  // a hard-owner id
  const std::uint64_t nowhere = 0x7ffffff0;
  std::memcpy(fields.data() + id, &nowhere, sizeof nowhere);
}

struct DamageCase {
  const char* name;
  void (*damage)(const std::string& name, int place, std::string& fields);
  const char* told;  // what the open, or the first command's end, says
  // The mended drawing, saved, is the one the damage was made to (byte for byte); else it has no
  // record of class `gone`.
  bool savedAsBefore;
  const char* gone;
  // The sub-model's model was not read: the sub-model is kept whole, its owner's id filed as null.
  bool ownerGone;
  // Classes whose records the undo of the first command leaves as they were before the damage.
  std::vector<std::string> keptByUndo;
};

// Cases print as their names.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

const DamageCase kCases[] = {
    {"PlacementNotARotation",
     nearlyZeroPlacementEntry,
     "the placement of part plate is not a rotation and a translation: it scales or shears",
     false,
     "AmiPartEntity",
     false,
     {}},
    {"SubModelIdDead",
     deadSubModelId,
     "did not list it; it is listed there again.",
     true,
     nullptr,
     false,
     {"CaepAnlModelObj", "CaepAnlSubModelObj", "CaepMeshEnt"}},
    {"ModelRecordSkipped",
     unknownAnalysisType,
     "Skipped an object of class CaepAnlModelObj",
     false,
     "CaepAnlModelObj",
     true,
     {"CaepAnlSubModelObj", "CaepMeshEnt"}},
};

// One drawing for every case, made once: a plate, its model and a mesh generated on it, saved.
// Empty when it could not be made.
fs::path made() {
  static const TempDir dir;
  static const bool madeWell = [] {
    const ProgramRun run = runHostScript(dir, kestrum::test::arxLoadLines() +
                                                  "PART plate_with_hole\n"
                                                  "CAEP_MODEL\n"
                                                  "@click IDOK\n"
                                                  "CAEP_MESH\n"
                                                  "plate/plate/right|plate/top\n"
                                                  "@set IDC_MESH_SIZE 20\n"
                                                  "@check IDC_MESH_DEFER off\n"
                                                  "@click IDOK\n"
                                                  "SAVEAS made.dwg\n"
                                                  "QUIT\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Generated ")) << run.output;
    return run.exitCode == 0 && has(run.output, "Generated ");
  }();
  return madeWell ? dir / "made.dwg" : fs::path();
}

class StoreDamageScriptTest : public ::testing::TestWithParam<DamageCase> {};

INSTANTIATE_TEST_SUITE_P(Damages, StoreDamageScriptTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StoreDamageScriptTest, OpenSaysWhatItMendsAndNothingFailsOrEmptiesAfterIt) {
  const DamageCase& c = GetParam();
  ASSERT_TRUE(fs::exists(made()));
  TempDir dir;
  fs::copy_file(made(), dir / "damaged.dwg");
  damageDrawing(dir / "damaged.dwg", c.damage);
  ASSERT_NE(readFile(dir / "damaged.dwg"), readFile(made()));

  const ProgramRun run = runHostScript(dir, kestrum::test::arxLoadLines() +
                                                "OPEN damaged.dwg\n"
                                                "LIST\n"
                                                "PARTS\n"
                                                "QSAVE\n"
                                                "U\n"
                                                "U\n"
                                                "SAVEAS undone.dwg\n"
                                                "CLOSE\n"
                                                "OPEN damaged.dwg\n"
                                                "LIST\n"
                                                "PARTS\n"
                                                "SAVEAS again.dwg\n"
                                                "QUIT\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(has(run.output, "failed")) << run.output;
  const std::size_t reopened = run.output.find("Command: OPEN damaged.dwg", run.output.find("Command: CLOSE"));
  ASSERT_NE(reopened, std::string::npos) << run.output;
  const std::string first = run.output.substr(0, reopened), second = run.output.substr(reopened);
  EXPECT_TRUE(has(first, c.told)) << first;
  // Mended once and for all: the drawing saved opens with nothing to say and saves the same bytes.
  for (const char* said : {"Skipped", "name no object", "did not list it", "placement", "Exception"})
    EXPECT_FALSE(has(second, said)) << said << "\n" << second;
  EXPECT_TRUE(readFile(dir / "again.dwg") == readFile(dir / "damaged.dwg"));

  const auto before = recordsOf(made()), saved = recordsOf(dir / "damaged.dwg"), undone = recordsOf(dir / "undone.dwg");
  if (c.savedAsBefore) {
    EXPECT_TRUE(readFile(dir / "damaged.dwg") == readFile(made()));
  }
  if (c.gone) {
    EXPECT_EQ(saved.count(c.gone), 0u);
    EXPECT_EQ(undone.count(c.gone), 0u);
  }
  // Every record the save kept is whole: the sub-model with its material rows, the mesh with its
  // nodes and elements.
  const auto whole = [&](const std::string& member, const std::vector<std::string>& records) {
    const std::vector<std::string>& intact = before.at(member);
    if (member != "CaepAnlSubModelObj" || !c.ownerGone) return records == intact;
    return records.size() == 1 && ownerHandle(records[0]) == 0 && afterOwner(records[0]) == afterOwner(intact[0]);
  };
  for (const char* member : {"CaepAnlModelObj", "CaepAnlSubModelObj", "CaepMeshEnt"}) {
    if (c.gone && std::string(member) == c.gone) continue;
    ASSERT_EQ(saved.count(member), 1u) << member;
    EXPECT_EQ(saved.at(member).size(), before.at(member).size()) << member;
  }
  EXPECT_TRUE(whole("CaepAnlSubModelObj", saved.at("CaepAnlSubModelObj")));
  // A mesh whose part was not read is saved detached: its state differs, its nodes and elements not.
  EXPECT_EQ(saved.at("CaepMeshEnt")[0].size(), before.at("CaepMeshEnt")[0].size());
  for (const std::string& kept : c.keptByUndo) EXPECT_TRUE(whole(kept, undone.at(kept))) << kept;
  // LIST and PARTS changed nothing: undone, they leave the drawing QSAVE wrote, the mending and
  // restoring the open asked for included.
  EXPECT_TRUE(readFile(dir / "undone.dwg") == readFile(dir / "damaged.dwg"));
}

// The layer table's record damaged three ways: its fields cut short, emptied, or filed under a
// class this program does not know. OPEN makes the standard table anew with the layers that were
// read and says so; commands that use layers work; the save writes the new table, so the drawing
// reopens with its layers and nothing to say about them.
struct LayerTableDamage {
  const char* name;
  void (*damage)(std::string& className, std::string& fields);
};

void PrintTo(const LayerTableDamage& c, std::ostream* out) { *out << c.name; }

const LayerTableDamage kLayerTableDamages[] = {
    {"Cut", [](std::string&, std::string& fields) { fields.resize(fields.size() - 3); }},
    {"Emptied", [](std::string&, std::string& fields) { fields.clear(); }},
    {"UnknownClass", [](std::string& className, std::string&) { className = "AcDbLayerTablE"; }},
};

class StoreLayerTableScriptTest : public ::testing::TestWithParam<LayerTableDamage> {};

INSTANTIATE_TEST_SUITE_P(Damages, StoreLayerTableScriptTest, ::testing::ValuesIn(kLayerTableDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StoreLayerTableScriptTest, OpenMakesTheTableAnewAndTheSaveKeepsIt) {
  const LayerTableDamage& c = GetParam();
  ASSERT_TRUE(fs::exists(made()));
  TempDir dir;
  fs::copy_file(made(), dir / "damaged.dwg");
  int damaged = 0;
  damageDrawing(dir / "damaged.dwg", [&](std::string& name, int, std::string& fields) {
    if (name != "AcDbLayerTable") return;
    c.damage(name, fields);
    ++damaged;
  });
  ASSERT_EQ(damaged, 1);

  const ProgramRun run = runHostScript(dir, kestrum::test::arxLoadLines() +
                                                "OPEN damaged.dwg\n"
                                                "REGENALL\n"
                                                "LAYER\nNew\nExtra\n"
                                                "QSAVE\n"
                                                "CLOSE\n"
                                                "OPEN damaged.dwg\n"
                                                "REGENALL\n"
                                                "LAYER\nList\n"
                                                "QUIT\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(has(run.output, "General Error")) << run.output;
  EXPECT_FALSE(has(run.output, "cannot be opened")) << run.output;
  const std::size_t reopened = run.output.find("Command: OPEN damaged.dwg", run.output.find("Command: CLOSE"));
  ASSERT_NE(reopened, std::string::npos) << run.output;
  const std::string first = run.output.substr(0, reopened), second = run.output.substr(reopened);
  EXPECT_TRUE(has(first, "the layer table could not be read; the standard one is made anew")) << first;
  EXPECT_TRUE(has(first, "Layer \"Extra\" made.")) << first;
  EXPECT_FALSE(has(second, "layer table")) << second;
  // The layers read before the table are listed in it again, with the one made after the open.
  for (const char* layer : {"\n  0 ", "\n  CAE_MESH ", "\n  Extra "})
    EXPECT_TRUE(has(second, layer)) << layer << second;
  EXPECT_EQ(recordsOf(dir / "damaged.dwg").count("AcDbLayerTable"), 1u);
}

// A first command after OPEN, undone. Its undo group holds the snapshots of what it changed; the
// drawing's restoration that ran at its start (a mesh handed its nodes and elements) is in none.
struct FirstCommand {
  const char* name;
  const char* lines;
  bool changesRecords;  // its undo leaves erased records of what it added in the file
};

void PrintTo(const FirstCommand& c, std::ostream* out) { *out << c.name; }

const FirstCommand kFirstCommands[] = {
    {"List", "LIST\n", false},
    {"NewModel", "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Second\n@click IDOK\n", true},
};

class StoreFirstUndoScriptTest : public ::testing::TestWithParam<FirstCommand> {};

INSTANTIATE_TEST_SUITE_P(Commands, StoreFirstUndoScriptTest, ::testing::ValuesIn(kFirstCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StoreFirstUndoScriptTest, UndoTakesBackTheCommandAndNothingOfTheRestoration) {
  const FirstCommand& c = GetParam();
  ASSERT_TRUE(fs::exists(made()));
  TempDir dir;
  fs::copy_file(made(), dir / "opened.dwg");
  const ProgramRun run = runHostScript(dir, kestrum::test::arxLoadLines() + "OPEN opened.dwg\n" + c.lines +
                                                "U\n"
                                                "SAVEAS undone.dwg\n"
                                                "QUIT\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(has(run.output, "failed")) << run.output;
  ASSERT_TRUE(fs::exists(dir / "undone.dwg")) << run.output;
  if (!c.changesRecords) {
    EXPECT_TRUE(readFile(dir / "undone.dwg") == readFile(made()));
  }
  // Each record the drawing had is saved as it was opened; what the command added follows them.
  const auto opened = recordsOf(made()), undone = recordsOf(dir / "undone.dwg");
  for (const auto& [name, records] : opened) {
    ASSERT_EQ(undone.count(name), 1u) << name;
    ASSERT_GE(undone.at(name).size(), records.size()) << name;
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_TRUE(undone.at(name)[i] == records[i])
          << name << " " << i << ": " << undone.at(name)[i].size() << " bytes, opened " << records[i].size();
    }
  }
}

// Every way of saving files the mesh as the first SAVEAS did: after a SAVEAS and a change, the
// save that CLOSE or QUIT asks for writes each node id with the sign it has, as QSAVE does, so
// that one drawing always saves to the same bytes.
struct SaveWay {
  const char* name;
  const char* lines;
};

void PrintTo(const SaveWay& c, std::ostream* out) { *out << c.name; }

const SaveWay kSaveWays[] = {
    {"Qsave", "QSAVE\nQUIT\n"},
    {"CloseWithSave", "CLOSE\nYes\nQUIT\n"},
    {"QuitWithSave", "QUIT\nYes\n"},
};

class StoreSaveWayScriptTest : public ::testing::TestWithParam<SaveWay> {};

INSTANTIATE_TEST_SUITE_P(Ways, StoreSaveWayScriptTest, ::testing::ValuesIn(kSaveWays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StoreSaveWayScriptTest, TheMeshIsFiledAsTheSaveAsFiledIt) {
  ASSERT_TRUE(fs::exists(made()));
  TempDir dir;
  fs::copy_file(made(), dir / "opened.dwg");
  const ProgramRun run = runHostScript(dir, kestrum::test::arxLoadLines() +
                                                "OPEN opened.dwg\n"
                                                "SAVEAS saved.dwg\n"
                                                "LAYER new Walls\n" +
                                                GetParam().lines);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const auto before = recordsOf(made()), saved = recordsOf(dir / "saved.dwg");
  ASSERT_EQ(saved.count("CaepMeshEnt"), 1u);
  EXPECT_TRUE(saved.at("CaepMeshEnt") == before.at("CaepMeshEnt"));
  EXPECT_EQ(saved.count("AcDbLayerTableRecord") ? saved.at("AcDbLayerTableRecord").size() : 0u,
            before.at("AcDbLayerTableRecord").size() + 1)
      << "the change was saved";
}

// A drawing with an imported result set whose data file lies beside it, made once; empty when it
// could not be made.
fs::path madeWithResults() {
  static const TempDir dir;
  static const bool madeWell = [] {
    const std::string script =
        std::regex_replace(kestrum::test::shippedScriptUpTo("data/demo/results.scr", "WINDOWS show"),
                           std::regex("@DATA@"), kestrum::test::sourcePath("data/results").string());
    const ProgramRun run = runHostScript(dir, script + "QSAVE\nQUIT\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.exitCode == 0 && fs::exists(dir / "beam");
  }();
  return madeWell ? dir / "beam.dwg" : fs::path();
}

// The dictionaries above the stored objects damaged: the named objects dictionary, the add-in's
// dictionary and its sub-dictionary of analysis models, each cut short so that its record is
// skipped, and the add-in's dictionary or its sub-dictionary of analysis models filed under a class
// no program defines, so that it is read as a proxy. OPEN rebuilds what lists the objects from the
// objects that were read and says so; the result set opens before and after a save; the drawing
// saved opens with nothing more to say than that a proxy is kept.
struct DictionaryDamage {
  const char* name;
  const char* holds;  // a key that only the damaged dictionary's record holds
  void (*damage)(std::string& className, std::string& fields);
  std::vector<std::string> told;
};

void PrintTo(const DictionaryDamage& c, std::ostream* out) { *out << c.name; }

void cutShort(std::string&, std::string& fields) { fields.resize(fields.size() / 2); }
void fileUnderUnknownClass(std::string& className, std::string&) { className = "CaepLostDictionary"; }

const char* const kSkipped = "Skipped an object of class AcDbDictionary";

const DictionaryDamage kDictionaryDamages[] = {
    {"NamedObjects",
     "CAEP_DICT",
     cutShort,
     {kSkipped, "the named objects dictionary could not be read; an empty one is made anew",
      "The dictionary \"CAEP_DICT\" is listed in the named objects dictionary again."}},
    {"AddIn",
     "ANALYSIS_MODELS",
     cutShort,
     {kSkipped, "object(s) of the add-in that its dictionaries no longer listed are listed there again"}},
    {"AnalysisModels",
     "beam_Model",
     cutShort,
     {kSkipped, "1 object(s) of the add-in that its dictionaries no longer listed"}},
    {"AddInOfUnknownClass",
     "ANALYSIS_MODELS",
     fileUnderUnknownClass,
     {"1 object(s) of class CaepLostDictionary kept as proxies",
      "The dictionary \"CAEP_DICT\" was filed as an object of class CaepLostDictionary, which is no dictionary: it is "
      "made anew from the objects read",
      "object(s) of the add-in that its dictionaries no longer listed are listed there again"}},
    {"AnalysisModelsOfUnknownClass",
     "beam_Model",
     fileUnderUnknownClass,
     {"1 object(s) of class CaepLostDictionary kept as proxies",
      "The dictionary \"ANALYSIS_MODELS\" of \"CAEP_DICT\" was filed as an object of class CaepLostDictionary, which "
      "is no dictionary: it is made anew from the objects read",
      "1 object(s) of the add-in that its dictionaries no longer listed are listed there again"}},
};

class StoreDictionaryScriptTest : public ::testing::TestWithParam<DictionaryDamage> {};

INSTANTIATE_TEST_SUITE_P(Damages, StoreDictionaryScriptTest, ::testing::ValuesIn(kDictionaryDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// The largest von Mises stress each showing of the results window gave, in order.
std::vector<double> shownStressMaxima(const std::string& output) {
  static const std::regex range(R"(Stress \(Von Mises\) \[N/m\^2\]\s+Min \S+  Max (\S+))");
  std::vector<double> maxima;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), range); it != std::sregex_iterator(); ++it)
    maxima.push_back(std::stod((*it)[1]));
  return maxima;
}

TEST_P(StoreDictionaryScriptTest, OpenRebuildsTheDictionaryAndTheResultSetStillOpens) {
  const DictionaryDamage& c = GetParam();
  ASSERT_TRUE(fs::exists(madeWithResults()));
  TempDir dir;
  fs::copy_file(madeWithResults(), dir / "beam.dwg");
  fs::copy(madeWithResults().parent_path() / "beam", dir / "beam");
  int damaged = 0;
  damageDrawing(dir / "beam.dwg", [&](std::string& name, int, std::string& fields) {
    if (name != "AcDbDictionary" || fields.find(c.holds) == std::string::npos) return;
    c.damage(name, fields);
    ++damaged;
  });
  ASSERT_EQ(damaged, 1);

  const std::string showSet =
      "CAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE \"beam/beam_Model*/static_beam*\"\n"
      "@menu Close\nWINDOWS show \"Results Processor\"\n";
  const ProgramRun run = runHostScript(dir, kestrum::test::arxLoadLines() + "OPEN beam.dwg\n" + showSet +
                                                "QSAVE\nCLOSE\nOPEN beam.dwg\n" + showSet + "QUIT\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* refused : {"General Error", "; ignored", "failed"})
    EXPECT_FALSE(has(run.output, refused)) << refused << "\n" << run.output;
  const std::size_t reopened = run.output.find("Command: OPEN beam.dwg", run.output.find("Command: CLOSE"));
  ASSERT_NE(reopened, std::string::npos) << run.output;
  const std::string first = run.output.substr(0, reopened), second = run.output.substr(reopened);
  for (const std::string& told : c.told) EXPECT_TRUE(has(first, told)) << told << "\n" << first;
  for (const char* said : {"Skipped", "listed there again", "dictionary again", "could not be read", "made anew"})
    EXPECT_FALSE(has(second, said)) << said << "\n" << second;
  // The static bar's root: F L / (b h^2 / 6) = 120 MPa, shown from the data file both times.
  const std::vector<double> maxima = shownStressMaxima(run.output);
  ASSERT_EQ(maxima.size(), 2u) << run.output;
  for (double maximum : maxima) EXPECT_NEAR(maximum, 120e6, 0.005 * 120e6);
}

// A drawing with results saved under another name by a host without the add-in, where its stored
// objects are proxies: the data files beside it are copied beside the new name before the drawing
// is written, and said so, so that the copy opened with the add-in shows its results from its own
// folder. A file of that name already there with other bytes, or a disk that fills while copying,
// refuses the save with the file and the reason, and leaves neither drawing nor copies.
struct ForeignSave {
  const char* name;
  bool fileInTheWay;  // the new folder already holds the data file's name, with other bytes
  const char* fault;  // writes whose target ends so fail as on a full disk; "" for none
  const char* told;   // what SAVEAS says
  bool saved;
};

void PrintTo(const ForeignSave& c, std::ostream* out) { *out << c.name; }

const ForeignSave kForeignSaves[] = {
    {"Carried", false, "", "Copied 1 file(s) from ", true},
    {"AFileInTheWay", true, "", "is there already and is not the file of that name beside the drawing", false},
    {"FullDisk", false, ".kres", "No space left on device", false},
};

class StoreForeignSaveScriptTest : public ::testing::TestWithParam<ForeignSave> {};

INSTANTIATE_TEST_SUITE_P(Saves, StoreForeignSaveScriptTest, ::testing::ValuesIn(kForeignSaves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StoreForeignSaveScriptTest, TheResultsFilesGoWithTheDrawingOrTheSaveIsRefused) {
  const ForeignSave& c = GetParam();
  ASSERT_TRUE(fs::exists(madeWithResults()));
  TempDir dir;
  fs::copy_file(madeWithResults(), dir / "beam.dwg");
  fs::copy(madeWithResults().parent_path() / "beam", dir / "beam");
  std::vector<std::string> data;
  for (const auto& entry : fs::directory_iterator(dir / "beam")) data.push_back(entry.path().filename().string());
  ASSERT_EQ(data.size(), 1u) << "one result set, one data file";
  if (c.fileInTheWay) {
    fs::create_directory(dir / "copy");
    std::ofstream(dir / "copy" / data[0]) << "another drawing's results\n";
  }
  ProgramRun saved;
  {
    const std::optional<kestrum::test::ScopedWriteFault> fault =
        *c.fault ? std::make_optional<kestrum::test::ScopedWriteFault>(c.fault) : std::nullopt;
    saved = runHostScript(dir, "OPEN beam.dwg\nSAVEAS copy.dwg\nQUIT\n");
  }
  EXPECT_TRUE(has(saved.output, "kept as proxies: the application that defines it is not loaded")) << saved.output;
  EXPECT_TRUE(has(saved.output, c.told)) << saved.output;
  EXPECT_EQ(fs::exists(dir / "copy.dwg"), c.saved) << saved.output;
  EXPECT_EQ(saved.exitCode, c.saved ? 0 : 1) << saved.output;
  if (!c.saved) {
    EXPECT_TRUE(has(saved.output, "Cannot save \"copy.dwg\": the files beside the drawing, in " +
                                      (dir / "beam").string() +
                                      ", which its objects of an application that is not "
                                      "loaded may name, could not be copied to " +
                                      (dir / "copy").string()))
        << saved.output;
    if (c.fileInTheWay)
      EXPECT_EQ(kestrum::test::readFile(dir / "copy" / data[0]), "another drawing's results\n");
    else
      EXPECT_FALSE(fs::exists(dir / "copy")) << "what was made is taken back";
    return;
  }
  EXPECT_TRUE(has(saved.output, "Copied 1 file(s) from " + (dir / "beam").string() + " to " + (dir / "copy").string()))
      << saved.output;
  EXPECT_EQ(kestrum::test::readFile(dir / "copy" / data[0]), kestrum::test::readFile(dir / "beam" / data[0]));
  // The copy alone: the original's folder is gone, so what it shows comes from its own.
  fs::remove_all(dir / "beam");
  const ProgramRun opened = runHostScript(
      dir, kestrum::test::arxLoadLines() +
               "OPEN copy.dwg\nCAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE \"copy/beam_Model*/static_beam*\"\n"
               "@menu Close\nWINDOWS show \"Results Processor\"\nQUIT\n");
  EXPECT_EQ(opened.exitCode, 0) << opened.output;
  EXPECT_FALSE(has(opened.output, "No such file")) << opened.output;
  // The static bar's root: F L / (b h^2 / 6) = 120 MPa.
  const std::vector<double> maxima = shownStressMaxima(opened.output);
  ASSERT_EQ(maxima.size(), 1u) << opened.output;
  EXPECT_NEAR(maxima[0], 120e6, 0.005 * 120e6);
}

}  // namespace
