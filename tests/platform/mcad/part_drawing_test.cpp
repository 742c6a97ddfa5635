// Parts in drawing files: a damaged placement is refused on reading, the rest of the drawing opens.
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "arx/dbfiler.h"
#include "mcadkernel/error.h"
#include "part_fixture.h"

namespace {

using mcadtest::PartDrawingTest;

TEST_F(PartDrawingTest, APartWithADamagedPlacementIsSkippedAndTheRestOpens) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double rotation;     // first matrix entry
    double translation;  // x of the translation
  };
  const Case cases[] = {
      {"NaN translation", 1, kNaN},
      {"infinite translation", 1, kInf},
      {"NaN rotation", kNaN, 0},
      {"translation beyond any drawing", 1, 1e300},
  };
  const std::string definition = "part block\nbox base corner=(0, 0, 0) size=(10, 20, 5)\n";
  const AcDbObjectId good = loadShipped("plate_with_hole.part");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db()->transactionManager()->startTransaction();  // its abort takes the damaged part away again
    gp_Trsf damaged;
    damaged.SetValues(c.rotation, 0, 0, c.translation, 0, 1, 0, 0, 0, 0, 1, 0);
    const AcDbObjectId bad = mcadAddPart(db(), "", definition, damaged);
    kestrum::test::TempDir dir;
    const std::string path = (dir / "damaged.dwg").string();
    const bool saved = db()->saveAs(path) == Acad::eOk;
    db()->transactionManager()->abortTransaction();

    ASSERT_TRUE(saved);
    AcDbDatabase reopened(false);
    std::vector<std::string> messages;
    ASSERT_EQ(reopened.readDwgFile(path, &messages), Acad::eOk);
    // The skipped record, then model space's reference to it, which the read drops.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("AmiPartEntity (handle " + bad.handle().text() + ")"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("damaged.dwg"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("reference(s) to the objects skipped are dropped"), std::string::npos) << messages[1];
    const std::vector<AcDbObjectId> parts = mcadPartIds(&reopened);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].handle().text(), good.handle().text());
  }
}

// A part's record with its placement's 12 numbers written by hand, read back into the part: taken
// only when they are a rotation and a translation (rounding allowed); otherwise the record is
// refused with its reason, and the part keeps its placement and still builds and places its shape.
TEST_F(PartDrawingTest, APlacementIsReadOnlyWhenItIsARotationAndATranslation) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double cosine = std::cos(0.5), sine = std::sin(0.5);
  struct Case {
    const char* name;
    std::array<double, 12> rows;  // the 3x4 matrix row by row, as the record files it
    const char* refusal;          // null: the placement is taken
  };
  const Case cases[] = {
      {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, nullptr},
      {"turned about z and moved", {cosine, -sine, 0, 5, sine, cosine, 0, -2, 0, 0, 1, 3}, nullptr},
      {"rounded within the tolerance", {1 + 1e-12, 0, 0, 0, 0, 1, 1e-12, 0, 0, 0, 1, 0}, nullptr},
      {"one diagonal entry nearly zero", {2.9e-39, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, "it scales or shears"},
      {"scaled uniformly", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0}, "it scales or shears"},
      {"sheared", {1, 0.125, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, "it scales or shears"},
      {"mirrored", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, "it mirrors"},
      {"turned and mirrored", {cosine, sine, 0, 0, sine, -cosine, 0, 0, 0, 0, 1, 0}, "it mirrors"},
      {"rotation entry not a number", {kNaN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, "an entry is not a finite number"},
      {"translation beyond any drawing", {1, 0, 0, 1e300, 0, 1, 0, 0, 0, 0, 1, 0}, "an entry lies beyond 1e12"},
  };
  const AcDbObjectId id = loadShipped("plate_with_hole.part");
  constexpr std::size_t kTaggedDouble = 1 + sizeof(double);  // a field's tag, then its value
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AmiPartEntity* part = nullptr;
    ASSERT_EQ(acdbOpenObject(part, id, AcDb::kForWrite), Acad::eOk);
    const gp_Trsf before = part->placement();
    AcDbDwgFiler out(AcDb::kFileFiler, db());
    ASSERT_EQ(part->dwgOutFields(&out), Acad::eOk);
    std::string record = out.takeBuffer();
    // The placement is the record's last 12 fields.
    const std::size_t placementAt = record.size() - 12 * kTaggedDouble;
    for (std::size_t i = 0; i < 12; ++i)
      std::memcpy(record.data() + placementAt + i * kTaggedDouble + 1, &c.rows[i], sizeof(double));
    cadhost::clearPrintedText();
    AcDbDwgFiler in(AcDb::kFileFiler, db(), record);
    const Acad::ErrorStatus status = part->dwgInFields(&in);
    const gp_Trsf after = part->placement();
    const bool placed = part->brepShape() != nullptr;
    part->close();

    EXPECT_TRUE(placed);
    if (!c.refusal) {
      EXPECT_EQ(status, Acad::eOk);
      for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
          EXPECT_NEAR(after.Value(row + 1, column + 1), c.rows[static_cast<std::size_t>(4 * row + column)], 1e-9);
      continue;
    }
    EXPECT_EQ(status, Acad::eFilerError);
    EXPECT_NE(
        cadhost::printedText().find("AmiPartEntity " + id.handle().text() +
                                    ": the placement of part plate is not a rotation and a translation: " + c.refusal),
        std::string::npos)
        << cadhost::printedText();
    for (int row = 1; row <= 3; ++row)
      for (int column = 1; column <= 4; ++column) EXPECT_EQ(after.Value(row, column), before.Value(row, column));
  }
}

// A placement that scales or mirrors is refused when a part is added, and nothing is added: the
// kernel could not move the part's shape by it.
TEST_F(PartDrawingTest, AddingAPartWithAPlacementThatScalesOrMirrorsAddsNothing) {
  const std::string definition = "part block\nbox base corner=(0, 0, 0) size=(10, 20, 5)\n";
  gp_Trsf scaled;
  scaled.SetScale(gp_Pnt(0, 0, 0), 2.0);
  gp_Trsf mirrored;
  mirrored.SetMirror(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)));
  for (const gp_Trsf& placement : {scaled, mirrored}) {
    try {
      mcadAddPart(db(), "", definition, placement);
      ADD_FAILURE() << "the part was added";
    } catch (const mcadkernel::KernelError& error) {
      EXPECT_NE(std::string(error.what()).find("the placement must be a rotation and a translation"), std::string::npos)
          << error.what();
    }
    EXPECT_TRUE(mcadPartIds(db()).empty());
  }
}

}  // namespace
