// Results are checked every time they are read: the shipped plate solved once (its job recorded
// what its check read), its drawing saved, then its files changed the way a slip or a hand edit
// changes them, the drawing opened again and its job listed and opened as a designer does. What no
// longer matches fails the job as the drawing's jobs are first listed, or is refused when opened,
// with the reason, and the line fails, so that the script's exit status tells of it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fea/FileIdentity.h"
#include "results_file_text.h"
#include "running_host.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using kestrum::test::ProgramRun;
using kestrum::test::RunningHost;
using kestrum::test::TempDir;

// The text of the host's output from `from` on.
std::string After(const std::string& output, const std::string& from) {
  const std::size_t at = output.find(from);
  return at == std::string::npos ? std::string() : output.substr(at);
}

// The host's closing report of failed lines; empty when none failed.
std::string FailedLines(const std::string& output) { return After(output, "cadhost: "); }

// The plate of data/demo/solve_plate.scr, solved once for every test of the program: its drawing
// plate.dwg and its job's folder in the scratch folder of a configuration of the test's own.
class ResultsCheckScript : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    fs::create_directories(*dir_ / "scratch");
    configuration_ = *dir_ / "kestrum.ini";
    std::ofstream(configuration_) << "[User]\nScratch Directory=" << (*dir_ / "scratch").string() << "\n";
    if (const char* previous = std::getenv("KESTRUM_CONFIG")) previousConfiguration_ = previous;
    setenv("KESTRUM_CONFIG", configuration_.c_str(), 1);
    solve_ = new ProgramRun(kestrum::test::runHostScript(
        *dir_, kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_EXPLORER") +
                   "SAVEAS plate.dwg\nQUIT\nN\n"));
    for (const fs::directory_entry& entry : fs::directory_iterator(*dir_ / "scratch"))
      if (fs::exists(entry.path() / "PlateJob1.frd")) jobFolder_ = entry.path();
    solved_ = kestrum::test::filesIn(jobFolder_);
    drawing_ = kestrum::test::readFile(*dir_ / "plate.dwg");
  }
  static void TearDownTestSuite() {
    if (previousConfiguration_.empty())
      unsetenv("KESTRUM_CONFIG");
    else
      setenv("KESTRUM_CONFIG", previousConfiguration_.c_str(), 1);
    delete solve_;
    delete dir_;
  }

  // Every test starts from the solved drawing and job files, whatever the one before changed.
  void SetUp() override {
    ASSERT_EQ(solve_->exitCode, 0) << solve_->output;
    ASSERT_FALSE(jobFolder_.empty()) << "no job folder in " << (*dir_ / "scratch");
    fs::create_directories(jobFolder_);
    for (const auto& [name, bytes] : solved_) std::ofstream(jobFolder_ / name, std::ios::binary) << bytes;
    std::ofstream(*dir_ / "plate.dwg", std::ios::binary) << drawing_;
  }

  static ProgramRun Run(const std::string& lines) {
    return kestrum::test::runHostScript(*dir_, kestrum::test::arxLoadLines() + lines);
  }
  static std::string Solved(const std::string& name) { return solved_.at(name); }
  static void Replace(const std::string& name, const std::string& bytes) {
    std::ofstream(jobFolder_ / name, std::ios::binary | std::ios::trunc) << bytes;
  }

  static inline TempDir* dir_ = nullptr;
  static inline fs::path configuration_;
  static inline std::string previousConfiguration_;
  static inline ProgramRun* solve_ = nullptr;
  static inline fs::path jobFolder_;
  static inline std::map<std::string, std::string> solved_;
  static inline std::string drawing_;
};

