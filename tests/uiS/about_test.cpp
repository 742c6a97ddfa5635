/*
 * Tests the About box figures: kilobyte arithmetic that saturates instead of wrapping, splitting a
 * kernel release into three numbers and a remainder, and picking a processor name from cpuinfo
 * text with the machine name as the fallback. The last two tests run in the frame fixture with
 * resource set 1 installed, so the texts come from that string table. The command test queues one
 * driver step that reads the dialog's controls and ends it with IDOK, so the checks after
 * UICmdAbout see what that step recorded.
 */
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <climits>
#include <regex>
#include <string>

#include "cadInterface/CadResources.h"
#include "gui/dialogs/common/UIAboutDlg.h"
#include "res/ResourceIds.h"
#include "uis_fixture.h"

namespace {

// Each row is count times unit in bytes, divided by 1024 with the remainder dropped: 3 × 512 =
// 1536 bytes gives 1, and 1 × 1023 gives 0. The last two rows pin the edges: a product past 64
// bits gives ULONG_MAX, while ULLONG_MAX × 1 fits and is simply divided.
TEST(AboutFigures, KilobytesAreExactAndSaturateInsteadOfWrapping) {
  const struct {
    unsigned long long count;
    unsigned long long unit;
    unsigned long expected;
  } cases[] = {
      {0, 4096, 0},
      {3, 4096, 12},
      {1, 1023, 0},                        // below one kilobyte
      {3, 512, 1},                         // 1536 bytes
      {1ULL << 40, 4096, 1UL << 42},       // 4 PiB, beyond 32 bits
      {ULLONG_MAX, 4096, ULONG_MAX},       // the product would wrap 64 bits
      {ULLONG_MAX, 1, ULLONG_MAX / 1024},  // no overflow in the product itself
  };
  // Streaming the two operands names the failing row in the report.
  for (const auto& c : cases) EXPECT_EQ(AboutKilobytes(c.count, c.unit), c.expected) << c.count << " x " << c.unit;
}

// The first three dot-separated numbers become major, minor and build, and what follows the
// separator after the third becomes rest. For example "6.1.0-18-amd64" gives 6, 1, 0 and
// "18-amd64". A missing number is 0, text with no leading digits is kept whole as rest, and an
// empty string gives zeros and an empty rest.
TEST(AboutFigures, KernelReleaseSplitsIntoVersionAndRest) {
  const struct {
    const char* release;
    int major, minor, build;
    const char* rest;
  } cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0, "18-amd64"},
      {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133, "1-microsoft-standard-WSL2"},
      {"4.19", 4, 19, 0, ""},
      {"weird", 0, 0, 0, "weird"},
      {"", 0, 0, 0, ""},
      {"99999999999.1", 1000000, 1, 0, ""},  // an absurd number is cut, never overflows
  };
  for (const auto& c : cases) {
    const AboutKernelRelease parsed = AboutParseKernelRelease(c.release);
    EXPECT_EQ(parsed.major, c.major) << c.release;
    EXPECT_EQ(parsed.minor, c.minor) << c.release;
    EXPECT_EQ(parsed.build, c.build) << c.release;
    EXPECT_EQ(parsed.rest, c.rest) << c.release;
  }
}

// Only the first "model name" line counts, so the second processor block is ignored. Text with no
// such line, or one with an empty value, gives back the machine string passed as the second
// argument.
TEST(AboutFigures, ProcessorNameComesFromTheFirstModelName) {
  const std::string cpuinfo =
      "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n\n"
      "processor\t: 1\nmodel name\t: Second\n";
  EXPECT_EQ(AboutProcessorName(cpuinfo, "x86_64"), "Intel(R) Xeon(R) CPU @ 2.20GHz");
  EXPECT_EQ(AboutProcessorName("processor : 0\nFeatures : fp asimd\n", "aarch64"), "aarch64");
  EXPECT_EQ(AboutProcessorName("model name\t:\n", "riscv64"), "riscv64");
}

class AboutBoxTest : public uistest::FrameTest {};

// Reads the facts of the machine running the test, so only the shape of each string is checked,
// except for the disk figure. That figure is compared against statvfs on the working directory.
TEST_F(AboutBoxTest, FactsOfThisMachineAreWordedByTheStringTable) {
  ResourceSetter resources(1);
  const AboutSystemFacts facts = AboutReadSystemFacts();
  EXPECT_TRUE(std::regex_match(facts.os, std::regex("Linux \\d+\\.\\d+ \\(build \\d+\\) .*"))) << facts.os;
  EXPECT_FALSE(facts.processor.empty());
  const std::regex memory("\\d+ KB Total, \\d+ KB Available");
  EXPECT_TRUE(std::regex_match(facts.physicalMemory, memory)) << facts.physicalMemory;
  EXPECT_TRUE(std::regex_match(facts.virtualMemory, memory)) << facts.virtualMemory;

  std::smatch disk;
  ASSERT_TRUE(std::regex_match(facts.disk, disk, std::regex("(\\d+) KB Free on C"))) << facts.disk;
  struct statvfs fs {};
  ASSERT_EQ(statvfs(".", &fs), 0);
  // Free blocks for unprivileged users times the fragment size, in kilobytes, as the box reports
  // them.
  const double expected = static_cast<double>(fs.f_bavail) * fs.f_frsize / 1024.0;
  // The tolerance is 5% plus 1024 KB because other processes may write to or free the disk between
  // the two readings.
  EXPECT_NEAR(std::stod(disk[1].str()), expected, expected * 0.05 + 1024.0);  // the disk is shared
}

// The queued step runs while the modal box is up. It reads the OS line and the note's visibility,
// then closes the box with IDOK so UICmdAbout can return.
TEST_F(AboutBoxTest, CommandRunsTheBoxModallyWithTheFactsFilledIn) {
  uistest::RecordingCad cad;
  ResourceSetter resources(1);
  std::string os;
  bool noteHidden = false;
  driver.add([&](CWnd& window) {
    CString text;
    window.GetDlgItemText(IDC_ABOUT_OS, text);
    os = static_cast<const char*>(text);
    noteHidden = !window.GetDlgItem(IDC_ABOUT_NOTE)->IsWindowVisible();
    static_cast<CDialog&>(window).EndDialog(IDOK);
  });
  EXPECT_EQ(UICmdAbout(), 0);
  // rfind at position 0 returning 0 means the text starts with "Linux ".
  EXPECT_EQ(os.rfind("Linux ", 0), 0u) << os;
  EXPECT_TRUE(noteHidden);
}

}  // namespace
