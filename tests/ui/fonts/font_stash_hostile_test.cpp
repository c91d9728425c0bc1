// Damaged and strange stashed fonts, written with the fixture builder:
// each gives a font holding one reference, without reading past the stash
// (it lies at the very end of a guarded buffer), and a damaged one gives
// the app font with kTextStatusSubstituted.
#include <algorithm>
#include <vector>

#include "fixtures/text_record_builder.h"
#include "tests/support/guarded_buffer.h"
#include "tests/ui/fonts/font_resource_fixture.h"

namespace font_stash_hostile_test {

struct Row {
  const char *what;
  Bytes stash;
  bool damaged;
};

// A stash handed over as a StashedFont: the bytes fill the structure's
// room and nothing after it can be read.
FontIndex FromStructure(const Bytes &stash) {
  Bytes room(sizeof(StashedFont), 0);
  std::copy_n(stash.begin(), std::min(stash.size(), room.size()), room.begin());
  GuardedBuffer buffer(room, room.size());
  return TFontFromStash(reinterpret_cast<const StashedFont *>(buffer.data()));
}

void ExpectSane(const Row &row, FontIndex font, int32 appReferences) {
  if (row.damaged) {
    EXPECT_EQ(font, gAppFont) << row.what;
    EXPECT_EQ(gTextStatus, kTextStatusSubstituted) << row.what;
    EXPECT_EQ(FontEntryAt(gAppFont)->refCount, appReferences + 1) << row.what;
  } else {
    ASSERT_TRUE(FontIsLive(font)) << row.what;
    EXPECT_NE(gTextStatus, kTextStatusSubstituted) << row.what;
  }
}

std::vector<Row> HostileStashes() {
  const std::string longest(kStashedFontNameMax, 'n');
  return {
      {"a good stash", StashedFontBuilder().Name("Liberation Sans").Size(14).Build(), false},
      {"the longest name", StashedFontBuilder().Name(longest).Build(), false},
      {"a name one byte longer than a stash holds", StashedFontBuilder().Name(longest + "n").Build(), true},
      {"a name two bytes longer, length 255", StashedFontBuilder().Name(longest + "nn").Build(), true},
      {"a total length below the fixed fields", StashedFontBuilder().Length(8).Build(), true},
      {"a total length of 0", StashedFontBuilder().Length(0).Build(), true},
      {"a name length past the total length", StashedFontBuilder().Name("abc").NameLength(200).Build(), true},
      {"a name length one past the total length", StashedFontBuilder().Name("abc").NameLength(4).Build(), true},
      {"a largest size", StashedFontBuilder().Name("Liberation Sans").Size(32767).Build(), false},
      {"a smallest size", StashedFontBuilder().Name("Liberation Sans").Size(-32768).Build(), false},
      {"size 0", StashedFontBuilder().Name("Liberation Sans").Size(0).Build(), false},
      {"a weight far out of range", StashedFontBuilder().Name("Liberation Sans").Weight(-32768).Build(), false},
      {"every style bit", StashedFontBuilder().Name("Liberation Sans").Style(0xFFFF).Build(), false},
      {"an unknown version", StashedFontBuilder().Name("Liberation Sans").Version(255).Build(), false},
      {"a name of control bytes", StashedFontBuilder().Name(std::string("\0\x01\xFF", 3)).Build(), false},
  };
}

TEST_F(FontTest, HostileStashesGiveAFontWithoutReadingPastThem) {
  for (const Row &row : HostileStashes()) {
    const int32 appReferences = FontEntryAt(gAppFont)->refCount;
    const FontIndex font = FromStructure(row.stash);
    ExpectSane(row, font, appReferences);
    TDisposeFont(font);
  }
}

// The same stashes as 'FREC' resources, and resources that end before the
// length their stash claims.
TEST_F(FontResourceTest, HostileFontResourcesGiveAFont) {
  std::vector<Row> rows = HostileStashes();
  Bytes cut = StashedFontBuilder().Name("Liberation Sans").Build();
  cut.resize(cut.size() - 1);
  rows.push_back({"a resource one byte short of its length", cut, true});
  rows.push_back({"a resource of the length byte alone", Bytes{24}, true});
  RsrcBuilder builder;
  for (size_t i = 0; i < rows.size(); ++i) builder.Add("FREC", int32(i), rows[i].stash);
  Open(builder);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int32 appReferences = FontEntryAt(gAppFont)->refCount;
    const FontIndex font = TLoadFont(file_, int32(i));
    ExpectSane(rows[i], font, appReferences);
    TDisposeFont(font);
  }
}

}  // namespace font_stash_hostile_test
