// A Concept job's files: its deck, made into each cycle's deck (the design elements put in their
// material groups), and a cycle's results file, to which the design's densities are added. The
// input holds the deck and then the results file (see kestrum::fuzz::Files); the design elements
// are the solid elements of the results file's mesh. Whatever they hold: no crash; a refusal always
// has a reason; a cycle's deck keeps the deck's mesh and analysis step (the results import's deck
// scan finds the same in both), and results with densities still read as the results did.
#include <filesystem>
#include <string>
#include <vector>

#include "amg/CaeUnit.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "fea/OptConceptJob.h"
#include "fuzz_support.h"

namespace {

bool Solid(int type) {
  return type == FerMesh::kHex8 || type == FerMesh::kWedge6 || type == FerMesh::kTet4 || type == FerMesh::kHex20 ||
         type == FerMesh::kWedge15 || type == FerMesh::kTet10;
}

bool Reads(const std::filesystem::path& frd) {
  FerResultSet set(CaeString("Fuzz"));
  return static_cast<bool>(FrdReader::Read(frd.string(), AnlStress, CaeUnitSystem(), set));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> files = kestrum::fuzz::Files(data, size, 2);
  const auto deckPath = kestrum::fuzz::WriteText(files[0], "job.inp");
  const auto frdPath = kestrum::fuzz::WriteText(files[1], "job_cycle.frd");
  std::vector<OptConceptElement> elements;
  if (const auto mesh = FrdReader::ReadMesh(frdPath.string())) {
    for (int e = 0; e < mesh->NumElements(); ++e)
      if (Solid(mesh->elementTypes[static_cast<size_t>(e)])) {
        OptConceptElement element;
        element.id = mesh->elementIds[static_cast<size_t>(e)];
        element.volume = 1.0 + e % 3;
        elements.push_back(element);
      }
  }
  std::vector<long> ids;
  std::vector<int> group;
  std::vector<double> densities;
  for (size_t i = 0; i < elements.size(); ++i) {
    ids.push_back(elements[i].id);
    group.push_back(static_cast<int>(i % 2));
    densities.push_back(i % 2 ? 1.0 : 1e-3);
  }

  if (const auto cycle = OptConceptCycleDeck(files[0], ids, group, {1.0, 1e-3}); !cycle) {
    if (cycle.problem().message.empty()) kestrum::fuzz::Fail("a deck refused for a cycle gave no reason");
  } else {
    const auto before = FrdReader::CheckAgainstDeck(frdPath.string(), deckPath.string());
    const auto after =
        FrdReader::CheckAgainstDeck(frdPath.string(), kestrum::fuzz::WriteText(*cycle, "job_cycle.inp").string());
    if (static_cast<bool>(before) != static_cast<bool>(after) || (before && *before != *after))
      kestrum::fuzz::Fail("a cycle's deck has another mesh or step than its job's deck");
  }

  if (const auto with = OptConceptResultsWithDensities(frdPath, elements, densities); !with) {
    if (with.problem().message.empty()) kestrum::fuzz::Fail("results refused for the densities gave no reason");
  } else if (Reads(kestrum::fuzz::WriteText(files[1], "job.frd")) &&
             !Reads(kestrum::fuzz::WriteText(*with, "job.frd"))) {
    // Both read beside the job's deck, whose requests (reactions, printed output) the reader
    // checks the results against: a cycle's deck beside the first would not be the same check.
    kestrum::fuzz::Fail("results with the densities added no longer read");
  }
  return 0;
}
