/*
 * Tests small engine value types: CaeString comparison, joining, truncation and C-locale number
 * conversion; the CaeLocale::ForceDecimalPoint guard; CaeFlags bit masks; and CaeStamp generation
 * marks. The locale test installs its own thread locale and puts the previous one back at the end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "amg/CaeFlags.h"
#include "amg/CaeLocale.h"
#include "amg/CaeStamp.h"
#include "amg/CaeString.h"

namespace {

// Comparison is byte for byte: a different case differs, and a one-byte change in a multibyte
// sequence differs. Length counts bytes, including an embedded zero when the length is passed
// explicitly, and a null pointer builds an empty string.
TEST(StringTest, ComparesBytesExactly) {
  CaeString a = "Load Set 1";
  EXPECT_EQ(a, CaeString("Load Set 1"));
  EXPECT_NE(a, CaeString("load set 1"));
  CaeString multibyte("\xe6\x97\xa5\xe6\x9c\xac");  // two CJK characters
  EXPECT_EQ(multibyte.Length(), 6u);
  EXPECT_NE(multibyte, CaeString("\xe6\x97\xa5\xe6\x9c\xad"));
  CaeString withZero("a\0b", 3);
  EXPECT_EQ(withZero.Length(), 3u);
  EXPECT_NE(withZero, CaeString("a"));
  EXPECT_TRUE(CaeString(nullptr).IsEmpty());
}

TEST(StringTest, AppendAndTruncate) {
  CaeString s = "Model";
  s += " ";
  s += CaeString("1");
  s += '!';
  EXPECT_EQ(s.Str(), "Model 1!");
  EXPECT_EQ((s + "x").Str(), "Model 1!x");
  // Truncate shortens to the given length and does nothing when that exceeds the current length.
  s.Truncate(5);
  EXPECT_EQ(s.Str(), "Model");
  s.Truncate(50);
  EXPECT_EQ(s.Str(), "Model");
}

// Joining leaves both sides as they were, keeps bytes after a zero, and takes a null text as empty;
// texts past the short-text buffer are joined whole.
TEST(StringTest, JoinedTextsKeepEveryByteOfBothSides) {
  const std::string longName(40, 'j');
  struct Case {
    CaeString left;
    CaeString right;
    std::string joined;
  };
  const Case cases[] = {
      {CaeString(), CaeString(), ""},
      {CaeString("job"), CaeString(), "job"},
      {CaeString(), CaeString(".inp"), ".inp"},
      {CaeString(longName), CaeString(".frd"), longName + ".frd"},
      {CaeString("a\0b", 3), CaeString("c\0", 2), std::string("a\0bc\0", 5)},
      {CaeString(longName), CaeString(longName), longName + longName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    EXPECT_EQ((c.left + c.right).Str(), c.joined);
    // The right side's Text() is a C string, so it stops at its first zero byte; the expected text
    // is built from a std::string append that stops at the same byte.
    EXPECT_EQ((c.left + c.right.Text()).Str(), std::string(c.left.Str()) + c.right.Text());
  }
  CaeString self(longName);
  // Joining a string with itself and assigning the result back must read both sides before they
  // are replaced.
  self = self + self;
  EXPECT_EQ(self.Str(), longName + longName);
  const CaeString kept("base");
  // A null C string appends nothing, and neither join changes kept.
  EXPECT_EQ((kept + static_cast<const char*>(nullptr)).Str(), "base");
  EXPECT_EQ((kept + ".dat").Str(), "base.dat");
  EXPECT_EQ(kept.Str(), "base");
}

TEST(StringTest, NumbersInTheCLocale) {
  // Formatting uses the C locale, so the decimal separator is a point.
  EXPECT_EQ(CaeString::Format("%.2f|%d|%s", 3.14159, -7, "x").Str(), "3.14|-7|x");
  EXPECT_EQ(CaeString::FromInt(-1234567890123LL).Str(), "-1234567890123");
  const double values[] = {0.1, -2.5e-300, 1e20, 298.15, 1.0 / 3.0};
  for (double v : values) {
    double back = 0.0;
    ASSERT_TRUE(CaeString::FromDouble(v).ToDouble(back));
    EXPECT_EQ(back, v);
  }
  struct ParseCase {
    const char* text;
    bool ok;
    double value;
  };
  const ParseCase cases[] = {{" 1.5 ", true, 1.5}, {"+2e3", true, 2000.0}, {"1,5", false, 0},
                             {"", false, 0},       {"12abc", false, 0},    {"-0.25", true, -0.25}};
  for (const ParseCase& c : cases) {
    double value = 99.0;
    EXPECT_EQ(CaeString(c.text).ToDouble(value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 99.0) << c.text;
  }
  long n = 5;
  EXPECT_TRUE(CaeString("-42").ToInt(n));
  EXPECT_EQ(n, -42);
  // ToInt rejects a fractional text and keeps the previous value.
  EXPECT_FALSE(CaeString("4.2").ToInt(n));
  EXPECT_EQ(n, -42);
}

TEST(LocaleTest, ForceDecimalPointUsesTheCLocaleAndRestoresTheThreadsOwn) {
  // The thread first switches to its own C.UTF-8 locale, so the test can see the guard swap it out
  // and put it back; uselocale with 0 only queries the current locale.
  locale_t own = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
  ASSERT_NE(own, static_cast<locale_t>(0));
  locale_t before = uselocale(own);
  {
    CaeLocale::ForceDecimalPoint outer;
    EXPECT_NE(uselocale(static_cast<locale_t>(0)), own);
    EXPECT_STREQ(localeconv()->decimal_point, ".");
    { CaeLocale::ForceDecimalPoint inner; }
    EXPECT_NE(uselocale(static_cast<locale_t>(0)), own);
  }
  EXPECT_EQ(uselocale(static_cast<locale_t>(0)), own);
  // The previous locale is put back before own is freed, so that own is no longer in use when it
  // is freed.
  uselocale(before);
  freelocale(own);
}

TEST(FlagsTest, SetClearAndTestMasks) {
  CaeFlags flags;
  flags.Set(1);
  flags.Set(128);
  flags.Set(256);
  // 1 + 128 + 256 = 385. IsSet is true only if every bit of the mask is set, so 1 | 2 fails on bit
  // 2 and an empty mask reads false.
  EXPECT_EQ(flags.Value(), 385u);
  EXPECT_TRUE(flags.IsSet(128));
  EXPECT_FALSE(flags.IsSet(2));
  EXPECT_FALSE(flags.IsSet(0));
  EXPECT_FALSE(flags.IsSet(1 | 2));
  flags.Clear(128);
  EXPECT_FALSE(flags.IsSet(128));
  EXPECT_EQ(CaeOn, 0);
  EXPECT_EQ(CaeOff, 1);
}

TEST(StampTest, GenerationsMarkVisits) {
  // A stamp reads true only when it was Set in the current generation; CaeStamp::New starts a new
  // generation, after which earlier marks read false.
  CaeStamp a, b;
  EXPECT_FALSE(a.Test());
  CaeStamp::New();
  a.Set();
  EXPECT_TRUE(a.Test());
  EXPECT_FALSE(b.Test());
  CaeStamp::New();
  EXPECT_FALSE(a.Test());
  b.Set();
  EXPECT_TRUE(b.Test());
}

}  // namespace
