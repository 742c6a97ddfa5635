// The UCS command's Origin option as a designer types it: the new origin is a point of the UCS as
// it stands, so after a turn it lies along the turned axes; a point that is no point, or is out of
// bounds, is refused and the origin stays where it was.
#include <string>

#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/adscodes.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "host_fixture.h"

namespace {

class UcsOriginTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    acDocManagerPtr()->newDocument();
  }
  void TearDown() override {
    cadhost::setScriptMode(false);
    HostTest::TearDown();
  }

  static void Run(const std::string& lines) {
    cadhost::queueText(lines);
    while (cadhost::queuedInputCount() > 0) cadhost::runNextCommand();
  }
};

// A point of the UCS in world coordinates (a displacement when `displacement`).
struct World {
  double x, y, z;
};
World ToWorld(double x, double y, double z, int displacement = 0) {
  resbuf ucs, wcs;
  ucs.restype = wcs.restype = RTSHORT;
  ucs.resval.rint = 1;
  wcs.resval.rint = 0;
  const ads_point in = {x, y, z};
  ads_point out = {0, 0, 0};
  EXPECT_EQ(acedTrans(in, &ucs, &wcs, displacement, out), RTNORM);
  return {out[0], out[1], out[2]};
}

void ExpectAt(const World& got, const World& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

TEST_F(UcsOriginTest, TheOriginMovesToThePointTypedInTheUcsAsItStands) {
  struct Case {
    const char* name;
    const char* lines;
    World origin;  // the world point of the UCS's (0, 0, 0)
    World point;   // and of its (1, 2, 3)
  };
  const Case cases[] = {
      {"moved along world axes", "UCS Origin 300,0,0\n", {300, 0, 0}, {301, 2, 3}},
      {"the short option, a 2-D point", "UCS O 5,-7\n", {5, -7, 0}, {6, -5, 3}},
      // Turned a quarter about z, the UCS's x is the world's y.
      {"after a turn", "UCS Z 90\nUCS Origin 10,0,0\n", {0, 10, 0}, {-2, 11, 3}},
      {"twice: relative to the moved origin", "UCS Origin 1,1,1\nUCS Origin 1,1,1\n", {2, 2, 2}, {3, 4, 5}},
      {"Enter keeps it", "UCS Origin 4,0,0\nUCS Origin\n\n", {4, 0, 0}, {5, 2, 3}},
      {"World puts it back", "UCS Origin 300,0,0\nUCS World\n", {0, 0, 0}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    Run("UCS World\n" + std::string(c.lines));
    ExpectAt(ToWorld(0, 0, 0), c.origin, c.name);
    ExpectAt(ToWorld(1, 2, 3), c.point, c.name);
  }
  // A displacement does not move with the origin.
  Run("UCS World\nUCS Origin 300,0,0\n");
  ExpectAt(ToWorld(1, 2, 3, 1), {1, 2, 3}, "a displacement");
}

TEST_F(UcsOriginTest, AnOriginThatIsNoBoundedPointIsRefusedAndChangesNothing) {
  struct Case {
    const char* typed;
    const char* message;
  };
  const char* const kOutOfBounds = "The origin's coordinates must be numbers between -1e+09 and 1e+09.";
  const Case cases[] = {{"nan,0,0", kOutOfBounds},   {"0,inf,0", kOutOfBounds}, {"2e9,0,0", kOutOfBounds},
                        {"0,0,-1e10", kOutOfBounds}, {"300", "Invalid point."}, {"east", "Invalid point."}};
  cadhost::setScriptMode(true);
  for (const Case& c : cases) {
    Run("UCS World\nUCS Origin 5,6,7\n");
    const int failedBefore = cadhost::failedLines();
    cadhost::clearPrintedText();
    Run("UCS Origin " + std::string(c.typed) + "\n");
    EXPECT_EQ(cadhost::failedLines(), failedBefore + 1) << c.typed;
    EXPECT_NE(cadhost::printedText().find(c.message), std::string::npos) << c.typed << "\n" << cadhost::printedText();
    ExpectAt(ToWorld(0, 0, 0), {5, 6, 7}, c.typed);
  }
}

}  // namespace
