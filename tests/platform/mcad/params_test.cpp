// Parameters, globals, regeneration and mass properties through the part modeller's API, and
// bad input that must leave a part as it was.
#include <cmath>
#include <fstream>
#include <set>

#include "mcad/amiparam.h"
#include "mcadkernel/error.h"
#include "part_fixture.h"

namespace {

using mcadtest::PartDrawingTest;

// Consumes the array: it collects each key's name, releases every key and deletes the array, so
// the caller must not touch the keys afterwards. A set makes the comparison independent of order.
std::set<std::string> namesOf(AmiKey** keys, int count) {
  std::set<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.insert(amiKeyName(keys[i]));
    keys[i]->release();
  }
  delete[] keys;
  return names;
}

double valueOf(const AmiParamKey& key) {
  // NAN makes sure a failed read can never equal an expected value.
  double value = NAN;
  EXPECT_EQ(amiGetParamValue(&key, value), Ami::eOk) << key.name();
  return value;
}

// With Base = 50 the bar has L = 100, W = 20 and H = 8, for a volume of 16000.
const std::string kBar =
    "part bar\n"
    "param L = Base*2\n"
    "param W = L/5\n"
    "param H = 8\n"
    "box body corner=(0, 0, 0) size=(L, W, H)\n";

class ParamsTest : public PartDrawingTest {
 protected:
  // A part with dependent parameters and a global, placed twice.
  void SetUp() override {
    // Both parts come from the same text. The first is named bar, and the second, shifted 100
    // along y, is named bar_2.
    PartDrawingTest::SetUp();
    mcadDefineGlobals(db(), {{"Base", "50"}, {"Unused", "1"}});
    bar = mcadAddPart(db(), "", kBar, gp_Trsf());
    gp_Trsf shifted;
    shifted.SetTranslation(gp_Vec(0, 100, 0));
    moved = mcadAddPart(db(), "", kBar, shifted);
  }
  AcDbObjectId bar, moved;
};

TEST_F(ParamsTest, GlobalsAreListedAndFoundByName) {
  int count = -1;
  AmiParamKey** keys = nullptr;
  // The globals are listed in the order they were defined. The name "Other" is refused as bad
  // input.
  ASSERT_EQ(amiGetGlobalParams("Designer", count, keys), Ami::eOk);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char* name = nullptr;
    ASSERT_EQ(amiGetParamName(keys[i], name), Ami::eOk);
    names.emplace_back(name);
    delete[] name;
    keys[i]->release();
  }
  delete[] keys;
  EXPECT_EQ(names, (std::vector<std::string>{"Base", "Unused"}));
  EXPECT_EQ(amiGetGlobalParams("Other", count, keys), Ami::eBadInput);

  AmiParamKey* found = nullptr;
  // A qualified name finds a part's parameter. bar_2's W is 100/5 = 20.
  ASSERT_EQ(amiFindParam("bar_2/W", found), Ami::eOk);
  EXPECT_EQ(found->partId(), moved);
  EXPECT_DOUBLE_EQ(valueOf(*found), 20.0);
  found->release();
  // Every missing name fails and leaves the output null, including an unknown part and the empty
  // name.
  for (const char* missing : {"Nope", "bar/Nope", "nobody/L", ""}) {
    EXPECT_NE(amiFindParam(missing, found), Ami::eOk) << missing;
    EXPECT_EQ(found, nullptr);
  }
}

// After NEW the drawing has no globals. The count becomes 0 and the array pointer becomes null,
// even though it started out pointing at a sentinel. There is no active part either.
TEST_F(ParamsTest, DrawingWithoutGlobalsAnswersNone) {
  ASSERT_EQ(cadhost::runCommand("NEW"), RTNORM);
  int count = -1;
  AmiParamKey* sentinel[1] = {nullptr};
  AmiParamKey** keys = sentinel;
  EXPECT_EQ(amiGetGlobalParams("Designer", count, keys), Ami::eOk);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(keys, nullptr);
  AmiObjectKey* part = nullptr;
  EXPECT_EQ(amiGetActivePart("Designer", part), Ami::eNotFound);
}

