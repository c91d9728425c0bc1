// The flat form of a font, read from bytes written here field by field,
// and its 'FREC' resource.
#include <filesystem>
#include <fstream>
#include <vector>

#include "fixtures/rsrc_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/guarded_buffer.h"
#include "tests/ui/fonts/font_resource_fixture.h"
#include "zr/path.h"

namespace font_stash_test {

// length, version 2, size, style, weight (big-endian), Pascal name.
std::vector<uint8_t> Stash(int16 size, uInt16 style, int16 weight, const std::string &name) {
  std::vector<uint8_t> bytes = {uint8_t(name.size() + 9), 2};
  for (uInt16 field : {uInt16(size), style, uInt16(weight)}) {
    bytes.push_back(uint8_t(field >> 8));
    bytes.push_back(uint8_t(field));
  }
  bytes.push_back(uint8_t(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
  return bytes;
}

std::vector<uint8_t> StashOf(FontIndex font) {
  StashedFont stash{};
  TStashFont(font, &stash);
  const uint8_t *bytes = &stash.length;
  return std::vector<uint8_t>(bytes, bytes + stash.length);
}

TEST_F(FontTest, AFontStashesFieldByField) {
  const FontIndex font = Font("Liberation Serif", -14, kFontItalic | kFontUnderline, 600);
  EXPECT_EQ(StashOf(font), Stash(-14, kFontItalic | kFontUnderline, 600, "Liberation Serif"));
  const FontIndex unicode = TUnicodeVariant(font);
  EXPECT_EQ(StashOf(unicode), Stash(-14, kFontItalic | kFontUnderline | kFontUnicodeVariant, 600, "Liberation Serif"));
  TDisposeFont(unicode);
  TDisposeFont(font);
}

// A name longer than the stash holds is stored as the app font's name.
TEST_F(FontTest, ANameOfMoreThan244CharactersStashesAsTheAppFont) {
  const FontIndex font = Font(std::string(245, 'n'), 16);
  const std::vector<uint8_t> stash = StashOf(font);
  EXPECT_EQ(stash, Stash(16, 0, 0, "0"));
  EXPECT_EQ(stash[0], 10);
  TDisposeFont(font);

  const FontIndex fits = Font(std::string(244, 'n'), 16);
  EXPECT_EQ(StashOf(fits), Stash(16, 0, 0, std::string(244, 'n')));
  TDisposeFont(fits);
}

TEST_F(FontTest, ABadFontStashesTheAppFont) {
  gTextStatus = 0;
  EXPECT_EQ(StashOf(-7), StashOf(gAppFont));
  StashedFont stash{};
  TStashFont(-7, &stash);
  EXPECT_EQ(gTextStatus, kTextStatusBadFont);
}

TEST_F(FontTest, StashesReadBackAsTheirFonts) {
  const FontIndex font = Font("Liberation Mono", 15, kFontStrikeOut, 1000);
  const std::vector<uint8_t> bytes = Stash(15, kFontStrikeOut, 1000, "Liberation Mono");
  const FontIndex read = TFontFromStash(reinterpret_cast<const StashedFont *>(bytes.data()));
  EXPECT_EQ(read, font);
  EXPECT_EQ(Entry(font).refCount, 2);
  TDisposeFont(read);
  TDisposeFont(font);
}

// The Unicode variant comes back, and the plain font made on the way is
// given back (it stays lazy).
TEST_F(FontTest, AUnicodeStashGivesTheUnicodeVariant) {
  const std::vector<uint8_t> bytes = Stash(15, kFontUnicodeVariant | kFontItalic, 0, "DejaVu Sans");
  const FontIndex read = TFontFromStash(reinterpret_cast<const StashedFont *>(bytes.data()));
  EXPECT_TRUE(Entry(read).flags & kFontFlagUnicode);
  EXPECT_EQ(Entry(read).refCount, 1);
  int32 plainEntries = 0;
  for (FontIndex i = 0; i < FontTableCount(); ++i)
    if (i != read && Entry(i).name && Name(i) == "DejaVu Sans") {
      ++plainEntries;
      EXPECT_EQ(Entry(i).refCount, 0) << "the plain font keeps no reference";
    }
  EXPECT_EQ(plainEntries, 1);
  TDisposeFont(read);
}

// Damaged stashes never make the reader look past their length: each
// lies at the very end of a guarded buffer. They give the app font with
// one new reference.
TEST_F(FontTest, DamagedStashesGiveTheAppFont) {
  std::vector<uint8_t> nameTooLong = Stash(12, 0, 0, "ab");
  nameTooLong[8] = 200;  // the name claims more bytes than the stash has
  std::vector<uint8_t> nameOneTooLong = Stash(12, 0, 0, "abc");
  nameOneTooLong[8] = 4;
  const struct {
    const char *what;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"length 0", {0}},
      {"length 1", {1}},
      {"length 9, no room for a name byte", {9, 2, 0, 12, 0, 0, 0, 0, 0}},
      {"length 9 with an empty name", Stash(12, 0, 0, "")},
      {"name longer than its room", nameTooLong},
      {"name one byte too long", nameOneTooLong},
  };
  for (const auto &row : rows) {
    GuardedBuffer buffer(row.bytes, row.bytes.size());
    const int32 references = Entry(gAppFont).refCount;
    gTextStatus = 0;
    const FontIndex font = TFontFromStash(reinterpret_cast<const StashedFont *>(buffer.data()));
    EXPECT_EQ(font, gAppFont) << row.what;
    EXPECT_EQ(gTextStatus, kTextStatusSubstituted) << row.what;
    EXPECT_EQ(Entry(gAppFont).refCount, references + 1) << row.what;
    TDisposeFont(font);
  }
}

TEST_F(FontResourceTest, FontResourcesAreReadWithinTheirSize) {
  Bytes cut = Stash(12, 0, 0, "Liberation Sans");
  cut.resize(cut.size() - 3);  // the resource ends inside the name
  Open(RsrcBuilder()
           .Add("FREC", 1, Stash(18, kFontItalic, 0, "Liberation Sans"))
           .Add("FREC", 2, cut)
           .Add("FREC", 3, Bytes{}));
  const FontIndex font = TLoadFont(file_, 1);
  EXPECT_EQ(Name(font), "Liberation Sans");
  EXPECT_EQ(Entry(font).size, 18);
  EXPECT_EQ(Entry(font).style & kFontLowStyles, kFontItalic);
  TDisposeFont(font);

  const struct {
    const char *what;
    int32 id;
    int32 status;
  } rows[] = {{"cut inside the name", 2, kTextStatusSubstituted},
              {"empty", 3, kTextStatusSubstituted},
              {"missing", 4, kTextStatusNoResource}};
  for (const auto &row : rows) {
    gTextStatus = 0;
    const FontIndex substitute = TLoadFont(file_, row.id);
    EXPECT_EQ(substitute, gAppFont) << row.what;
    EXPECT_EQ(gTextStatus, row.status) << row.what;
    TDisposeFont(substitute);
  }
}

}  // namespace font_stash_test
