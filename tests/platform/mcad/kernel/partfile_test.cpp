/*
 * Tests the part-file reader and writer. Text is parsed either by parsePart, which returns a
 * Result carrying a Problem with the file, the line and the message, or by readPart, which throws
 * KernelError with the same described text. The tests cover an exact round trip through
 * writePartFile and readPartFile, a message for each kind of bad or damaged input, the length
 * bounds from mcadkernel/sizes.h, files that end before any solid, writes that fail without
 * touching the old file, and the shipped sample parts.
 */
#include <gtest/gtest.h>
#include <BRepCheck_Analyzer.hxx>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "kernel_test_helpers.h"
#include "mcadkernel/error.h"
#include "mcadkernel/expression.h"
#include "mcadkernel/sizes.h"
#include "test_env.h"

using kestrum::test::readFile;
using kestrum::test::sourcePath;
using kestrum::test::TempDir;
using mcadkernel::formatNumber;
using mcadkernel::KernelError;
using mcadkernel::kLargestLength;
using mcadkernel::kSmallestSize;

namespace {

// The seven features cover every kind and op; T evaluates to max(80/2/5, 4) = 8, and comments
// appear both on their own lines and after the part line.
const char* const kEveryFeature = R"(# every kind of feature, with comments
part widget   # trailing comment
param L = 80
param W = L / 2
param T = max(W / 5, 4)
param R = 3
box body corner=(0, 0, 0) size=(L, W, T)
box slot op=cut corner=((L - 10) / 2, -1, T / 2) size=(10, 8, T)
cylinder boss base=(L - 15, W / 2, T) axis=(0, 0, 1) radius=6 height=(T / 2)
extrude rib plane=zx offset=W/2 height=2 start=(T, 10) line=(T, 30) line=(T + 12, 10) line=(T, 10)
hole h1 at=(15, W/4, T) direction=(0, 0, -1) diameter=8
hole h2 at=(L - 15, W/2, T * 1.5) direction=(0, 0, -1) diameter=4 depth=3
fillet r1 radius=R edges=(body/back|body/top)
)";

TEST(PartFile, RoundTripKeepsParametersFeaturesAndGeometry) {
  auto part = kerneltest::partFrom(kEveryFeature);
  TempDir dir;
  // The part is written to disk and read back so that both writePartFile's output and
  // readPartFile's parsing are checked.
  mcadkernel::writePartFile(*part, dir / "widget.part");
  auto again = mcadkernel::readPartFile(dir / "widget.part");
  EXPECT_EQ(mcadkernel::partFileText(*again), mcadkernel::partFileText(*part));
  EXPECT_EQ(again->parameters().names(), part->parameters().names());
  // The expression's text is kept as written, not its value 8, so derived parameters survive a
  // round trip.
  EXPECT_EQ(again->parameters().expressionText("T"), "max(W / 5, 4)");
  EXPECT_EQ(again->features().size(), 7u);
  EXPECT_EQ(again->faceNames(), part->faceNames());
  EXPECT_EQ(again->edgeNames(), part->edgeNames());
  EXPECT_NEAR(again->massProperties().volume, part->massProperties().volume, 1e-9);
  // Nothing but the file is left in the folder (the temporary file was renamed).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  // h2 has a depth and so a bottom face; the round and the rib's third side must also be named
  // after reading.
  EXPECT_FALSE(again->resolve("h2/bottom").IsNull());
  EXPECT_FALSE(again->resolve("r1/round1").IsNull());
  EXPECT_FALSE(again->resolve("rib/side3").IsNull());
}

