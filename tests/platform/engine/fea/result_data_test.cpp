// A result set's data file: a set written and read back into the drawing's description of it has
// the same mesh and values bit for bit; a damaged, foreign or mismatched file is refused with the
// reason and leaves the set as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "amg/CaeUnit.h"
#include "fea/FerResult.h"
#include "fea/FerResultData.h"
#include "fea/FileIdentity.h"
#include "fea/FrdReader.h"
#include "fea_fixture.h"
#include "solved_tets.h"
#include "test_env.h"

namespace {

using ResultDataTest = FeaTest;

// Two tetrahedra on five nodes; displacement by node over two subsets, stress by element.
void fill(FerResultSet& set) {
  auto mesh = std::make_shared<FerMesh>();
  mesh->nodeIds = {1, 2, 3, 4, 5};
  mesh->coordinates = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  mesh->elementIds = {10, 11};
  mesh->elementTypes = {FerMesh::kTet4, FerMesh::kTet4};
  mesh->elementStarts = {0, 4, 8};
  mesh->elementNodes = {1, 2, 3, 4, 2, 3, 4, 5};
  set.SetMesh(mesh);
  auto* displacement = new FerResult(FerQtyDisplacement);
  displacement->SetName(CaeString("Displacement"));
  std::vector<double> values;
  for (int i = 0; i < 5 * 4; ++i) values.push_back(0.1 * i + 1e-17);
  displacement->SetNodalData(0, {1, 2, 3, 4, 5}, values);
  for (double& v : values) v = -v / 3.0;
  displacement->SetNodalData(1, {1, 2, 3, 4, 5}, values);
  set.AddResult(displacement);
  auto* stress = new FerResult(FerQtyStress);
  stress->SetName(CaeString("Stress"));
  std::vector<double> tensor(2 * 10);
  for (std::size_t i = 0; i < tensor.size(); ++i) tensor[i] = 1e6 * std::sqrt(static_cast<double>(i + 1));
  stress->SetElementData(0, {10, 11}, tensor);
  set.AddResult(stress);
  set.SetReactionTotals(1,
                        {{CaeString("Left end"), {-612.5 + 1e-13, 0.25, -1e-9}}, {CaeString("Hole"), {-387.5, 0, 3}}});
}

// The bytes the reaction totals of fill() take at the end of its file, before the checksum: the
// subset count, the second subset's entry count and its two entries (name and three values each).
constexpr std::size_t kFillTotalsBytes = 4 + 8 + 8 + (4 + 8 + 3 * 8) + (4 + 4 + 3 * 8);

// The set as the drawing describes it: the same results by name and type, no values, no mesh.
void describe(FerResultSet& set) {
  for (const char* name : {"Displacement", "Stress"}) {
    auto* result = new FerFileResult(FerResult::NameToType(CaeString(name)));
    result->SetName(CaeString(name));
    set.AddResult(result);
  }
}

std::string bytesOf(const std::filesystem::path& path) { return kestrum::test::readFile(path); }

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The checksum the file ends with (the engine's FNV-1a), recomputed after a change to the body.
void reseal(std::string& bytes) {
  const std::uint64_t hash = Fnv1a64(std::string_view(bytes).substr(0, bytes.size() - 8));
  std::memcpy(bytes.data() + bytes.size() - 8, &hash, 8);
}

// The checksum is the standard 64-bit FNV-1a, the one function every writer and reader of the file
// (and the tests and fuzz target that reseal it) computes it with: the published test vectors.
TEST(ResultDataChecksum, IsTheStandardFnv1aOfTheBytes) {
  const struct {
    const char* bytes;
    std::uint64_t hash;
  } vectors[] = {{"", 0xcbf29ce484222325ull}, {"a", 0xaf63dc4c8601ec8cull}, {"foobar", 0x85944171f73967e8ull}};
  for (const auto& v : vectors) EXPECT_EQ(Fnv1a64(v.bytes), v.hash) << '"' << v.bytes << '"';
}

TEST_F(ResultDataTest, ASetWrittenAndReadBackHasTheSameMeshAndValues) {
  kestrum::test::TempDir dir;
  FerResultSet original(CaeString("Static"));
  fill(original);
  ASSERT_TRUE(FerResultData::Write(dir / "static.kres", original));

  FerResultSet restored(CaeString("Static"));
  describe(restored);
  const kestrum::Status read = FerResultData::Read(dir / "static.kres", restored);
  ASSERT_TRUE(read) << read.problem().Describe();
  ASSERT_NE(restored.Mesh(), nullptr);
  EXPECT_EQ(restored.Mesh()->nodeIds, original.Mesh()->nodeIds);
  EXPECT_EQ(restored.Mesh()->coordinates, original.Mesh()->coordinates);
  EXPECT_EQ(restored.Mesh()->elementTypes, original.Mesh()->elementTypes);
  EXPECT_EQ(restored.Mesh()->elementStarts, original.Mesh()->elementStarts);
  EXPECT_EQ(restored.Mesh()->elementNodes, original.Mesh()->elementNodes);
  FerResult* d0 = original.FindResult(FerQtyDisplacement);
  FerResult* d1 = restored.FindResult(FerQtyDisplacement);
  ASSERT_EQ(d1->NumNodalSubsets(), 2);
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(d1->NodeIds(s), d0->NodeIds(s));
    EXPECT_EQ(d1->NodeValues(s), d0->NodeValues(s)) << "exact, not rounded";
  }
  FerResult* s1 = restored.FindResult(FerQtyStress);
  ASSERT_EQ(s1->NumElementSubsets(), 1);
  EXPECT_EQ(s1->ElementIds(0), original.FindResult(FerQtyStress)->ElementIds(0));
  EXPECT_EQ(s1->ElementValues(0), original.FindResult(FerQtyStress)->ElementValues(0));
  // The restraints' reaction totals, by subset: the second subset's, the first has none.
  ASSERT_EQ(restored.NumReactionSubsets(), 2);
  EXPECT_TRUE(restored.ReactionTotals(0).empty());
  const std::vector<FerResultSet::RestraintReaction>& totals = restored.ReactionTotals(1);
  ASSERT_EQ(totals.size(), 2u);
  for (std::size_t r = 0; r < 2; ++r) {
    EXPECT_EQ(totals[r].restraint, original.ReactionTotals(1)[r].restraint);
    EXPECT_EQ(totals[r].force, original.ReactionTotals(1)[r].force) << "exact, not rounded";
  }
}

TEST_F(ResultDataTest, ASetWithoutAMeshIsNotWrittenAndAnUnwritableFileLeavesNothing) {
  kestrum::test::TempDir dir;
  FerResultSet empty(CaeString("Empty"));
  describe(empty);
  EXPECT_FALSE(FerResultData::Write(dir / "empty.kres", empty));
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.kres"));
  FerResultSet full(CaeString("Full"));
  fill(full);
  EXPECT_FALSE(FerResultData::Write(dir / "no" / "such" / "full.kres", full));
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

// Where each damage lies in a file written from fill(): the header is 12 bytes, then the node
// count (8), the five node ids (40) and fifteen coordinates (120).
struct Damage {
  const char* what;
  std::function<void(std::string&)> apply;
  const char* reason;
};

TEST_F(ResultDataTest, ADamagedFileIsRefusedWithItsReasonAndTheSetStaysAsItWas) {
  kestrum::test::TempDir dir;
  FerResultSet original(CaeString("Static"));
  fill(original);
  ASSERT_TRUE(FerResultData::Write(dir / "good.kres", original));
  const std::string good = bytesOf(dir / "good.kres");
  auto put64 = [](std::string& b, std::size_t at, std::uint64_t v) { std::memcpy(b.data() + at, &v, 8); };
  const Damage damages[] = {
      {"empty", [](std::string& b) { b.clear(); }, "not a result data file"},
      {"another kind of file", [](std::string& b) { b[0] = 'X'; }, "not a result data file"},
      {"a flipped byte", [](std::string& b) { b[100] ^= 0x10; }, "checksum"},
      {"cut short", [](std::string& b) { b.resize(b.size() / 2); }, "checksum"},
      {"a later version",
       [&](std::string& b) {
         b[8] = 4;
         reseal(b);
       },
       "version"},
      {"an infinite reaction total",
       [&](std::string& b) {
         const double inf = std::numeric_limits<double>::infinity();
         std::memcpy(b.data() + b.size() - 8 - 8, &inf, 8);
         reseal(b);
       },
       "not a finite number"},
      {"a count of reaction totals past the file",
       [&](std::string& b) {
         put64(b, b.size() - 8 - kFillTotalsBytes + 4 + 8, std::uint64_t{1} << 60);
         reseal(b);
       },
       "count is larger than the file"},
      {"a node count past the file",
       [&](std::string& b) {
         put64(b, 12, std::uint64_t{1} << 60);
         reseal(b);
       },
       "count is larger than the file"},
      {"an infinite coordinate",
       [&](std::string& b) {
         const double inf = std::numeric_limits<double>::infinity();
         std::memcpy(b.data() + 12 + 8 + 40, &inf, 8);
         reseal(b);
       },
       "not a finite number"},
      {"a not-a-number coordinate",
       [&](std::string& b) {
         const double nan = std::numeric_limits<double>::quiet_NaN();
         std::memcpy(b.data() + 12 + 8 + 40 + 16, &nan, 8);
         reseal(b);
       },
       "not a finite number"},
      {"an unknown element type",
       [&](std::string& b) {
         const std::size_t types = 12 + 8 + 40 + 120 + 8 + 16;
         const std::int32_t unknown = 99;
         std::memcpy(b.data() + types, &unknown, 4);
         reseal(b);
       },
       "type the engine does not know"},
      // The renderer looks every corner up among the mesh's nodes: a missing one must stop here.
      {"an element naming a node the mesh lacks",
       [&](std::string& b) {
         const std::size_t firstCorner = 12 + 8 + 40 + 120 + 8 + 16 + 8 + 8;
         put64(b, firstCorner + 8 * 5, 99);
         reseal(b);
       },
       "element 11 names node 99, which the mesh does not hold"},
      {"bytes after the results",
       [&](std::string& b) {
         b.insert(b.size() - 8, "extra");
         reseal(b);
       },
       "more than its results"},
  };
  for (const Damage& damage : damages) {
    std::string bytes = good;
    damage.apply(bytes);
    writeBytes(dir / "bad.kres", bytes);
    FerResultSet set(CaeString("Static"));
    describe(set);
    const kestrum::Status read = FerResultData::Read(dir / "bad.kres", set);
    ASSERT_FALSE(read) << damage.what;
    EXPECT_NE(read.problem().message.find(damage.reason), std::string::npos)
        << damage.what << ": " << read.problem().message;
    EXPECT_EQ(set.Mesh(), nullptr) << damage.what;
    EXPECT_EQ(set.FindResult(FerQtyDisplacement)->NumNodalSubsets(), 0) << damage.what;
    EXPECT_EQ(set.NumReactionSubsets(), 0) << damage.what;
  }
}

TEST_F(ResultDataTest, AFileOfOtherResultsThanTheDrawingListsIsRefused) {
  kestrum::test::TempDir dir;
  FerResultSet original(CaeString("Static"));
  fill(original);
  ASSERT_TRUE(FerResultData::Write(dir / "good.kres", original));
  struct Case {
    const char* what;
    std::vector<const char*> names;
  };
  const Case cases[] = {{"one result fewer", {"Displacement"}},
                        {"one result more", {"Displacement", "Stress", "Temperature"}},
                        {"another order", {"Stress", "Displacement"}},
                        {"another quantity", {"Displacement", "Strain"}}};
  for (const Case& c : cases) {
    FerResultSet set(CaeString("Static"));
    for (const char* name : c.names) {
      auto* result = new FerFileResult(FerResult::NameToType(CaeString(name)));
      result->SetName(CaeString(name));
      set.AddResult(result);
    }
    const kestrum::Status read = FerResultData::Read(dir / "good.kres", set);
    ASSERT_FALSE(read) << c.what;
    EXPECT_NE(read.problem().message.find("other results than the drawing lists"), std::string::npos)
        << c.what << ": " << read.problem().message;
    EXPECT_EQ(set.Mesh(), nullptr) << c.what;
  }
}

TEST_F(ResultDataTest, ASetLoadsItsDataOnceAndSaysWhyWhenItCannot) {
  kestrum::test::TempDir dir;
  FerResultSet original(CaeString("Static"));
  fill(original);
  ASSERT_TRUE(FerResultData::Write(dir / "static.kres", original));

  FerResultSet unfiled(CaeString("Old"));
  describe(unfiled);
  EXPECT_FALSE(unfiled.LoadData());
  EXPECT_NE(unfiled.DataProblem().find("has no data filed with the drawing"), std::string::npos);

  FerResultSet missing(CaeString("Gone"));
  describe(missing);
  missing.SetDataFile(CaeString("gone.kres"));
  missing.SetDataFolder(dir.path().string());
  EXPECT_FALSE(missing.LoadData());
  EXPECT_NE(missing.DataProblem().find("could not be read"), std::string::npos) << missing.DataProblem();
  // Once the file is there and the folder is given again, the set loads.
  std::filesystem::copy_file(dir / "static.kres", dir / "gone.kres");
  EXPECT_FALSE(missing.LoadData()) << "a failure is not retried until the folder is set anew";
  missing.SetDataFolder(dir.path().string());
  EXPECT_TRUE(missing.LoadData()) << missing.DataProblem();
  EXPECT_EQ(missing.Mesh()->NumNodes(), 5);
  EXPECT_TRUE(missing.DataProblem().empty());
}

// A set as the solver's files give it (solved_tets.h): the displacements, and the element energies
// of the printed output beside the results file.
void readSolved(const kestrum::test::TempDir& dir, const std::vector<solved_tets::Row>& displacements, long announced,
                FerResultSet& set) {
  std::ofstream(dir / "solved.frd") << solved_tets::Frd(solved_tets::kLoaded, displacements, announced);
  std::ofstream(dir / "solved.dat") << solved_tets::Dat(solved_tets::kLoaded);
  ASSERT_TRUE(Succeeded(FrdReader::Read((dir / "solved.frd").string(), AnlStress, CaeUnitSystem(), set)));
}

// The drawing's description of `solved`: its results by name and type, without values.
void describeLike(FerResultSet& solved, FerResultSet& set) {
  for (FerResult* result = solved.FirstResult(); result; result = solved.NextResult())
    set.AddResult(new FerFileResult(result->QuantityType(), result->Name()));
}

// In a file written from readSolved(), the displacements come first: the header (12 bytes), the
// mesh of five nodes and two four-node elements, the result count, the result's name
// ("Displacement"), quantity, component count and subset count, then the subset: its entry
// count, five ids and five rows of four values.
constexpr std::size_t kSolvedMesh = 8 + 5 * 8 + 15 * 8 + 8 + 2 * 8 + 2 * 4 + 8 + 8 * 8;
constexpr std::size_t kDisplacementCount = 12 + kSolvedMesh + 4 + 4 + 12 + 4 + 4 + 4;
constexpr std::size_t kDisplacementIds = kDisplacementCount + 8, kDisplacementRows = kDisplacementIds + 5 * 8;
constexpr std::size_t kRowBytes = 4 * 8;

// A data file whose checksum is right is still checked against itself: a nodal quantity that
// covered the mesh must still cover it, and displacements must still give the strain energy with
// the solver's nodal forces. Before these checks each damaged file loaded without a word.
TEST_F(ResultDataTest, AFileThatDisagreesWithItselfIsRefusedThoughItsChecksumIsRight) {
  const std::vector<solved_tets::Row>& all = solved_tets::kLoaded.displacements;
  const std::vector<solved_tets::Row> firstThree(all.begin(), all.begin() + 3);
  auto doubled = [](std::string& b) {
    for (std::size_t i = 0; i < 5 * 4; ++i) {
      double v = 0;
      std::memcpy(&v, b.data() + kDisplacementRows + 8 * i, 8);
      v *= 2;
      std::memcpy(b.data() + kDisplacementRows + 8 * i, &v, 8);
    }
  };
  // Nodes 3 to 5 go, node 5 with the largest displacement among them.
  auto lastThreeCut = [](std::string& b) {
    b.erase(kDisplacementRows + 2 * kRowBytes, 3 * kRowBytes);
    b.erase(kDisplacementIds + 2 * 8, 3 * 8);
    const std::uint64_t two = 2;
    std::memcpy(b.data() + kDisplacementCount, &two, 8);
  };
  struct Case {
    const char* what;
    long announced;  // displacements in the results file the set was read from: 5, or the first 3
    std::function<void(std::string&)> damage;
    const char* why;  // empty: read
  };
  const Case cases[] = {
      {"as solved", 5, nullptr, ""},
      {"displacements doubled", 5, doubled,
       "result case 1: half the work of the solver's nodal forces on the displacements (1/2 f.u = 1.46"},
      {"three of five nodes' displacements cut out", 5, lastThreeCut,
       "the Displacement of result case 1 misses 3 of the mesh's 5 nodes (node 3 among them)"},
      {"displacements given at three nodes by design", 3, nullptr, ""},
  };
  for (const Case& c : cases) {
    kestrum::test::TempDir dir;
    FerResultSet solved(CaeString("Static"));
    readSolved(dir, c.announced == 5 ? all : firstThree, c.announced, solved);
    ASSERT_TRUE(FerResultData::Write(dir / "static.kres", solved)) << c.what;
    std::string bytes = bytesOf(dir / "static.kres");
    if (c.damage) {
      c.damage(bytes);
      reseal(bytes);
      writeBytes(dir / "static.kres", bytes);
    }
    FerResultSet set(CaeString("Static"));
    describeLike(solved, set);
    const kestrum::Status read = FerResultData::Read(dir / "static.kres", set);
    if (!*c.why) {
      ASSERT_TRUE(read) << c.what << ": " << read.problem().Describe();
      EXPECT_EQ(set.FindResult(FerQtyDisplacement)->NodeValues(0), solved.FindResult(FerQtyDisplacement)->NodeValues(0))
          << c.what;
      continue;
    }
    EXPECT_FALSE(read) << c.what << ": read";
    if (read) continue;
    EXPECT_NE(read.problem().message.find("the result data file is damaged: " + std::string(c.why)), std::string::npos)
        << c.what << ": " << read.problem().message;
    EXPECT_EQ(set.Mesh(), nullptr) << c.what;
    EXPECT_EQ(set.FindResult(FerQtyDisplacement)->NumNodalSubsets(), 0) << c.what;
  }
}

// What identifies the file written goes with the set into the drawing; the file read back must be
// that one. A stress doubled and the checksum made right agrees with itself and was taken as it
// stood: where the set recorded the file, it is refused now. A set that recorded nothing (its
// drawing saved before sets did) reads the file as it stands.
TEST_F(ResultDataTest, AFileChangedSinceItWasWrittenIsRefusedWhereTheSetRecordedIt) {
  kestrum::test::TempDir dir;
  FerResultSet original(CaeString("Static"));
  fill(original);
  const kestrum::Result<FileIdentity> written = FerResultData::Write(dir / "static.kres", original);
  ASSERT_TRUE(written);
  const std::string bytes = bytesOf(dir / "static.kres");
  EXPECT_EQ(*written, IdentityOfBytes(bytes));
  // The last stress value: before the count of nodal force subsets (4 bytes), the reaction totals
  // and the checksum.
  std::string doubled = bytes;
  const std::size_t last = doubled.size() - 8 - kFillTotalsBytes - 4 - 8;
  double stress = 0;
  std::memcpy(&stress, doubled.data() + last, 8);
  stress *= 2;
  std::memcpy(doubled.data() + last, &stress, 8);
  reseal(doubled);
  struct Case {
    const char* what;
    const std::string& file;
    std::optional<FileIdentity> recorded;
    const char* why;  // empty: read
  };
  const Case cases[] = {
      {"as written, recorded", bytes, *written, ""},
      {"a stress doubled, recorded", doubled, *written,
       "the result data file has changed (its size is the same, its bytes are not): it is not the file the drawing "
       "was saved with"},
      {"a stress doubled, nothing recorded", doubled, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    writeBytes(dir / "static.kres", c.file);
    FerResultSet set(CaeString("Static"));
    describe(set);
    set.SetDataIdentity(c.recorded);
    const kestrum::Status read = FerResultData::Read(dir / "static.kres", set);
    if (!*c.why) {
      ASSERT_TRUE(read) << c.what << ": " << read.problem().Describe();
      EXPECT_EQ(set.FindResult(FerQtyStress)->ElementValues(0).back(), c.recorded ? stress / 2 : stress) << c.what;
      continue;
    }
    ASSERT_FALSE(read) << c.what;
    EXPECT_NE(read.problem().message.find(c.why), std::string::npos) << c.what << ": " << read.problem().message;
    EXPECT_EQ(set.Mesh(), nullptr) << c.what;
  }
}

// Files written before the marks of covering the mesh and the nodal forces (version 1) still read.
TEST_F(ResultDataTest, AFileOfTheFirstVersionIsStillRead) {
  kestrum::test::TempDir dir;
  FerResultSet original(CaeString("Static"));
  fill(original);
  ASSERT_TRUE(FerResultData::Write(dir / "static.kres", original));
  std::string bytes = bytesOf(dir / "static.kres");
  // fill()'s file: the mesh (as readSolved()'s, with ids 10 and 11), the displacements' two
  // subsets, each followed by its mark, the stress, then the count of force subsets (none) and the
  // reaction totals.
  constexpr std::size_t firstMark = kDisplacementRows + 5 * kRowBytes;
  constexpr std::size_t secondMark = firstMark + 1 + 8 + 5 * 8 + 5 * kRowBytes;
  ASSERT_EQ(bytes[firstMark], 1);
  ASSERT_EQ(bytes[secondMark], 1);
  bytes.erase(bytes.size() - 8 - kFillTotalsBytes - 4, kFillTotalsBytes + 4);
  bytes.erase(secondMark, 1);
  bytes.erase(firstMark, 1);
  bytes[8] = 1;
  reseal(bytes);
  writeBytes(dir / "first.kres", bytes);
  FerResultSet set(CaeString("Static"));
  describe(set);
  const kestrum::Status read = FerResultData::Read(dir / "first.kres", set);
  ASSERT_TRUE(read) << read.problem().Describe();
  EXPECT_EQ(set.FindResult(FerQtyDisplacement)->NodeValues(1), original.FindResult(FerQtyDisplacement)->NodeValues(1));
  EXPECT_EQ(set.FindResult(FerQtyStress)->ElementValues(0), original.FindResult(FerQtyStress)->ElementValues(0));

  // Without marks its values must still name the mesh's nodes: written again, such a set would not
  // read back.
  const std::int64_t stranger = 10000;
  std::memcpy(bytes.data() + kDisplacementIds, &stranger, sizeof stranger);
  reseal(bytes);
  writeBytes(dir / "stranger.kres", bytes);
  FerResultSet refused(CaeString("Static"));
  describe(refused);
  const kestrum::Status strangerRead = FerResultData::Read(dir / "stranger.kres", refused);
  ASSERT_FALSE(strangerRead);
  EXPECT_NE(strangerRead.problem().message.find("the mesh does not hold (node 10000"), std::string::npos)
      << strangerRead.problem().message;
}

// Files written before the reaction totals (version 2) still read, without totals.
TEST_F(ResultDataTest, AFileOfTheSecondVersionIsReadWithoutReactionTotals) {
  kestrum::test::TempDir dir;
  FerResultSet original(CaeString("Static"));
  fill(original);
  ASSERT_TRUE(FerResultData::Write(dir / "static.kres", original));
  std::string bytes = bytesOf(dir / "static.kres");
  bytes.erase(bytes.size() - 8 - kFillTotalsBytes, kFillTotalsBytes);
  bytes[8] = 2;
  reseal(bytes);
  writeBytes(dir / "second.kres", bytes);
  FerResultSet set(CaeString("Static"));
  describe(set);
  const kestrum::Status read = FerResultData::Read(dir / "second.kres", set);
  ASSERT_TRUE(read) << read.problem().Describe();
  EXPECT_EQ(set.FindResult(FerQtyDisplacement)->NodeValues(1), original.FindResult(FerQtyDisplacement)->NodeValues(1));
  EXPECT_EQ(set.NumReactionSubsets(), 0);
}

}  // namespace
