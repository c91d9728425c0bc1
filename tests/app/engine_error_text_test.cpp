// The texts of the engine's own error codes, from "Zorrel-errors.txt" in
// the folder of the engine's language beside the test programs: for
// region 1 ("French") the tests' own file (tests/app/data/French), which
// tests the reading; for region 0 ("English") the delivered texts.
#include <gtest/gtest.h>

#include <string>

#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/engine_setup.h"
#include "zr/app.h"
#include "zr/error_text.h"

namespace {

class EngineErrorTextTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    EnsureManagerCore();
  }
  void TearDown() override {
    CloseEngineResources();
    RsrcTest::TearDown();
  }
  // An engine chain of one file whose language record ('vers' 5) holds the
  // region, written byte by byte: version word, signed 16-bit region, a
  // short and a long version text.
  void UseRegion(int16_t region) {
    CloseEngineResources();
    const Bytes record = {0x07, 0x15, 0x80, 0x01, uint8_t(uint16_t(region) >> 8), uint8_t(region),
                          1,    '7',  1,    '7'};
    WriteBytes("zrapp.rsc", RsrcBuilder().Add("vers", 5, record).Build());
    ASSERT_EQ(OpenEngineResourcesIn(P()), kErrNone);
    ASSERT_EQ(EngineRegionCode(), region);
  }
  static std::string Text(int32 code, int32 *found = nullptr) {
    uInt8 text[256] = {3, 'o', 'l', 'd'};
    const int32 result = GetEngineErrorText(code, text);
    if (found) *found = result;
    return std::string(reinterpret_cast<const char *>(text + 1), text[0]);
  }
  static std::string Suffix(MgErr code) {
    char out[300] = "old";
    ErrorTextSuffix(code, out, int32(sizeof out));
    return out;
  }
};

TEST_F(EngineErrorTextTest, TheReadingOfTheFile) {
  UseRegion(1);
  const struct {
    const char *what;
    int32 code;
    int32 found;
    std::string text;
  } cases[] = {
      {"an entry: its lines with their line ends", 1049, 1, "texte du test\n"},
      {"a code read twice keeps both texts", 5000, 1, "first\n---\nsecond\n"},
      {"a negative code, its text untrimmed", -5000, 1, "  negative, kept as read\n"},
      {"an entry inside a comment is not one", 5001, 0, ""},
      {"nothing is read after the document's end", 5002, 0, ""},
      {"a code without entry", 4999, 0, ""},
  };
  for (const auto &c : cases) {
    int32 found = -1;
    EXPECT_EQ(Text(c.code, &found), c.text) << c.what;
    EXPECT_EQ(found, c.found) << c.what;
  }
  EXPECT_EQ(GetEngineErrorText(1049, nullptr), 0);
}

// The region of the language record chooses the folder; a region without
// a folder of texts has none, and an unknown region reads "English".
TEST_F(EngineErrorTextTest, TheRegionChoosesTheLanguageFolder) {
  const struct {
    int16_t region;
    const char *text7;  // the text of code 7
  } cases[] = {
      {0, "File or VI not found.\n"},  {1, ""},  {3, ""},  {14, ""},
      {99, "File or VI not found.\n"}, {-2, "File or VI not found.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.region);
    UseRegion(c.region);
    EXPECT_EQ(Text(7), c.text7);
  }
}

// While the engine runs the texts are kept under the error-text mutex;
// the shutdown empties them before the mutex goes, and questions asked
// after that read the file again for themselves.
TEST_F(EngineErrorTextTest, TheMutexWindowKeepsTheTextsUntilTheMapsAreCleared) {
  UseRegion(1);
  int32 found = 0;
  const struct {
    const char *stage;
    void (*step)();
    int32 found;
  } stages[] = {
      {"before the start makes the mutex", [] {}, 1},
      {"inside the window", [] { ASSERT_EQ(CreateErrorTextMutex(), kErrNone); }, 1},
      {"made twice: the same window", [] { ASSERT_EQ(CreateErrorTextMutex(), kErrNone); }, 1},
      {"maps cleared at shutdown", ClearErrorMaps, 0},
      {"mutex destroyed", DestroyErrorTextMutex, 1},
      {"destroyed twice", DestroyErrorTextMutex, 1},
      {"cleared outside the window", ClearErrorMaps, 1},
  };
  for (const auto &s : stages) {
    SCOPED_TRACE(s.stage);
    s.step();
    EXPECT_EQ(Text(1049, &found), s.found ? "texte du test\n" : "");
    EXPECT_EQ(found, s.found);
  }
}

// What follows a code in a report: the first line of its text in
// parentheses, nothing for a code without a text or with an empty one.
TEST_F(EngineErrorTextTest, TheSuffixIsTheFirstLineOfTheText) {
  UseRegion(1);
  EXPECT_EQ(Suffix(1049), " (texte du test)");
  EXPECT_EQ(Suffix(5000), " (first)") << "only the first line of a text read twice";
  EXPECT_EQ(Suffix(-5000), " (  negative, kept as read)");
  EXPECT_EQ(Suffix(4999), "");
  char small[8] = "old";
  ErrorTextSuffix(1049, small, int32(sizeof small));
  EXPECT_EQ(std::string(small), " (texte") << "cut to the room given";
}

// Every code the engine reports to a user today has a delivered text of
// one line.
TEST_F(EngineErrorTextTest, TheDeliveredFileHasATextForEveryReportedCode) {
  UseRegion(0);
  const int32 reported[] = {1,  2,  3,  4,  5,  6,   7,    8,    10,   11,   13,   15,   42,   43,   53,   74,   116,
                            1000, 1003, 1004, 1026, 1042, 1097, 1124, 1125, 1126};
  for (int32 code : reported) {
    SCOPED_TRACE(code);
    int32 found = 0;
    const std::string text = Text(code, &found);
    EXPECT_EQ(found, 1);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
    EXPECT_EQ(Suffix(code), " (" + text.substr(0, text.size() - 1) + ")");
  }
  EXPECT_EQ(Suffix(7), " (File or VI not found.)");
}

}  // namespace