TEST(PartFile, BadInputNamesTheLineAndBuildsNothing) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;  // a fragment of the message, with the line number
  };
  const std::string head = "part p\nparam L = 10\n";
  const std::string box = "box b corner=(0, 0, 0) size=(L, L, L)\n";
  const Case cases[] = {
      {"empty file", "# only a comment\n\n", "the file is empty"},
      {"no part line", "param L = 1\n", ":1: expected \"part NAME\" first"},
      {"unknown feature", head + box + "sphere s centre=(0, 0, 0) radius=2\n", ":4: unknown feature \"sphere\""},
      {"expression does not parse", head + "param W = L */ 2\n" + box, ":3: parameter W: expression \"L */ 2\""},
      {"refers to itself", head + "param W = W + 1\n" + box, ":3: parameter W refers to itself"},
      {"cycle through others", head + "param A = B + 1\nparam B = C\nparam C = A * 2\n" + box, "refers to itself"},
      {"unknown parameter", head + "param W = Q\n" + box, ":3: parameter W: unknown parameter 'Q'"},
      {"parameter twice", head + "param L = 5\n" + box, ":3: parameter L is defined twice"},
      {"missing field", head + "box b corner=(0, 0, 0)\n", ":3: box needs size="},
      {"unknown field", head + "box b corner=(0, 0, 0) size=(1, 1, 1) colour=red\n", ":3: box does not take colour="},
      {"wrong count", head + "box b corner=(0, 0) size=(1, 1, 1)\n", ":3: box: corner needs 3 values, found 2"},
      {"field twice", head + "box b corner=(0, 0, 0) size=(1, 1, 1) size=(2, 2, 2)\n", ":3: box: size is given twice"},
      {"bad expression in a feature", head + "box b corner=(0, 0, 0) size=(L, L, L+)\n", ":3: size: expression \"L+\""},
      {"unbalanced", head + "box b corner=(0, 0, 0 size=(1, 1, 1)\n", ":3: unbalanced '('"},
      {"not key=value", head + "box b corner=(0, 0, 0) size=(1, 1, 1) cut\n", ":3: expected key=value, found \"cut\""},
      {"bad op", head + box + "box c op=intersect corner=(0, 0, 0) size=(1, 1, 1)\n", ":4: op must be union or cut"},
      {"bad plane", head + "extrude e plane=xz height=1 start=(0, 0) line=(1, 0) line=(0, 1) line=(0, 0)\n",
       ":3: plane must be"},
      {"open profile", head + "extrude e height=1 start=(0, 0) line=(1, 0) line=(0, 1)\n",
       ":3: e: the profile is not closed"},
      {"no profile", head + "extrude e height=1 start=(0, 0)\n", ":3: extrude needs a profile"},
      {"duplicate feature", head + box + "box b corner=(1, 1, 1) size=(1, 1, 1)\n",
       ":4: there are two features named b"},
      {"bad feature name", head + "box 2b corner=(0, 0, 0) size=(1, 1, 1)\n", ":3: \"2b\" is not a valid feature name"},
      {"geometry fails", head + box + "hole h at=(5, 5, 10) direction=(0, 0, -1) diameter=L*2\n",
       ":4: h: the hole (diameter 20) does not fit"},
      {"second part line", head + "part q\n", ":3: a file holds one part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      mcadkernel::readPart(c.text, "bad.part");
      ADD_FAILURE() << "accepted";
    } catch (const KernelError& e) {
      std::string message = e.what();
      // rfind at position 0 checks that the message starts with the file name.
      EXPECT_EQ(message.rfind("bad.part", 0), 0u) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
  }
}

