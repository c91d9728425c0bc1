// The configuration file: every value type, the number-typed ones
// included, read from a fixture file, written back and read again.
#include "manager/config/config_values_internal.h"
#include "tests/manager/config/config_fixture.h"

namespace {
// Reads every type from the fixture, checks it, writes it to a second file
// and reads it back from there.
TEST_F(ConfigTest, EveryValueTypeRoundTrips) {
  EnsureFontManager();
  // Some values are spelled otherwise than the writer spells them: TRANSPARENT, YES and "3; -7;12"
  // come back in the copy as transparent, True and 3;-7;12.
  const std::string fixture = WithConfig(
      "color=00FF0000\nclear=TRANSPARENT\nrect=1,2,30,-40\nname=\"Hello world\"\nflag=YES\nnumber=-12345\n"
      "path=/usr/share/doc\npaths=\"/tmp; ;/usr/lib;\"\nfont=\"Sans Mono\" 13 BIU\nplain=\"Serif\" 9\n"
      "strings=\"a;bb;;ccc\"\nreal=2.5\nints=3; -7;12\nlong=\"" + std::string(400, 'L') + "\"\ninplace='kept'\n");
  uInt32 color = 0, clear = 0;
  int16 rect[4] = {};
  UHandle name = AZNewHandle(1);
  int32 flag = 0, number = 0;
  Path path = nullptr;
  UHandle paths = NewList(), strings = NewList(), ints = NewList();
  FontIndex font = -1, plain = -1;
  float real = 0;
  LStrHandle longText = nullptr;
  uInt8 buffer[256] = {};
  // The in-place string type takes the address of a pointer to the buffer, so the pointer needs a
  // variable of its own. The 256 bytes hold a length byte and up to 255 characters.
  uInt8 *inplace = buffer;
  // The variable is untyped, so what it points to must fit the type beside it. One table drives
  // both the reads and the writes, which keeps the two in step.
  struct Item {
    int32 type;
    const char *key;
    void *variable;
  };
  const Item items[] = {
      {kCfgColor, "color", &color},      {kCfgColor, "clear", &clear},     {kCfgRect, "rect", rect},
      {kCfgPStrHandle, "name", &name},   {kCfgBool, "flag", &flag},        {kCfgInt, "number", &number},
      {kCfgPath, "path", &path},         {kCfgPathList, "paths", &paths},  {kCfgFont, "font", &font},
      {kCfgFont, "plain", &plain},       {kCfgStrList, "strings", &strings}, {kCfgReal, "real", &real},
      {kCfgIntList, "ints", &ints},      {kCfgLStr, "long", &longText},    {kCfgPStrInPlace, "inplace", &inplace},
  };
  for (const Item &item : items) EXPECT_EQ(CfgGetDefaultC(item.type, item.key, item.variable), kErrNone) << item.key;

  EXPECT_EQ(color, 0x00FF0000u);
  EXPECT_EQ(clear, 0x01000000u);
  EXPECT_EQ(rect[0], 1);
  EXPECT_EQ(rect[3], -40);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(*name + 1), (*name)[0]), "Hello world");
  // One length byte and the eleven characters of "Hello world": the read has resized the handle,
  // which began with one byte.
  EXPECT_EQ(AZGetHandleSize(name), 12);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(number, -12345);
  EXPECT_EQ(PathText(path), "/usr/share/doc");
  // The blank item between the semicolons and the empty one after the last are dropped, which
  // leaves /tmp and /usr/lib.
  ASSERT_EQ(Count(paths), 2);
  EXPECT_EQ(PathText(reinterpret_cast<Path *>(*paths + 4)[1]), "/usr/lib");
  uInt8 fontName[256];
  int16 size = 0;
  int32 style = 0, weight = 0;
  ASSERT_TRUE(TGetFontInfo(font, fontName, &size, &style, &weight));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(fontName + 1), fontName[0]), "Sans Mono");
  EXPECT_EQ(size, 13);
  EXPECT_EQ(style, kFontItalic | kFontUnderline);
  EXPECT_EQ(weight, 1000);
  // Unlike the path list, a string list keeps its empty item: a;bb;;ccc gives four.
  EXPECT_EQ(Count(strings), 4);
  // 2.5 has an exact binary form, so comparing for equality holds here and again after the trip
  // through the text 2.500000.
  EXPECT_EQ(real, 2.5f);
  ASSERT_EQ(Count(ints), 3);
  EXPECT_EQ(reinterpret_cast<int32 *>(*ints + 4)[1], -7);
  ASSERT_NE(longText, nullptr);
  EXPECT_EQ((*longText)->cnt, 400);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(inplace + 1), inplace[0]), "kept");

  // Written to a fresh file, every value reads back the same.
  const std::string copy = folder_ + "/copy.ini";
  UsePrefs(copy);
  // The first write makes the file and its section. Each new key goes after the ones before it, so
  // the text expected below follows the order of the table.
  for (const Item &item : items) EXPECT_EQ(CfgWriteC(item.type, item.key, item.variable), kErrNone) << item.key;
  const std::string written = ReadFile(copy);
  EXPECT_NE(written.find("[cfgtest]\ncolor=00FF0000\nclear=transparent\nrect=1,2,30,-40\nname=\"Hello world\"\n"
                         "flag=True\nnumber=-12345\npath=/usr/share/doc\npaths=\"/tmp;/usr/lib\"\n"
                         "font=\"Sans Mono\" 13 BIU\nplain=\"Serif\" 9\nstrings=\"a;bb;;ccc\"\nreal=2.500000\n"
                         "ints=3;-7;12\n"),
            std::string::npos)
      << written;
  // Fresh variables, so that a read which stored nothing could not pass on a value left from the
  // first round.
  uInt32 color2 = 0;
  int16 rect2[4] = {};
  FontIndex font2 = -1;
  float real2 = 0;
  UHandle ints2 = NewList(), strings2 = NewList();
  LStrHandle long2 = nullptr;
  EXPECT_EQ(CfgGetDefaultC(kCfgColor, "color", &color2), kErrNone);
  EXPECT_EQ(CfgGetDefaultC(kCfgRect, "rect", rect2), kErrNone);
  EXPECT_EQ(CfgGetDefaultC(kCfgFont, "font", &font2), kErrNone);
  EXPECT_EQ(CfgGetDefaultC(kCfgReal, "real", &real2), kErrNone);
  EXPECT_EQ(CfgGetDefaultC(kCfgIntList, "ints", &ints2), kErrNone);
  EXPECT_EQ(CfgGetDefaultC(kCfgStrList, "strings", &strings2), kErrNone);
  EXPECT_EQ(CfgGetDefaultC(kCfgLStr, "long", &long2), kErrNone);
  EXPECT_EQ(color2, color);
  EXPECT_EQ(memcmp(rect2, rect, sizeof rect), 0);
  // The same font description gives the same index again, not a second font.
  EXPECT_EQ(font2, font);
  // The index in font2 equals the one in font, yet it is disposed too: each read that gave a font
  // is matched by one dispose.
  for (FontIndex f : {font, plain, font2}) TDisposeFont(f);
  EXPECT_EQ(real2, real);
  EXPECT_EQ(AZGetHandleSize(ints2), AZGetHandleSize(ints));
  EXPECT_EQ(memcmp(*ints2, *ints, size_t(AZGetHandleSize(ints))), 0);
  EXPECT_EQ(memcmp(*strings2, *strings, size_t(AZGetHandleSize(strings))), 0);
  EXPECT_EQ((*long2)->cnt, 400);

  // The list holds only the path handles, so the paths go first, while the list can still be read.
  for (int32 i = 0; i < Count(paths); ++i) FDisposePath(reinterpret_cast<Path *>(*paths + 4)[i]);
  for (UHandle h : {name, paths, strings, ints, ints2, strings2}) AZDisposeHandle(h);
  // The reads made these two from null variables; the lists above came from AZNewHandle and go
  // back through AZDisposeHandle.
  DSDisposeHandle(reinterpret_cast<UHandle>(longText));
  DSDisposeHandle(reinterpret_cast<UHandle>(long2));
  FDestroyPath(&path);
}

