// The notes of a note segment, written field by field: a note is found by
// owner and type with its text; a segment cut short, or a note whose sizes
// run past the segment or past 32 bits, ends the search without reading
// outside the segment.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/modules/module_note.h"
#include "tests/support/guarded_buffer.h"

namespace {
// One note: sizes, type, the name and the descriptor each padded to 4.
std::string Note(uint32_t nameSize, uint32_t descSize, uint32_t type, std::string name, std::string desc) {
  std::string b;
  for (uint32_t v : {nameSize, descSize, type})
    for (int k = 0; k < 4; ++k) b += char(v >> 8 * k);
  name.resize((name.size() + 3) & ~size_t(3), '\0');
  desc.resize((desc.size() + 3) & ~size_t(3), '\0');
  return b + name + desc;
}

const std::string kGnu = Note(4, 4, 3, std::string("GNU\0", 4), "\1\2\3\4");
const std::string kVersion = Note(7, 7, 1, std::string("Zorrel\0", 7), std::string("26.0.1\0", 7));

TEST(ModuleNoteTest, FindsNotesAndStopsAtDamagedOnes) {
  struct Case {
    const char *what;
    std::string segment;
    uint32_t type;
    bool found;
    std::string text;
  };
  const Case cases[] = {
      {"after another note", kGnu + kVersion, 1, true, "26.0.1"},
      {"first of the segment", kVersion + kGnu, 1, true, "26.0.1"},
      {"another type", kGnu + kVersion, 2, false, ""},
      {"another owner", Note(7, 4, 1, std::string("Zorrol\0", 7), "1.0"), 1, false, ""},
      {"text without its end", Note(7, 3, 1, std::string("Zorrel\0", 7), "1.5"), 1, true, "1.5"},
      {"text up to its first end", Note(7, 6, 1, std::string("Zorrel\0", 7), std::string("2.0\0xy", 6)), 1, true,
       "2.0"},
      {"empty segment", "", 1, false, ""},
      {"cut inside the sizes", kVersion.substr(0, 11), 1, false, ""},
      {"cut inside the name", kVersion.substr(0, 16), 1, false, ""},
      {"cut inside the text", kVersion.substr(0, 22), 1, false, ""},
      {"cut inside the padding", kVersion.substr(0, 27), 1, false, ""},
      {"name past the segment", Note(64, 0, 5, "", "") + kVersion, 1, false, ""},
      {"text past the segment", Note(7, 64, 1, std::string("Zorrel\0", 7), ""), 1, false, ""},
      // Sizes whose padding would wrap round to 0 past 32 bits.
      {"name size at the top", Note(0xFFFFFFFFu, 0, 5, "", "") + kVersion, 1, false, ""},
      {"name size just below the top", Note(0xFFFFFFFDu, 0, 5, "", "") + kVersion, 1, false, ""},
      {"text size at the top", Note(7, 0xFFFFFFFFu, 1, std::string("Zorrel\0", 7), "") + kGnu, 1, false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The segment ends at the end of a readable page: a read past it faults.
    const GuardedBuffer segment(std::vector<uint8_t>(c.segment.begin(), c.segment.end()), c.segment.size());
    std::string text = "unchanged";
    EXPECT_EQ(platform::NoteText(segment.data(), c.segment.size(), "Zorrel", c.type, &text), c.found);
    EXPECT_EQ(text, c.found ? c.text : "unchanged");
  }
}
}  // namespace