// The job opened from the Explorer of the reopened drawing as solved shows the solver's answer, its
// largest von Mises stress within 5 % of the hole's closed form (Kt = 2 + (1 - d/W)^3 = 2.343 on
// the net section's 1000 N / (70 x 10 mm^2): 3.347 N/mm^2).
//
// The data of the results shown are kept beside the drawing when it is saved. Changed since (a
// value doubled, the file's checksum made right: it agrees with itself), the file is refused when
// the drawing is opened again and the set shown, and the line fails; before, the changed value
// was shown without a word. One test, so that both share the one solve.
TEST_F(ResultsCheckScript, ResultsChangedAfterTheSolveAreRefusedWhenOpened) {
  {
    SCOPED_TRACE("as solved");
    const ProgramRun run =
        Run("OPEN plate.dwg\nCAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE \"Analysis Job PlateJob1: Completed\"\n"
            "@menu Close\nWINDOWS show \"Results Processor\"\nQUIT\nN\n");
    const std::string shown = After(run.output, "window \"Results Processor\"");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::size_t max = shown.find("  Max ");
    ASSERT_NE(max, std::string::npos) << shown;
    EXPECT_NEAR(std::stod(shown.substr(max + 6)), 3.347, 0.05 * 3.347) << shown;
    EXPECT_EQ(run.output.find("could not be read"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("The analysis PlateJob1 failed"), std::string::npos) << run.output;
  }

  SCOPED_TRACE("the results data file");
  SetUp();
  const ProgramRun saved =
      Run("OPEN plate.dwg\nCAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE \"Analysis Job PlateJob1: Completed\"\n"
          "@menu Close\nSAVEAS shown.dwg\nQUIT\n");
  ASSERT_EQ(saved.exitCode, 0) << saved.output;
  fs::path data;
  for (const fs::directory_entry& entry : fs::directory_iterator(*dir_ / "shown"))
    if (entry.path().extension() == ".kres") data = entry.path();
  ASSERT_FALSE(data.empty()) << saved.output;
  const std::string show =
      "OPEN shown.dwg\nCAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE PlateStress*\n@click IDOK\n@menu Close\n"
      "WINDOWS show \"Results Processor\"\nQUIT\n";

  std::string bytes = kestrum::test::readFile(data);
  // The file ends with the restraints' reaction totals (x, y, z of each), then the checksum (8
  // bytes): the x force of the one restraint, which carries the plate's 1000 N load.
  const std::size_t last = bytes.size() - 8 - 3 * 8;
  double value = 0;
  std::memcpy(&value, bytes.data() + last, 8);
  ASSERT_NEAR(std::abs(value), 1000, 1) << "the layout of the data file's end";
  value *= 2;
  std::memcpy(bytes.data() + last, &value, 8);
  const std::uint64_t checksum = Fnv1a64(std::string_view(bytes).substr(0, bytes.size() - 8));
  std::memcpy(bytes.data() + bytes.size() - 8, &checksum, 8);
  std::ofstream(data, std::ios::binary | std::ios::trunc) << bytes;

  const ProgramRun run = Run(show);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const std::string box = After(run.output, "message box [Kestrum Inside] The results ");
  const std::string reason =
      "could not be read: the result data file has changed (its size is the same, its bytes are not): it is not the "
      "file the drawing was saved with";
  EXPECT_NE(box.find(reason), std::string::npos) << run.output;
  EXPECT_NE(FailedLines(run.output).find(reason), std::string::npos) << run.output;
}

// Each kind of the job's files changed or gone after the drawing was saved: opened again, the
// Explorer lists the job Failed with the reason in the box and the failed line (which file, how it
// changed, what the solve's check found and what the files give now), never Completed. Before, it
// listed "Analysis Job PlateJob1: Completed" until a double click refused the results, and after.
//
// Every node of the results file moved 1 mm along x (the file's own columns and digits, so that
// only the positions differ) passes every other check: without the check of the nodes' positions the
// reason names only the changed bytes. The files fail that check, which names a node 1 mm from where
// the deck puts it.
TEST_F(ResultsCheckScript, AJobWhoseFilesChangedSinceTheSaveIsListedFailedWithWhy) {
  const std::string frd = Solved("PlateJob1.frd"), dat = Solved("PlateJob1.dat"), inp = Solved("PlateJob1.inp");
  const auto meshMovedBy = [&](double x) {
    return kestrum::test::ChangedBlock(
        frd, "2C", [x](long, const std::array<double, 3>&, std::vector<double>& at) { at[0] += x; });
  };
  // The mesh written again unmoved is the solver's file byte for byte: the format is the file's own.
  ASSERT_TRUE(meshMovedBy(0.0) == frd) << "the results file's nodes are not written as the solver writes them";
  struct Row {
    const char* what;
    std::function<void()> damage;
    std::vector<std::string> said;  // in the box and the failed line
    std::string figureLabel = "";   // a figure of the box after this label, within 1 % of `figure`
    double figure = 0.0;
  };
  const Row rows[] = {
      {"every node of the results file 1 mm along x",
       [&] { Replace("PlateJob1.frd", meshMovedBy(1e-3)); },
       {"PlateJob1.frd has changed (its size is the same, its bytes are not).",
        "The files now fail that check: the nodes of PlateJob1.frd are not where the deck PlateJob1.inp puts them: "
        "node "},
       ") m, ",
       1e-3},
      {"the displacements doubled",
       [&] { Replace("PlateJob1.frd", kestrum::test::ScaledBlock(frd, "DISP", 2)); },
       {"PlateJob1.frd has changed (its size is the same, its bytes are not).",
        "The solve's check found in result case 1 loads of 1000, 0, 0 N against support reactions of -1000",
        "The files now fail that check: Result case 1: the work of the loads on the computed displacements"}},
      {"the stresses doubled",
       [&] { Replace("PlateJob1.frd", kestrum::test::ScaledBlock(frd, "STRESS", 2)); },
       {"PlateJob1.frd has changed (its size is the same, its bytes are not)."}},
      {"the printed output cut to 80 %",
       [&] { Replace("PlateJob1.dat", dat.substr(0, dat.size() * 8 / 10)); },
       {"PlateJob1.dat has changed: ", " bytes then, ",
        "The files now fail that check: the results cannot be checked: the solver's printed output cannot be read to "
        "its end"}},
      {"the deck edited",
       [&] { Replace("PlateJob1.inp", inp + "** edited by hand\n"); },
       {"PlateJob1.inp has changed: "}},
      {"the results file removed", [&] { fs::remove(jobFolder_ / "PlateJob1.frd"); }, {"PlateJob1.frd is missing"}},
      {"the job's folder removed",
       [&] { fs::remove_all(jobFolder_); },
       {"PlateJob1.frd is missing; PlateJob1.dat is missing; PlateJob1.inp is missing."}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    r.damage();
    const ProgramRun run = Run("OPEN plate.dwg\nCAEP_EXPLORER\n@show\n@menu Close\nQUIT\nN\n");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string box = After(run.output, "message box [Kestrum Inside] The analysis PlateJob1 failed: ");
    const std::string failed = FailedLines(run.output);
    ASSERT_EQ(failed.rfind("cadhost: 1 line(s) failed:\n", 0), 0u) << run.output;
    const std::string reason =
        "its results can no longer be read: they are not the files the solve of PlateJob1 left and checked: ";
    EXPECT_NE(box.find(reason), std::string::npos) << run.output;
    EXPECT_NE(failed.find(reason), std::string::npos) << failed;
    for (const std::string& words : r.said) {
      EXPECT_NE(box.find(words), std::string::npos) << words << "\n" << box;
      EXPECT_NE(failed.find(words), std::string::npos) << words << "\n" << failed;
    }
    if (!r.figureLabel.empty()) {
      const std::string figure = After(box, r.figureLabel);
      ASSERT_FALSE(figure.empty()) << r.figureLabel << "\n" << box;
      EXPECT_NEAR(std::stod(figure.substr(r.figureLabel.size())), r.figure, 0.01 * r.figure) << box;
    }
    const std::string tree = After(run.output, "\n@show\n");
    EXPECT_NE(tree.find("Analysis Job PlateJob1: Failed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Analysis Job PlateJob1: Completed"), std::string::npos) << run.output;
  }
}

// Files changed after the reopened drawing listed its job Completed: the double click refuses the
// results, and the job then reads Failed. Before, it read Completed after the refusal too.
TEST_F(ResultsCheckScript, AJobWhoseFilesChangeAfterItWasListedReadsFailedOnceRefused) {
  RunningHost host(*dir_, kestrum::test::arxLoadLines() + "OPEN plate.dwg\nCAEP_EXPLORER\n@show\n@menu Close\n");
  ASSERT_TRUE(host.waitsAfter("CAEP_EXPLORER", 1)) << host.output();
  ASSERT_NE(host.output().find("Analysis Job PlateJob1: Completed"), std::string::npos) << host.output();
  Replace("PlateJob1.frd", kestrum::test::ScaledBlock(Solved("PlateJob1.frd"), "DISP", 2));
  ASSERT_TRUE(
      host.type("CAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE \"Analysis Job PlateJob1: Completed\"\n@click IDOK\n@show\n"
                "@menu Close\nQUIT\nN\n"));
  const int status = host.ended();
  const std::string output = host.output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  EXPECT_NE(output.find("cadhost: 1 line(s) failed:"), std::string::npos) << "the refusal alone\n" << output;
  const std::size_t second = output.find("Command: CAEP_EXPLORER", output.find("Command: CAEP_EXPLORER") + 1);
  ASSERT_NE(second, std::string::npos) << output;
  const std::string after = output.substr(second);
  EXPECT_NE(after.find("could not be read: they are not the files the solve of PlateJob1 left and checked: "
                       "PlateJob1.frd has changed"),
            std::string::npos)
      << after;
  EXPECT_NE(After(after, "\n@show\n").find("Analysis Job PlateJob1: Failed"), std::string::npos) << after;
}

}  // namespace
