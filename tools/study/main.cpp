// study: runs one analysis described in a text file through the engine and prints its summary.
//   study FILE [WORK_FOLDER]
// The work folder keeps the deck, the solver's files and results; by default it is FILE's name with
// ".work" in the engine's scratch folder, which must be there (shipped studies under data/ are only
// read); an empty name is refused. Phases and the solver's progress go to the error stream, the
// summary to the output. Exit status: 0 done, 1 bad input (a mesh refused before meshing, a
// missing scratch folder included), 2 the analysis failed (an optimisation that left no usable
// design, or whose cycle failed, and an adaptive run that ended above its target included).
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

#include "Study.h"
#include "amg/CaeConfig.h"
#include "kestrum/text.h"

namespace {

// Study files are a few lines; anything near this is not one.
constexpr std::uintmax_t kMaxStudyBytes = 1 << 20;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: study FILE [WORK_FOLDER]\n";
    return 1;
  }
  // Settings that could not be read would leave the run to the defaults (its folders, the solver).
  if (const std::string failure = CaeConfig::ReadFailure(); !failure.empty()) {
    std::cerr << "study: the configuration file " << CaeConfig::FilePath().string() << " was not read: " << failure
              << "; nothing was run\n";
    return 1;
  }
  const std::filesystem::path file = argv[1];
  if (argc == 3 && std::string_view(argv[2]).empty()) {
    std::cerr << "study: the work folder is an empty name; leave it out to work in the scratch directory\n";
    return 1;
  }
  const kestrum::Result<std::string> text = kestrum::ReadWholeFile(file, kMaxStudyBytes);
  if (!text) {
    std::cerr << "study: " << text.problem().Describe() << "\n";
    return 1;
  }
  const kestrum::Result<study::Description> description = study::ParseStudy(*text, file);
  if (!description) {
    std::cerr << "study: " << description.problem().Describe() << "\n";
    return 1;
  }
  if (const kestrum::Status checked = study::CheckBeforeMeshing(*description); !checked) {
    std::cerr << "study: " << checked.problem().Describe() << "\n";
    return 1;
  }
  std::filesystem::path work;
  if (argc == 3) {
    work = argv[2];
  } else {
    const std::filesystem::path folder = CaeConfig::ScratchDirectory().value_or(std::filesystem::temp_directory_path());
    // A scratch directory that is set is not made here: a missing one is most likely mistyped.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
      std::cerr << "study: the scratch directory " << folder.string() << " (the setting Scratch Directory) "
                << (std::filesystem::exists(folder, error) ? "is not a folder" : "does not exist")
                << "; make it, change the setting, or give a work folder after the study file\n";
      return 1;
    }
    work = folder / (file.filename().string() + ".work");
  }
  std::cout << "Work folder: " << work.string() << "\n" << std::flush;
  const kestrum::Result<study::Summary> summary = study::Run(*description, work, &std::cerr);
  if (!summary) {
    std::cout << "Study failed: " << summary.problem().Describe() << "\n";
    return 2;
  }
  std::cout << study::Format(*summary);
  return study::ExitStatus(*summary);
}