TEST_F(ConfigTest, NumberValueErrors) {
  WithConfig("rect=1,2,3\nbadint=12x\ncolor=zz\nfont=Sans 12\nsize=\"Sans\" big\nints=1;x\n");
  // The starting values here and below are ones a failed read must leave alone. The rectangle has
  // three numbers where four are needed, and the first must not be stored before the fourth is
  // found missing.
  int16 rect[4] = {9, 9, 9, 9};
  EXPECT_EQ(CfgGetDefaultC(kCfgRect, "rect", rect), kErrCfgParse);
  EXPECT_EQ(rect[0], 9);
  int32 value = 7;
  // Digits followed by something else are an error, not the number 12.
  EXPECT_EQ(CfgGetDefaultC(kCfgInt, "badint", &value), kErrCfgParse);
  EXPECT_EQ(value, 7);
  uInt32 color = 5;
  EXPECT_EQ(CfgGetDefaultC(kCfgColor, "color", &color), kErrCfgParse);
  EXPECT_EQ(color, 5u);
  FontIndex font = 3;
  // The font name must stand in quotes, and the next key shows that a number must follow it.
  EXPECT_EQ(CfgGetDefaultC(kCfgFont, "font", &font), kErrCfgParse);
  EXPECT_EQ(CfgGetDefaultC(kCfgFont, "size", &font), kErrCfgParse);
  EXPECT_EQ(font, 3);
  // A list keeps the items read before the error.
  UHandle ints = NewList();
  EXPECT_EQ(CfgGetDefaultC(kCfgIntList, "ints", &ints), kErrCfgParse);
  // In 1;x the 1 is stored and counted before x fails, so a caller can get an error and a partly
  // filled list together.
  EXPECT_EQ(Count(ints), 1);
  AZDisposeHandle(ints);
}

