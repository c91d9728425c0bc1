// Support start-up: shared constants and the decimal separator chosen by
// the configuration and the system's locale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/locale/locale.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_setup.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/path.h"
#include "zr/support.h"

namespace {

// Points the configuration at a file holding the given lines (or at no
// file) under a section of the test's own, and swaps the system's locale
// for one whose decimal symbol is ','.
class SupportInitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    // The short name selects the configuration section, so it has to match the [numtest] header
    // that WithConfig writes. The old name is saved first because the globals outlive the test.
    strcpy(TheAppGlobals()->shortName, "numtest");
    // Starts from the system's own locale and changes one field, so the other texts stay
    // realistic.
    locale_ = platform::LocaleGet();
    locale_.decimalSymbol = ",";
    platform::LocaleSetFixture(&locale_);
    folder_ = MakeTempFolder();
  }
  void TearDown() override {
    // This runs after every test, including one that has already called SupportFini and one whose
    // SupportInit failed, so SupportFini must tolerate both.
    SupportFini();
    UsePrefs("");
    platform::LocaleSetFixture(nullptr);
    memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
  }
  // The preferences path can be set only through launch arguments, so this builds app, -pref and
  // the path. The strings are locals and die on return; CfgSetPrefsPath must not hold on to the
  // pointers.
  void UsePrefs(const std::string &path) {
    std::string pref = "-pref";
    std::string app = "app";
    std::string file = path;
    char *argv[] = {app.data(), pref.data(), file.data()};
    CfgSetPrefsPath(3, argv);
  }
  // Rewrites the same file on each call, then points the configuration at it. The lines need their
  // own line ends.
  void WithConfig(const std::string &lines) {
    const std::string path = folder_ + "/numtest.ini";
    WriteFile(path, "[numtest]\n" + lines);
    UsePrefs(path);
  }

  char savedName_[256];
  // A member rather than a local, because the fixture is given its address and a test changes it
  // after installation.
  platform::LocaleTexts locale_;
  std::string folder_;
};

// Covers no file at all and a file that lacks the key. The locale's symbol is ',' here, so getting
// '.' proves that the locale was not consulted. SupportFini between the halves lets the second
// SupportInit start afresh.
TEST_F(SupportInitTest, SucceedsWithoutTheDecimalKey) {
  UsePrefs("");
  ASSERT_EQ(SupportInit(), kErrNone);
  EXPECT_EQ(DefaultDecimalSeparator(), '.');
  SupportFini();
  WithConfig("otherKey=1\n");
  ASSERT_EQ(SupportInit(), kErrNone);
  EXPECT_EQ(DefaultDecimalSeparator(), '.');
}

TEST_F(SupportInitTest, LocaleDecimalSymbolWhenTheKeyIsTrue) {
  WithConfig("useLocaleDecimalPt=True\n");
  ASSERT_EQ(SupportInit(), kErrNone);
  EXPECT_EQ(DefaultDecimalSeparator(), ',');
  const double value = 3.14159;
  char text[32];
  // The result is the text's length: 3,14 has 4 characters.
  EXPECT_EQ(NumToText(&value, kNumDouble, -2, text, sizeof text), 4);
  EXPECT_STREQ(text, "3,14");
  double back = 0;
  EXPECT_EQ(TextToNum(reinterpret_cast<const uInt8 *>("2,5"), 3, kNumDouble, &back, -2), 1);
  EXPECT_EQ(back, 2.5);
  // '.' is read as well.
  EXPECT_EQ(TextToNum(reinterpret_cast<const uInt8 *>("2.5"), 3, kNumDouble, &back, -2), 1);
  EXPECT_EQ(back, 2.5);

  // A locale without a decimal symbol leaves '.'.
  locale_.decimalSymbol.clear();
  // Reads the setting again without a full restart. The key is still True, so the change of result
  // comes from the cleared symbol alone.
  ASSERT_EQ(ReadDecimalPointSetting(), kErrNone);
  EXPECT_EQ(DefaultDecimalSeparator(), '.');
}

TEST_F(SupportInitTest, PointWhenTheKeyIsFalse) {
  WithConfig("useLocaleDecimalPt=false\n");
  ASSERT_EQ(SupportInit(), kErrNone);
  EXPECT_EQ(DefaultDecimalSeparator(), '.');
  const double value = 3.14159;
  char text[32];
  NumToText(&value, kNumDouble, -2, text, sizeof text);
  EXPECT_STREQ(text, "3.14");
}

// A value that is neither true nor false makes SupportInit itself fail, yet the separator is still
// usable as '.'.
TEST_F(SupportInitTest, UnreadableKeyIsReported) {
  WithConfig("useLocaleDecimalPt=maybe\n");
  EXPECT_EQ(SupportInit(), kErrCfgParse);
  EXPECT_EQ(DefaultDecimalSeparator(), '.');
}

TEST_F(SupportInitTest, SharedConstants) {
  ASSERT_EQ(SupportInit(), kErrNone);
  EXPECT_EQ(ProcessUniqueNumber(), uInt32(getpid()));
  // Volatile keeps the compiler from working out the division in advance, so the infinities
  // compared below come from a real division by zero.
  volatile double zero = 0.0;
  EXPECT_EQ(DoubleInfinity(), 1.0 / zero);
  EXPECT_EQ(DoubleMinusInfinity(), -1.0 / zero);
  EXPECT_EQ(SingleInfinity(), 1.0f / float(zero));
  EXPECT_EQ(SingleMinusInfinity(), -1.0f / float(zero));
  const double nan = DoubleNaN();
  uInt64 bits;
  memcpy(&bits, &nan, sizeof bits);
  // A NaN is unequal even to itself, so the bits are compared. This also pins the exact pattern,
  // all 64 bits set, where any other NaN would fail.
  EXPECT_EQ(bits, ~uInt64(0));

  struct {
    LStrHandle h;
    const char *bytes;
  } const strings[] = {
      {ConstLStrCR(), "\r"}, {ConstLStrLF(), "\n"}, {ConstLStrCRLF(), "\r\n"}, {ConstLStrTab(), "\t"},
      {ConstLStrEmpty(), ""},
  };
  // Compares by stored length, not up to a NUL. The empty string must still be a real handle with
  // length 0, not null.
  for (const auto &s : strings) {
    ASSERT_NE(s.h, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(LStrBuf(*s.h)), size_t(LStrLen(*s.h))), s.bytes);
  }
  EXPECT_TRUE(FIsEmptyPath(ConstEmptyPath()));
  EXPECT_TRUE(FIsAPathOrNotAPath(ConstNotAPath()));
  // The not-a-path constant passes the wider test above but is refused by FIsAPath.
  EXPECT_FALSE(FIsAPath(ConstNotAPath()));

  SupportFini();
  // The constants are gone after SupportFini and the accessors give null, so callers should fetch
  // them again after the next start.
  EXPECT_EQ(ConstLStrCRLF(), nullptr);
  EXPECT_EQ(ConstEmptyPath(), nullptr);
}

}  // namespace