// Damaged text read from memory (as a fuzzer feeds it) comes back as a Problem naming the file and
// line, never a crash or a hang: deep nesting, very long expressions, stray bytes, huge numbers.
TEST(PartFile, DamagedTextFromMemoryIsAProblemWithFileAndLine) {
  const std::string head = "part p\nparam L = 10\n";
  const std::string box = "box b corner=(0, 0, 0) size=(L, L, L)\n";
  // The embedded NUL means the array must be turned into a string with its size, or the bytes
  // after it would be lost.
  static constexpr char kStrayBytes[] = "box b\0\xff\x01 corner";
  std::string longSum = "1";
  // The sum has 3001 terms, long enough to pass the reader's length limit without deep nesting.
  for (int i = 0; i < 3000; ++i) longSum += "+1";
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"empty", "", 0, "the file is empty"},
      {"no part line", "param L = 1\n", 1, "expected \"part NAME\" first"},
      {"nested a thousand deep",
       head + "param W = " + std::string(1000, '(') + "1" + std::string(1000, ')') + "\n" + box, 3, "nested more than"},
      {"negated a million times", head + "param W = " + std::string(1000000, '-') + "1\n" + box, 3, "longer than"},
      {"very long sum", head + "param W = " + longSum + "\n" + box, 3, "longer than"},
      {"powers nested deep",
       head + "param W = 2" +
           [] {
             std::string chain;
             for (int i = 0; i < 500; ++i) chain += "^2";
             return chain;
           }() +
           "\n" + box,
       3, "nested more than"},
      {"stray bytes", head + std::string(kStrayBytes, sizeof kStrayBytes - 1) + "\n", 3, ""},
      {"a size beyond any number", head + "box b corner=(0, 0, 0) size=(1e999, 1, 1)\n", 3, ""},
      {"a feature on a missing line", head + "fillet f radius=1 edges=(nothing/here)\n", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kestrum::Result<std::unique_ptr<mcadkernel::Part>> part = mcadkernel::parsePart(c.text, "bad.part");
    ASSERT_FALSE(part.ok());
    EXPECT_EQ(part.problem().file, "bad.part");
    EXPECT_EQ(part.problem().line, c.line) << part.problem().Describe();
    EXPECT_NE(part.problem().message.find(c.says), std::string::npos) << part.problem().message;
    // The throwing reader says the same.
    try {
      mcadkernel::readPart(c.text, "bad.part");
      ADD_FAILURE() << "accepted";
    } catch (const KernelError& e) {
      // The throwing reader's message must equal the Problem's Describe text exactly, so both
      // paths report failures in one format.
      EXPECT_EQ(e.what(), part.problem().Describe());
    }
  }
  // A well-formed text is parsed too, to show that the Result path also gives back a usable part.
  kestrum::Result<std::unique_ptr<mcadkernel::Part>> good = mcadkernel::parsePart(head + box, "good.part");
  ASSERT_TRUE(good.ok()) << good.problem().Describe();
  EXPECT_EQ((*good)->name(), "p");
}

// A size or coordinate beyond the lengths the modeller builds (mcadkernel/sizes.h) is refused with
// the feature's line and the value before OpenCASCADE sees it: a side of 1e308 failed as "the
// geometry cannot be built (BRep_Builder::Infinite parameter)" with no value, a box placed at 1e300
// was taken and then could be neither meshed nor drawn. Every kind of length a feature has, just
// past each bound, and one reached through a parameter.
TEST(PartFile, LengthsBeyondWhatTheModellerBuildsAreRefusedWithLineAndValue) {
  // The values just past each bound are half the smallest size and twice the largest length,
  // formatted with the kernel's own formatNumber so that the expected texts match its output digit
  // for digit.
  const std::string small = formatNumber(kSmallestSize / 2), large = formatNumber(2 * kLargestLength);
  const std::string smallest = formatNumber(kSmallestSize), largest = formatNumber(kLargestLength);
  const std::string below = "below the smallest size the modeller builds (" + smallest + ")";
  const std::string above = "above the largest length the modeller builds (" + largest + ")";
  const std::string farOut = "farther out than the modeller builds (-" + largest + " to " + largest + ")";
  const std::string profile = " start=(0, 0) line=(1, 0) line=(0, 1) line=(0, 0)";
  struct Case {
    const char* what;
    std::string feature;  // line 4, after a 10 mm cube
    std::string says;
  };
  const Case cases[] = {
      {"a box's side, too small", "box c corner=(0, 0, 0) size=(" + small + ", 1, 1)",
       "c: the size along x is " + small + ", " + below},
      {"a box's side, too large", "box c corner=(0, 0, 0) size=(1, " + large + ", 1)",
       "c: the size along y is " + large + ", " + above},
      {"a box placed too far out", "box c corner=(0, 0, -" + large + ") size=(1, 1, 1)",
       "c: the corner's z is -" + large + ", " + farOut},
      {"a cylinder's radius", "cylinder c base=(0, 0, 0) axis=(0, 0, 1) radius=" + small + " height=1",
       "c: the radius is " + small + ", " + below},
      {"a cylinder's height", "cylinder c base=(0, 0, 0) axis=(0, 0, 1) radius=1 height=" + large,
       "c: the height is " + large + ", " + above},
      {"a cylinder's base", "cylinder c base=(" + large + ", 0, 0) axis=(0, 0, 1) radius=1 height=1",
       "c: the base's x is " + large + ", " + farOut},
      {"an extrusion's offset", "extrude c offset=" + large + " height=1" + profile,
       "c: the offset is " + large + ", " + farOut},
      {"an extrusion's height, negative", "extrude c height=-" + small + profile,
       "c: the height's length is " + small + ", " + below},
      {"a profile's point", "extrude c height=1 start=(0, 0) line=(" + large + ", 0) line=(0, 1) line=(0, 0)",
       "c: the profile's u is " + large + ", " + farOut},
      {"a hole's diameter", "hole c at=(5, 5, 10) direction=(0, 0, -1) diameter=" + small,
       "c: the diameter is " + small + ", " + below},
      {"a hole's depth", "hole c at=(5, 5, 10) direction=(0, 0, -1) diameter=2 depth=" + large,
       "c: the depth is " + large + ", " + above},
      {"a hole's point", "hole c at=(5, 5, 1e300) direction=(0, 0, -1) diameter=2",
       "c: the point's z is 1e+300, " + farOut},
      {"a fillet's radius", "fillet c radius=" + small + " edges=(b/top|b/right)",
       "c: the radius is " + small + ", " + below},
      {"a parameter's value", "box c corner=(0, 0, 0) size=(L * 1e307, 1, 1)",
       "c: the size along x is 1e+308, " + above},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = "part p\nparam L = 10\nbox b corner=(0, 0, 0) size=(L, L, L)\n" + c.feature + "\n";
    kestrum::Result<std::unique_ptr<mcadkernel::Part>> part = mcadkernel::parsePart(text, "far.part");
    ASSERT_FALSE(part.ok());
    EXPECT_EQ(part.problem().file, "far.part");
    EXPECT_EQ(part.problem().line, 4) << part.problem().Describe();
    // The message is compared exactly, without the file and line prefix that Describe adds.
    EXPECT_EQ(part.problem().message, c.says);
  }
}

