// Picks on the command line: by point, by key name, by subentity path; ESC and failed picks.
#include "mcad/amiparam.h"
#include "mcad/amipick.h"
#include "part_fixture.h"

namespace {

using mcadtest::PartDrawingTest;

// Fixture that loads the shipped plate before each test, so every pick has exactly one part to
// land on; the plate's id is kept to build keys and subentity paths for pointing-device picks.
class PicksTest : public PartDrawingTest {
 protected:
  void SetUp() override {
    PartDrawingTest::SetUp();
    plate = loadShipped("plate_with_hole.part");  // 200 x 100 x 10, hole of diameter 30 at (100, 50)
  }
  // Runs one pick and answers the picked key's name, or "" when there is no key.
  std::string pickName(Ami::KeyType type, AmiStatus& status) {
    AmiPickObj pick;
    status = amiPick("\nSelect: ", type, nullptr, pick);
    if (status != Ami::eOk) return {};
    AmiKey* key = nullptr;
    // With kAnyKey the key is asked for under the kind the pick actually found, so a point on the
    // top face gives a face key; every other kind is asked for as itself.
    EXPECT_EQ(amiGetKeyFromPick(pick, type == Ami::kAnyKey ? pick.pickedType() : type, key), Ami::eOk);
    std::string name = amiKeyName(key);
    if (key) key->release();
    return name;
  }
  AcDbObjectId plate;
};

// Each row queues typed text, picks the asked kind and expects the key's name and status; on the
// 200 x 100 x 10 plate, z 11 is 1 above the top at z 10 and still picks it, while z 13 is 3 above
// and fails.
TEST_F(PicksTest, TypedPointsAndNamesPickTheNearestSubentityOfTheAskedKind) {
  struct Case {
    const char* typed;
    Ami::KeyType type;
    AmiStatus status;
    const char* picked;
  } cases[] = {
      {"50,10,10", Ami::kFaceKey, Ami::eOk, "plate/plate/top"},
      {"50,10,11", Ami::kFaceKey, Ami::eOk, "plate/plate/top"},  // within 1% of the part's size
      {"50,10,13", Ami::kFaceKey, Ami::eFailedPick, ""},         // too far above
      {"115,50,5", Ami::kFaceKey, Ami::eOk, "plate/hole1/side"},
      {"50,0,10", Ami::kEdgeKey, Ami::eOk, "plate/plate/front|plate/top"},
      {"1,1,0.5", Ami::kVertexKey, Ami::eOk, "plate/plate/bottom&plate/front&plate/left"},
      {"50,10,10", Ami::kAnyKey, Ami::eOk, "plate/plate/top"},
      {"50,10,10", Ami::kBodyKey, Ami::eOk, "plate"},
      {"50, 10", Ami::kFaceKey, Ami::eOk, "plate/plate/bottom"},  // z defaults to 0
      {"plate/hole1/side", Ami::kFaceKey, Ami::eOk, "plate/hole1/side"},
      {"plate/hole1/side|plate/top", Ami::kEdgeKey, Ami::eOk, "plate/hole1/side|plate/top"},
      // An edge's or vertex's faces in another order name the same one, and its key is the same key.
      {"plate/plate/top|hole1/side", Ami::kEdgeKey, Ami::eOk, "plate/hole1/side|plate/top"},
      {"plate/plate/left&plate/top&plate/front", Ami::kVertexKey, Ami::eOk, "plate/plate/front&plate/left&plate/top"},
      {"plate/hole1/side", Ami::kEdgeKey, Ami::eFailedPick, ""},  // a face, not an edge
      {"plate", Ami::kBodyKey, Ami::eOk, "plate"},
      {"plate", Ami::kCompKey, Ami::eOk, "plate"},
      {"150,50,0", Ami::kCompKey, Ami::eOk, "plate"},
      {"plate", Ami::kFaceKey, Ami::eFailedPick, ""},
      {"plate/D", Ami::kParamKey, Ami::eOk, "plate/D"},
      {"50,10,10", Ami::kParamKey, Ami::eFailedPick, ""},
      {"plate/hole2/side", Ami::kFaceKey, Ami::eFailedPick, ""},
      {"column/shaft/top", Ami::kFaceKey, Ami::eFailedPick, ""},
      {"500,500,500", Ami::kFaceKey, Ami::eFailedPick, ""},
      {"  ", Ami::kFaceKey, Ami::eFailedPick, ""},
      {"50,10,x", Ami::kFaceKey, Ami::eFailedPick, ""},
  };
  // Within the table, "115,50,5" lies on the hole's side because the hole of radius 15 is centred
  // at x 100, and "1,1,0.5" is nearest the corner at the origin where the bottom, front and left
  // faces meet.
  for (const Case& c : cases) {
    cadhost::queueText(c.typed);
    // Printed text is cleared before each pick, so the sentence check only sees this pick's
    // message.
    cadhost::clearPrintedText();
    AmiStatus status = Ami::eOk;
    EXPECT_EQ(pickName(c.type, status), c.picked) << c.typed;
    EXPECT_EQ(status, c.status) << c.typed;
    // A failed pick says why (every message is a sentence).
    if (status == Ami::eFailedPick) {
      EXPECT_NE(cadhost::printedText().find(".\n"), std::string::npos) << c.typed;
    }
    // Every queued line must be used up, so a refused pick cannot leave input behind for the next
    // case.
    EXPECT_EQ(cadhost::queuedInputCount(), 0u) << c.typed;
  }
}

// A pick of the wrong kind names both kinds, each with its article ("an edge").
TEST_F(PicksTest, AWrongKindIsNamedWithItsArticle) {
  // The hole side's subentity path lets the row with no typed text imitate a pointing-device pick
  // on that face.
  AcDbFullSubentPath holeSide;
  AmiObjectKey hole(Ami::kFaceKey, plate, "hole1/side");
  ASSERT_EQ(amiGetPathFromKey(&hole, holeSide), Ami::eOk);
  const struct {
    const char* name;
    const char* typed;  // null: the hole's side picked with the pointing device
    Ami::KeyType asked;
    const char* reason;
  } cases[] = {
      {"face named for an edge", "plate/hole1/side", Ami::kEdgeKey, "plate/hole1/side is a face, not an edge."},
      {"edge named for a face", "plate/hole1/side|plate/top", Ami::kFaceKey,
       "plate/hole1/side|plate/top is an edge, not a face."},
      {"part named for an edge", "plate", Ami::kEdgeKey, "plate is a part, not an edge."},
      {"part named for a vertex", "plate", Ami::kVertexKey, "plate is a part, not a vertex."},
      {"face picked for an edge", nullptr, Ami::kEdgeKey, "That is a face, not an edge."},
      {"nothing near for an edge", "500,500,500", Ami::kEdgeKey, "No edge of a part is near that point."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A null typed entry picks the hole side at (115, 50, 5) instead of typing text.
    if (c.typed)
      cadhost::queueText(c.typed);
    else
      cadhost::queuePick(holeSide, 115, 50, 5);
    cadhost::clearPrintedText();
    AmiStatus status = Ami::eOk;
    // A wrong kind always ends in a failed pick with no name; only the printed reason differs
    // between rows.
    EXPECT_EQ(pickName(c.asked, status), "");
    EXPECT_EQ(status, Ami::eFailedPick);
    EXPECT_NE(cadhost::printedText().find(c.reason), std::string::npos) << cadhost::printedText();
  }
}

TEST_F(PicksTest, PointsAndSubentityPicksFromAPointingDevice) {
  AmiStatus status = Ami::eFailedPick;
  // y 100 is the plate's far side, so a point there with z inside the 10 thick plate is nearest
  // the back face.
  cadhost::queuePoint(150, 100, 5);
  EXPECT_EQ(pickName(Ami::kFaceKey, status), "plate/plate/back");
  EXPECT_EQ(status, Ami::eOk);

  AcDbFullSubentPath path;
  AmiObjectKey hole(Ami::kFaceKey, plate, "hole1/side");
  ASSERT_EQ(amiGetPathFromKey(&hole, path), Ami::eOk);
  // One picked face path answers by the kind asked: the face itself, the whole plate as a body,
  // and nothing as an edge, because a face is not an edge.
  cadhost::queuePick(path, 115, 50, 5);
  EXPECT_EQ(pickName(Ami::kFaceKey, status), "plate/hole1/side");
  cadhost::queuePick(path);
  EXPECT_EQ(pickName(Ami::kBodyKey, status), "plate");
  cadhost::queuePick(path);
  EXPECT_EQ(pickName(Ami::kEdgeKey, status), "");
  EXPECT_EQ(status, Ami::eFailedPick);
  // A path to layer zero names no part, so the pick fails.
  cadhost::queuePick(AcDbFullSubentPath(db()->layerZero(), kNullSubent));
  EXPECT_EQ(pickName(Ami::kFaceKey, status), "");
  EXPECT_EQ(status, Ami::eFailedPick);
}

TEST_F(PicksTest, EscapeOrTheEndOfInputEndsThePick) {
  AmiPickObj pick;
  cadhost::queueEscape();
  // Esc ends the pick as eUserEnded and leaves the pick empty; the second call, with nothing
  // queued, ends the same way, and an empty pick then yields no key (eBadInput).
  EXPECT_EQ(amiPick("\nSelect: ", Ami::kFaceKey, nullptr, pick), Ami::eUserEnded);
  EXPECT_TRUE(pick.isEmpty());
  EXPECT_EQ(amiPick("\nSelect: ", Ami::kFaceKey, nullptr, pick), Ami::eUserEnded);  // nothing queued
  AmiKey* key = nullptr;
  EXPECT_EQ(amiGetKeyFromPick(pick, key), Ami::eBadInput);
}

TEST_F(PicksTest, KeysFromAPickByKindAndTheVertexRoute) {
  AmiPickObj pick;
  cadhost::queueText("0,0,10");
  // The point (0, 0, 10) is the corner where the front, left and top faces meet, so the vertex
  // pick finds exactly that vertex.
  ASSERT_EQ(amiPick("\nSelect: ", Ami::kVertexKey, nullptr, pick), Ami::eOk);
  AmiObjectKey* vertex = nullptr;
  ASSERT_EQ(amiGetGeomKey(Ami::kVertexKey, 1, vertex, pick), Ami::eOk);
  EXPECT_EQ(vertex->name(), "plate/front&plate/left&plate/top");
  vertex->release();
  AmiObjectKey* other = nullptr;
  // A vertex pick refuses a face key as the wrong type, while a body key is refused as bad input
  // by amiGetGeomKey.
  EXPECT_EQ(amiGetGeomKey(Ami::kFaceKey, 1, other, pick), Ami::eWrongKeyType);
  EXPECT_EQ(amiGetGeomKey(Ami::kBodyKey, 1, other, pick), Ami::eBadInput);

  struct Case {
    Ami::KeyType asked;
    AmiStatus status;
    // A given value of kAnyKey stands for "no key handed out", as the check below maps a null key
    // to it.
    Ami::KeyType given;
  } cases[] = {
      {Ami::kVertexKey, Ami::eOk, Ami::kVertexKey},      {Ami::kAnyKey, Ami::eOk, Ami::kVertexKey},
      {Ami::kBodyKey, Ami::eOk, Ami::kBodyKey},          {Ami::kCompKey, Ami::eOk, Ami::kCompKey},
      {Ami::kEdgeKey, Ami::eWrongKeyType, Ami::kAnyKey}, {Ami::kParamKey, Ami::eWrongKeyType, Ami::kAnyKey},
  };
  for (const Case& c : cases) {
    AmiKey* key = nullptr;
    EXPECT_EQ(amiGetKeyFromPick(pick, c.asked, key), c.status) << c.asked;
    // With kAnyKey the vertex pick gives a vertex key; it also gives body and component keys, but
    // neither an edge nor a parameter key.
    EXPECT_EQ(key ? key->keyType() : Ami::kAnyKey, c.given) << c.asked;
    if (key) key->release();
  }

  cadhost::queueText("plate/T");
  ASSERT_EQ(amiPick("\nSelect a parameter: ", Ami::kParamKey, nullptr, pick), Ami::eOk);
  AmiKey* param = nullptr;
  ASSERT_EQ(amiGetKeyFromPick(pick, param), Ami::eOk);
  ASSERT_EQ(param->keyType(), Ami::kParamKey);
  double value = 0.0;
  EXPECT_EQ(amiGetParamValue(static_cast<AmiParamKey*>(param), value), Ami::eOk);
  // plate/T is the plate's thickness, 10 for the shipped 200 x 100 x 10 plate.
  EXPECT_DOUBLE_EQ(value, 10.0);
  param->release();
}

}  // namespace
