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

}  // namespace