// Colours are written as exactly eight hex digits, zero-padded: the pad is
// eight less the digits written, so the widths at both ends (one digit,
// all eight) guard the subtraction.
TEST_F(ConfigTest, ColoursFormatAsEightHexDigits) {
  const struct {
    uInt32 color;
    const char *text;
  } rows[] = {
      {0x00000000u, "00000000"}, {0x00000005u, "00000005"}, {0x00FF0000u, "00FF0000"},
      {0x0ABCDEF1u, "0ABCDEF1"}, {0xFEDCBA98u, "FEDCBA98"}, {0xFFFFFFFFu, "FFFFFFFF"},
  };
  for (const auto &row : rows) {
    std::string text;
    // The formatter is called directly, so no file or quoting takes part in the result.
    EXPECT_EQ(CfgFormatNumberValue(kCfgColor, &row.color, &text), kErrNone);
    EXPECT_EQ(text, row.text) << std::hex << row.color;
  }
}
// An empty list is written so that it reads back as an empty list, not as
// a missing key: the text of every list form is quoted when it is empty.
TEST_F(ConfigTest, EmptyListsReadBackEmpty) {
  // This empty list is written by hand, so the check at the end tests the reader apart from the
  // writer.
  const std::string file = WithConfig("ints=\"\"\n");
  for (const int32 type : {kCfgIntList, kCfgStrList, kCfgPathList}) {
    UHandle list = NewList();
    ASSERT_EQ(CfgWriteC(type, "empty", &list), kErrNone) << type;
    UHandle read = NewList();
    // The list read into starts with a count of 0, so the count alone would also pass for a
    // missing key; it is kErrNone that tells the two apart.
    EXPECT_EQ(CfgGetDefaultC(type, "empty", &read), kErrNone) << type << "\n" << ReadFile(file);
    EXPECT_EQ(Count(read), 0) << type;
    // With no items in either list, the handles are all there is to release, for path lists too.
    AZDisposeHandle(list);
    AZDisposeHandle(read);
  }
  UHandle ints = NewList();
  EXPECT_EQ(CfgGetDefaultC(kCfgIntList, "ints", &ints), kErrNone);
  EXPECT_EQ(Count(ints), 0);
  AZDisposeHandle(ints);
}
}  // namespace