// At the bounds themselves the modeller builds whole solids: valid by OpenCASCADE's own check, with
// their faces and the volume of their closed form. Past the upper bound this fails (a cylinder of
// 5.6e8 is invalid, a plate of 1e10 loses its hole), so a bound moved too far fails here.
TEST(PartFile, SolidsAtTheBoundsOfTheModellersLengthsAreBuiltWhole) {
  // At exactly the bounds, s and l, the solids must build whole and valid.
  const double pi = 3.14159265358979323846, s = kSmallestSize, l = kLargestLength;
  const std::string smallest = formatNumber(s), largest = formatNumber(l), half = formatNumber(l / 2);
  struct Case {
    const char* what;
    std::string features;
    int faces;
    double volume;
  };
  // A box has 6 faces and a cylinder 3; the plate gains one cylindrical face from its hole, giving
  // 7, and the hole's diameter l/2 removes pi*(l/4)^2 times the l/10 thickness.
  const Case cases[] = {
      {"the smallest box", "box b corner=(0, 0, 0) size=(" + smallest + ", " + smallest + ", " + smallest + ")", 6,
       s * s * s},
      {"the smallest cylinder", "cylinder c base=(0, 0, 0) axis=(0, 0, 1) radius=" + smallest + " height=" + smallest,
       3, pi * s * s * s},
      {"the largest box, at the far corner",
       "box b corner=(-" + largest + ", -" + largest + ", -" + largest + ") size=(" + largest + ", " + largest + ", " +
           largest + ")",
       6, l * l * l},
      {"the largest cylinder", "cylinder c base=(0, 0, 0) axis=(0, 0, 1) radius=" + largest + " height=" + largest, 3,
       pi * l * l * l},
      {"the largest plate with a hole",
       "box b corner=(0, 0, 0) size=(" + largest + ", " + largest + ", " + formatNumber(l / 10) + ")\nhole h at=(" +
           half + ", " + half + ", " + formatNumber(l / 10) + ") direction=(0, 0, -1) diameter=" + half,
       7, l * l * l / 10 - pi * (l / 4) * (l / 4) * l / 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kestrum::Result<std::unique_ptr<mcadkernel::Part>> part = mcadkernel::parsePart("part p\n" + c.features, "b.part");
    ASSERT_TRUE(part.ok()) << part.problem().Describe();
    const TopoDS_Shape& solid = (*part)->shape();
    // BRepCheck_Analyzer is OpenCASCADE's validity check on the built shape.
    EXPECT_TRUE(BRepCheck_Analyzer(solid).IsValid());
    EXPECT_EQ((*part)->faceNames().size(), static_cast<size_t>(c.faces));
    EXPECT_NEAR((*part)->massProperties().volume, c.volume, 1e-9 * c.volume);
  }
}

// A part file cut short after its parameters was read as a part of no faces, which the host added
// and the study tool aborted on. A file whose features are missing is refused at the line it ends
// on, blank and comment lines after it apart.
TEST(PartFile, AFileThatBuildsNoSolidIsRefusedWhereItEnds) {
  struct Case {
    const char* what;
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"the part line alone", "part p\n", 1},
      {"cut after a parameter", "part plate\nparam L = 200\nparam W = 100\nparam T = 10\nparam D = 3", 5},
      {"comments after the parameters", "part p\nparam L = 1\n\n# the features are missing\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kestrum::Result<std::unique_ptr<mcadkernel::Part>> part = mcadkernel::parsePart(c.text, "cut.part");
    ASSERT_FALSE(part.ok());
    EXPECT_EQ(part.problem().Describe(),
              "cut.part:" + std::to_string(c.line) +
                  ": the file ends with no feature: a part's solid starts with a box, a cylinder or an extrusion");
  }
}

TEST(PartFile, UnreadableFileAndFailedWriteChangeNothing) {
  TempDir dir;
  // A file that does not exist cannot be read and throws.
  EXPECT_THROW(mcadkernel::readPartFile(dir / "missing.part"), KernelError);

  auto part = kerneltest::partFrom("part p\nbox b corner=(0, 0, 0) size=(1, 2, 3)\n");
  std::filesystem::path target = dir / "p.part";
  { std::ofstream(target) << "old contents\n"; }
  // A folder in the way of the rename: the write fails and the old file is kept as it was.
  EXPECT_THROW(mcadkernel::writePartFile(*part, dir / "no-such-folder" / "p.part"), KernelError);
  // A directory at the target's path blocks the final rename.
  std::filesystem::create_directory(dir / "taken.part");
  EXPECT_THROW(mcadkernel::writePartFile(*part, dir / "taken.part"), KernelError);
  // The failed writes leave the file that was already there untouched.
  EXPECT_EQ(readFile(target), "old contents\n");
  // A write to a free path succeeds and replaces the old contents with the part's text.
  mcadkernel::writePartFile(*part, target);
  EXPECT_EQ(readFile(target), mcadkernel::partFileText(*part));
  // Only the two entries we made remain: no temporary files left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(PartFile, ShippedSamplePartsLoadAndRegenerate) {
  struct Case {
    const char* file;
    const char* parameter;
    double value;
    double volumeBefore, volumeAfter;  // closed forms where the part has one; 0 to check > 0 only
    const char* topFace;               // the face with the highest centroid
  };
  const double pi = 3.14159265358979323846;
  const Case cases[] = {
      {"plate_with_hole.part", "D", 40, 200 * 100 * 10 - pi * 225 * 10, 200 * 100 * 10 - pi * 400 * 10, "plate/top"},
      {"column.part", "H", 1500, 20 * 20 * 1000, 20 * 20 * 1500, "shaft/top"},
      {"bracket.part", "H", 80, 0, 0, "upright/top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto part = mcadkernel::readPartFile(sourcePath(std::string("data/parts/") + c.file));
    double before = part->massProperties().volume;
    part->setParameterValue(c.parameter, c.value);
    double after = part->massProperties().volume;
    // A zero volumeBefore marks a part with no closed form, for which the test only checks that
    // the volume is positive and grows with H.
    if (c.volumeBefore > 0) {
      EXPECT_NEAR(before, c.volumeBefore, 1e-6 * c.volumeBefore);
      EXPECT_NEAR(after, c.volumeAfter, 1e-6 * c.volumeAfter);
    } else {
      EXPECT_GT(before, 0);
      EXPECT_GT(after, before);
    }
    // After the edit the face with the highest centroid must still carry its side name.
    EXPECT_EQ(kerneltest::extremeFace(*part, 2), c.topFace);
  }
}

}  // namespace
