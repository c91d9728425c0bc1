// The bytes of a whole recorded metafile against bytes written by hand,
// field by field, from the enhanced metafile format: one rectangle and
// one line on the default screen.
#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/metafile/metafile_test_kit.h"

namespace metafile_record_golden_test {
using namespace platform;
using dib_bytes::Bytes;
using dib_bytes::Put16;
using dib_bytes::Put32;
using MetafileRecordGoldenTest = metafile_test_kit::MetafileTest;

TEST_F(MetafileRecordGoldenTest, ARectangleAndALineGiveTheseBytes) {
  metafile_test_kit::Recording recording("zr\0t\0\0");
  ASSERT_TRUE(Rectangle(recording.dc(), 1, 2, 5, 6));
  ASSERT_TRUE(LineTo(recording.dc(), 3, 4));
  const std::vector<uint8_t> bytes = recording.Close();

  Bytes expected;
  // The header: type 1, 108 bytes and the description's 12.
  Put32(expected, 1);
  Put32(expected, 120);
  // Bounds: the rectangle's pixels (1, 2)-(4, 5) and the line's from (0, 0)
  // to (3, 4), inclusive.
  for (uint32_t v : {0, 0, 4, 5}) Put32(expected, v);
  // The frame in hundredths of a millimetre: 1024 pixels are 270933
  // micrometres and 768 are 203200 at 96 dots an inch, so pixel 4 is
  // 105.8, pixel 5 132.3.
  for (uint32_t v : {0, 0, 106, 132}) Put32(expected, v);
  Put32(expected, 0x464D4520);  // " EMF"
  Put32(expected, 0x00010000);  // the version
  Put32(expected, 180);         // the metafile's bytes
  Put32(expected, 4);           // records: header, rectangle, line, end
  Put16(expected, 1);           // handles: slot 0 alone
  Put16(expected, 0);
  Put32(expected, 6);    // description units
  Put32(expected, 108);  // and where they are
  Put32(expected, 0);    // palette entries
  Put32(expected, 1024);
  Put32(expected, 768);
  Put32(expected, 271);  // 1024 / 96 inches in millimetres, rounded
  Put32(expected, 203);
  Put32(expected, 0);  // no pixel format
  Put32(expected, 0);
  Put32(expected, 0);  // no OpenGL
  Put32(expected, 270933);
  Put32(expected, 203200);
  for (char16_t unit : u"zr\0t\0") Put16(expected, unit);  // the literal's own NUL ends it
  // Rectangle: type 43, 24 bytes, the box as given.
  for (uint32_t v : {43, 24, 1, 2, 5, 6}) Put32(expected, v);
  // LineTo: type 54, 16 bytes, the point.
  for (uint32_t v : {54, 16, 3, 4}) Put32(expected, v);
  // End of file: type 14, 20 bytes, no palette entries, their place, the
  // size again.
  for (uint32_t v : {14, 20, 0, 16, 20}) Put32(expected, v);

  EXPECT_EQ(bytes, expected);
}
}  // namespace metafile_record_golden_test