TEST_F(ParamsTest, DependenciesUsersAndContainingPart) {
  AmiParamKey width(nullptr, bar, "W"), length(nullptr, bar, "L"), height(nullptr, bar, "H");
  AmiParamKey base(db(), AcDbObjectId::kNull, "Base"), unused(db(), AcDbObjectId::kNull, "Unused");
  int count = -1;
  AmiParamKey** deps = nullptr;
  ASSERT_EQ(amiGetParamDeps(&width, count, deps), Ami::eOk);
  // W depends on its own part's L, written with the part prefix. L depends on the global Base,
  // written without one. H is a constant and has no dependencies.
  EXPECT_EQ(namesOf(reinterpret_cast<AmiKey**>(deps), count), (std::set<std::string>{"bar/L"}));
  ASSERT_EQ(amiGetParamDeps(&length, count, deps), Ami::eOk);
  EXPECT_EQ(namesOf(reinterpret_cast<AmiKey**>(deps), count), (std::set<std::string>{"Base"}));
  ASSERT_EQ(amiGetParamDeps(&height, count, deps), Ami::eOk);
  EXPECT_EQ(count, 0);

  struct Case {
    const AmiParamKey* key;
    std::set<std::string> users;
  } cases[] = {
      {&length, {"bar/W", "bar"}},  // a parameter and the part's features
      {&width, {"bar"}},
      {&base, {"bar", "bar_2"}},  // both parts, through their own L
      {&unused, {}},
  };
  for (const Case& c : cases) {
    AmiKey** users = nullptr;
    ASSERT_EQ(amiGetParamUsers(c.key, count, users), Ami::eOk);
    EXPECT_EQ(namesOf(users, count), c.users) << c.key->name();
  }

  AmiObjectKey* part = nullptr;
  ASSERT_EQ(amiGetContainingPart(&width, part), Ami::eOk);
  EXPECT_EQ(part->objectId(), bar);
  EXPECT_EQ(part->keyType(), Ami::kPartKey);
  part->release();
  // A global belongs to no part.
  EXPECT_EQ(amiGetContainingPart(&base, part), Ami::eNotFound);
}

TEST_F(ParamsTest, SettingValuesRegeneratesAndMassPropertiesFollow) {
  AmiObjectKey* active = nullptr;
  // The active part is the first one added. Taking volume as mass, a 100 × 20 × 8 box has Izz =
  // V·(100² + 20²)/12 and its x centroid at L/2 = 50. Its products of inertia are 0 because the
  // box is symmetric.
  ASSERT_EQ(amiGetActivePart("Designer", active), Ami::eOk);
  EXPECT_EQ(active->objectId(), bar);
  AmiMassProps props;
  ASSERT_EQ(amiGetMassProps(active, props), Ami::eOk);
  EXPECT_NEAR(props.volume, 100.0 * 20.0 * 8.0, 1e-6);
  EXPECT_NEAR(props.centroid.x, 50.0, 1e-9);
  EXPECT_NEAR(props.momentsOfInertia.z, props.volume * (100.0 * 100.0 + 20.0 * 20.0) / 12.0, 1e-3);
  EXPECT_NEAR(props.productsOfInertia.x, 0.0, 1e-6);

  AmiParamKey height(nullptr, bar, "H"), base(db(), AcDbObjectId::kNull, "Base");
  ASSERT_EQ(amiSetParamValue(&height, 10.0), Ami::eOk);
  ASSERT_EQ(amiSetParamValue(&base, 30.0), Ami::eOk);  // L = 60, W = 12
  // Setting Base to 30 makes L 60 and W 12 in both parts. bar_2 reads back the new W.
  EXPECT_DOUBLE_EQ(valueOf(AmiParamKey(nullptr, moved, "W")), 12.0);
  ASSERT_EQ(amiRegen(active), Ami::eOk);
  ASSERT_EQ(amiGetMassProps(active, props), Ami::eOk);
  EXPECT_NEAR(props.volume, 60.0 * 12.0 * 10.0, 1e-6);

  // The moved copy: same volume, centre shifted by its placement.
  AmiObjectKey movedKey(Ami::kCompKey, moved);
  // The moved copy keeps H = 8, so its volume is 60·12·8 = 5760. Its y centroid is 100 + 12/2 =
  // 106.
  ASSERT_EQ(amiGetMassProps(&movedKey, props), Ami::eOk);
  EXPECT_NEAR(props.volume, 60.0 * 12.0 * 8.0, 1e-6);
  EXPECT_NEAR(props.centroid.y, 106.0, 1e-9);
  AmiObjectKey face(Ami::kFaceKey, bar, "body/top");
  // A face key is refused for mass properties and for regeneration.
  EXPECT_EQ(amiGetMassProps(&face, props), Ami::eWrongKeyType);
  EXPECT_EQ(amiRegen(&face), Ami::eWrongKeyType);
  active->release();
}

