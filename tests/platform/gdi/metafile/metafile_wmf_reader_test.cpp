// The Windows metafile reader on bytes written here by hand, field by
// field: the header's checks and the walk through the records.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/metafile/metafile_wmf_format.h"

namespace metafile_wmf_reader_test {
using namespace platform::gdi_detail;
using Bytes = std::vector<uint8_t>;

// Header: type 1, 9 header words, version 0x0300, size 15 words (header,
// one 3-word record, the 3-word end), 2 object slots, largest record 3
// words, 0. Then SAVEDC (3 words, function 0x001E) and the end.
const Bytes kSmall = {
    0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x0F, 0x00, 0x00, 0x00,  // type, header words, version, size
    0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,              // objects, largest record, members
    0x03, 0x00, 0x00, 0x00, 0x1E, 0x00,                          // SAVEDC
    0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                          // end
};

Bytes With(Bytes b, size_t offset, std::initializer_list<uint8_t> bytes) {
  for (uint8_t v : bytes) b[offset++] = v;
  return b;
}

TEST(WmfReaderTest, AHeaderWrittenByHandIsRead) {
  WmfHeader header;
  ASSERT_TRUE(ReadWmfHeader(kSmall.data(), kSmall.size(), &header));
  EXPECT_EQ(header.bytes, 30u);
  EXPECT_EQ(header.objects, 2u);
  // A disk metafile and the first version are metafiles too; bytes past
  // the header's size are not read.
  Bytes longer = With(With(kSmall, 0, {0x02}), 4, {0x00, 0x01});
  longer.push_back(0xEE);
  longer.push_back(0xEE);
  ASSERT_TRUE(ReadWmfHeader(longer.data(), longer.size(), &header));
  EXPECT_EQ(header.bytes, 30u);
}

TEST(WmfReaderTest, BadHeadersAreRefused) {
  struct Case {
    const char *what;
    Bytes bytes;
  } cases[] = {
      {"type 3", With(kSmall, 0, {0x03})},
      {"type 0", With(kSmall, 0, {0x00})},
      {"8 header words", With(kSmall, 2, {0x08})},
      {"version 0x0200", With(kSmall, 4, {0x00, 0x02})},
      {"size past the bytes", With(kSmall, 6, {0x10})},
      {"size in the high word", With(kSmall, 6, {0x0F, 0x00, 0x01, 0x00})},
      {"size shorter than the header", With(kSmall, 6, {0x08})},
      {"no header at all", Bytes(kSmall.begin(), kSmall.begin() + 17)},
      {"a placeable key in front", With(kSmall, 0, {0xD7, 0xCD, 0xC6, 0x9A})},
  };
  for (const Case &c : cases) {
    WmfHeader header;
    EXPECT_FALSE(ReadWmfHeader(c.bytes.data(), c.bytes.size(), &header)) << c.what;
  }
  WmfHeader header;
  EXPECT_FALSE(ReadWmfHeader(nullptr, 30, &header));
}

// The records of the bytes up to the walk's end: functions, and whether
// the walk ended well.
struct Walk {
  std::vector<uint16_t> functions;
  std::vector<uint32_t> words;
  bool ended = false;
};
Walk WalkOf(const Bytes &bytes) {
  Walk walk;
  WmfHeader header;
  if (!ReadWmfHeader(bytes.data(), bytes.size(), &header)) return walk;
  WmfRecords records(bytes.data(), header);
  WmfRecord r;
  WmfRecords::Step step;
  while ((step = records.Next(&r)) == WmfRecords::Step::kRecord) {
    walk.functions.push_back(r.Function());
    walk.words.push_back(r.Words());
  }
  walk.ended = step == WmfRecords::Step::kEnd;
  return walk;
}

TEST(WmfReaderTest, RecordsAreWalkedInOrderWithTheirParameterWords) {
  // SETBKMODE (4 words: mode 2) and MOVETO (5 words: y 7, x 9) before the end.
  const Bytes b = {
      0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02, 0x00,  // SETBKMODE
      0x05, 0x00, 0x00, 0x00, 0x14, 0x02, 0x07, 0x00, 0x09, 0x00,                    // MOVETO
      0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                                            // end
  };
  const Walk walk = WalkOf(b);
  EXPECT_TRUE(walk.ended);
  EXPECT_EQ(walk.functions, (std::vector<uint16_t>{0x0102, 0x0214}));
  EXPECT_EQ(walk.words, (std::vector<uint32_t>{1, 2}));

  WmfHeader header;
  ASSERT_TRUE(ReadWmfHeader(b.data(), b.size(), &header));
  WmfRecords records(b.data(), header);
  WmfRecord r;
  ASSERT_EQ(records.Next(&r), WmfRecords::Step::kRecord);
  ASSERT_EQ(records.Next(&r), WmfRecords::Step::kRecord);
  EXPECT_EQ(r.S16(0), 7);
  EXPECT_EQ(r.S16(1), 9);
  EXPECT_EQ(r.U16(2), 0) << "a word past the record reads 0";
  EXPECT_TRUE(r.Has(2));
  EXPECT_FALSE(r.Has(3));
}

TEST(WmfReaderTest, RecordSizesAreCheckedAgainstTheMetafile) {
  struct Case {
    const char *what;
    Bytes bytes;
    bool ended;
    size_t records;
  } cases[] = {
      {"as written", kSmall, true, 1},
      {"a record of size 0", With(kSmall, 18, {0x00}), false, 0},
      {"a record of size 2", With(kSmall, 18, {0x02}), false, 0},
      {"a record past the end", With(kSmall, 18, {0x07}), false, 0},
      {"a record size in the high word", With(kSmall, 18, {0x03, 0x00, 0x01, 0x00}), false, 0},
      // Without the end record the records end with the header's size.
      {"no end record", With(With(kSmall, 6, {0x0C}), 24, {0x00}), true, 1},
      // An end record early ends the walk there.
      {"the end first", With(kSmall, 22, {0x00}), true, 0},
      // Half a record's header left over.
      {"a stray word", With(With(kSmall, 6, {0x0D}), 24, {0x00}), false, 1},
  };
  for (const Case &c : cases) {
    const Walk walk = WalkOf(c.bytes);
    EXPECT_EQ(walk.ended, c.ended) << c.what;
    EXPECT_EQ(walk.functions.size(), c.records) << c.what;
  }
}
}  // namespace metafile_wmf_reader_test
