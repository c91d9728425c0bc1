// The texts of the engine's own error codes, from the test programs'
// "errors/English/Zorrel-errors.txt" (tests/exec/data).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_setup.h"
#include "zr/error_text.h"

namespace {

TEST(EngineErrorTextTest, TextsOfCodes) {
  EnsureManagerCore();
  const struct {
    const char *what;
    int32 code;
    int32 found;
    std::string text;
  } cases[] = {
      {"an entry: its lines with their line ends", 1049, 1, "Script refused.\n"},
      {"a code read twice keeps both texts", 5000, 1, "first\n---\nsecond\n"},
      {"a negative code, its text untrimmed", -5000, 1, "  negative, kept as read\n"},
      {"an entry inside a comment is not one", 5001, 0, ""},
      {"nothing is read after the document's end", 5002, 0, ""},
      {"a code without entry", 4999, 0, ""},
  };
  for (const auto &c : cases) {
    uInt8 text[256] = {3, 'o', 'l', 'd'};
    EXPECT_EQ(GetEngineErrorText(c.code, text), c.found) << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(text + 1), text[0]), c.text) << c.what;
  }
  EXPECT_EQ(GetEngineErrorText(1049, nullptr), 0);
}

// While the engine runs the texts are kept under the error-text mutex;
// the shutdown empties them before the mutex goes, and questions asked
// after that read the file again for themselves.
TEST(EngineErrorTextTest, TheMutexWindowKeepsTheTextsUntilTheMapsAreCleared) {
  EnsureManagerCore();
  uInt8 text[256];
  const auto found = [&text](int32 code) { return GetEngineErrorText(code, text); };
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
    EXPECT_EQ(found(1049), s.found);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(text + 1), text[0]), s.found ? "Script refused.\n" : "");
  }
}

}  // namespace