// A regeneration builds the part once with what was written without one, and not at all when
// nothing was: the values written all show in the part's volume.
TEST_F(ParamsTest, RegenerationBuildsThePartOnceWithWhatWasWritten) {
  struct Case {
    const char* name;
    const char* parameter;  // null: nothing written
    bool global;
    double value;
    int builds;
    double volume;
  };
  const Case cases[] = {
      {"nothing written", nullptr, false, 0.0, 0, 100.0 * 20.0 * 8.0},
      {"a part parameter", "H", false, 10.0, 1, 100.0 * 20.0 * 10.0},
      {"a global", "Base", true, 30.0, 1, 60.0 * 12.0 * 8.0},
  };
  // Gives -1 if the part cannot be opened, so a failed open cannot pass for a count of zero
  // builds.
  auto buildsOf = [&](AcDbObjectId id) {
    AmiPartEntity* entity = nullptr;
    EXPECT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    const int builds = entity ? entity->buildCount() : -1;
    if (entity) entity->close();
    return builds;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Base is set back to 50 for each case because the global case writes 30, and each case adds a
    // fresh part.
    mcadDefineGlobals(db(), {{"Base", "50"}});
    const AcDbObjectId id = mcadAddPart(db(), "", kBar, gp_Trsf());
    AmiObjectKey part(Ami::kPartKey, id);
    AmiMassProps props;
    // This first query brings the part up to date, so the count taken afterwards only covers
    // builds caused by amiRegen.
    ASSERT_EQ(amiGetMassProps(&part, props), Ami::eOk);  // built and current
    if (c.parameter) {
      AmiParamKey key(c.global ? db() : nullptr, c.global ? AcDbObjectId::kNull : id, c.parameter);
      // kParamNoRegen stores the value without rebuilding, leaving amiRegen to do the build.
      ASSERT_EQ(amiSetParamValue(&key, c.value, Ami::kParamNoRegen), Ami::eOk);
    }
    const int before = buildsOf(id);
    ASSERT_EQ(amiRegen(&part), Ami::eOk);
    EXPECT_EQ(buildsOf(id) - before, c.builds);
    ASSERT_EQ(amiGetMassProps(&part, props), Ami::eOk);
    EXPECT_EQ(buildsOf(id) - before, c.builds) << "the regenerated part is current";
    EXPECT_NEAR(props.volume, c.volume, 1e-6);
  }
}

// A value that would break a rebuild is refused with eRegenFailed and leaves nothing behind. H
// reads back 8, Base reads back 50, and the untouched bar_2 still has its volume of 16000. An
// unknown parameter is not found.
TEST_F(ParamsTest, RefusedValuesLeaveThePartsAsTheyWere) {
  AmiParamKey height(nullptr, bar, "H"), base(db(), AcDbObjectId::kNull, "Base"), nope(nullptr, bar, "Nope");
  struct Case {
    const AmiParamKey* key;
    double value;
    AmiStatus status;
  } cases[] = {
      {&height, 0.0, Ami::eRegenFailed},  // a box must have a positive size
      {&base, -10.0, Ami::eRegenFailed},  // every part using it would fail
      {&nope, 1.0, Ami::eNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(amiSetParamValue(c.key, c.value), c.status) << c.key->name();
  EXPECT_DOUBLE_EQ(valueOf(height), 8.0);
  EXPECT_DOUBLE_EQ(valueOf(base), 50.0);
  AmiObjectKey part(Ami::kPartKey, moved);
  AmiMassProps props;
  ASSERT_EQ(amiGetMassProps(&part, props), Ami::eOk);
  EXPECT_NEAR(props.volume, 100.0 * 20.0 * 8.0, 1e-6);
}

TEST_F(PartDrawingTest, BadPartFilesAndEditsAreRefusedWithAMessageAndChangeNothing) {
  kestrum::test::TempDir dir;
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"part p\nparam L = 10\nwedge w corner=(0,0,0)\n", "wedge"},
      {"part p\nparam L = 10 +* 2\nbox b corner=(0,0,0) size=(L,L,L)\n", "L"},
      {"part p\nparam L = L + 1\nbox b corner=(0,0,0) size=(L,L,L)\n", "L"},
      {"part p\nbox b corner=(0,0,0) size=(10,10,2)\nhole h at=(5,5,2) direction=(0,0,-1) diameter=40\n", "h"},
  };
  // Each bad file has to throw a KernelError whose message names the offending item, and no part
  // may be left in the drawing.
  for (const Case& c : cases) {
    std::string path = (dir / "bad.part").string();
    // The temporary stream writes and closes the file before the load reads it.
    std::ofstream(path) << c.text;
    try {
      mcadLoadPartFile(db(), path);
      ADD_FAILURE() << c.text;
    } catch (const mcadkernel::KernelError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    EXPECT_TRUE(mcadPartIds(db()).empty()) << c.text;
  }

  AcDbObjectId plate = loadShipped("plate_with_hole.part");
  AmiPartEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, plate, AcDb::kForWrite), Acad::eOk);
  std::string before = entity->definition();
  // Each refused edit throws and leaves the definition text and the hole's radius of 15 exactly as
  // they were.
  EXPECT_THROW(entity->setParameterValue("D", 150.0), mcadkernel::KernelError);  // hole wider than the plate
  EXPECT_THROW(entity->defineParameter("D", "D * 2"), mcadkernel::KernelError);  // refers to itself
  EXPECT_THROW(entity->defineParameter("D", "30 +"), mcadkernel::KernelError);   // does not parse
  EXPECT_EQ(entity->definition(), before);
  EXPECT_NEAR(mcadtest::cylinderRadius(entity->resolve("hole1/side")), 15.0, 1e-9);
  entity->close();
}

}  // namespace
