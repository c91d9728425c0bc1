// SDP data elements and service records, against bytes written by hand
// from the protocol's definition. Each input is copied into a block of
// exactly its size, so a read past its end is a sanitizer report.
#include "platform/net/sdp_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/net/sdp_elements.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The attribute lists of a search: one sequence around the records.
Bytes Lists(const Bytes &records) {
  // 0x35 announces a sequence whose length follows in one byte, so the contents must stay under
  // 256 bytes; a larger size would be truncated by the cast. Empty contents give {0x35, 0x00}.
  Bytes out{0x35, uint8_t(records.size())};
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

// A record is itself a sequence, of attribute ids and values in turn, so the same header serves.
// Lists(Record(a)) therefore nests two headers: for two bytes of attributes, 0x35 0x04 0x35 0x02
// and then the two bytes.
Bytes Record(const Bytes &attributes) { return Lists(attributes); }

// Writes 16 bytes as 32 lower-case digits without dashes, high half of each byte first, so the
// result compares directly with the class constants below.
std::string Hex16(const uint8_t *uuid) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  // The braces make a string of these two characters; parentheses would choose the constructor
  // that takes a count and a character.
  for (int i = 0; i < 16; ++i) s += std::string{kHex[uuid[i] >> 4], kHex[uuid[i] & 15]};
  return s;
}

// Hands on the parser's result and leaves the services alone, so tests can fill them beforehand
// and see whether a call replaced or kept them. For empty input the pointer may be null, with size
// 0.
bool Parse(const Bytes &lists, std::vector<platform::SdpService> *services) {
  const Bytes exact(lists);  // a block of exactly the input's size
  return platform::SdpParseServices(exact.data(), exact.size(), services);
}

// The 16-bit class 0x1101 placed in the Bluetooth base UUID, which is the form the parser is
// expected to give for short UUIDs too.
const char kSerialPortClass[] = "0000110100001000800000805f9b34fb";
const char kCustomClass[] = "123456789abcdef01122334455667788";
}  // namespace

TEST(SdpElements, ReadsEachSizeForm) {
  // The first byte of an element holds the type in its upper five bits and a size code in the
  // lower three. Codes 0 to 4 mean 1, 2, 4, 8 or 16 bytes of value; 5, 6 and 7 mean that a length
  // of 1, 2 or 4 bytes follows. So 0x26 is type 4, text, with code 6: one byte plus two of length
  // put the value at offset 3. Nil is the exception, as its code 0 means no value at all.
  struct Case {
    const char *what;
    Bytes bytes;
    uint8_t type;
    size_t valueOffset, size;
  } const kCases[] = {
      {"uint8", {0x08, 0x7F}, platform::kSdpUint, 1, 1},
      {"uint16", {0x09, 0x01, 0x02}, platform::kSdpUint, 1, 2},
      {"uint64", {0x0B, 1, 2, 3, 4, 5, 6, 7, 8}, platform::kSdpUint, 1, 8},
      {"int128", {0x14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, platform::kSdpInt, 1, 16},
      {"uuid32", {0x1A, 0, 1, 0x11, 0x01}, platform::kSdpUuid, 1, 4},
      {"text, 1-byte length", {0x25, 0x02, 'a', 'b'}, platform::kSdpText, 2, 2},
      {"text, 2-byte length", {0x26, 0x00, 0x02, 'a', 'b'}, platform::kSdpText, 3, 2},
      {"sequence, 4-byte length", {0x37, 0, 0, 0, 2, 0x08, 0x01}, platform::kSdpSequence, 5, 2},
      {"nil", {0x00}, platform::kSdpNil, 1, 0},
      {"bool", {0x28, 0x01}, platform::kSdpBool, 1, 1},
      {"url", {0x45, 0x01, 'x'}, platform::kSdpUrl, 2, 1},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes(c.bytes);
    const uint8_t *p = bytes.data();
    platform::SdpElement e;
    ASSERT_TRUE(platform::SdpReadElement(&p, bytes.data() + bytes.size(), &e));
    EXPECT_EQ(e.type, c.type);
    // The value points into the input and is not a copy, so the bytes must outlive the element.
    EXPECT_EQ(e.value, bytes.data() + c.valueOffset);
    EXPECT_EQ(e.size, c.size);
    // The cursor ends just past the element, which is what lets a caller read one element after
    // another.
    EXPECT_EQ(p, bytes.data() + bytes.size());
  }
}

TEST(SdpElements, RefusesWhatDoesNotFit) {
  // Some of these have all their bytes but pair a type with a size code it may not use. 0x18 is a
  // UUID with code 0, one byte, while UUIDs take 2, 4 or 16; 0x21 is text with code 1, though text
  // needs a length; 0x0D is a number with code 5, though numbers have fixed sizes. The others run
  // out of bytes before the header or the value is complete.
  struct Case {
    const char *what;
    Bytes bytes;
  } const kCases[] = {
      {"nothing", {}},
      {"uint16 cut short", {0x09, 0x01}},
      {"2-byte length cut short", {0x26, 0x00}},
      {"value shorter than its length", {0x27, 0x00, 0x00, 0x00, 0x05, 'a'}},
      {"4 GB length", {0x37, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
      {"1-byte UUID", {0x18, 0x00}},
      {"8-byte UUID", {0x1B, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"text of fixed size", {0x21, 'a', 'b'}},
      {"sequence of fixed size", {0x30, 0x00}},
      {"uint with a length", {0x0D, 0x01, 0x00}},
      {"nil with a size", {0x01, 0x00, 0x00}},
      {"reserved type", {0xF8}},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes(c.bytes);
    const uint8_t *p = bytes.data();
    platform::SdpElement e;
    EXPECT_FALSE(platform::SdpReadElement(&p, bytes.data() + bytes.size(), &e));
    // A refusal must not move the cursor, not even past a header that was readable.
    EXPECT_EQ(p, bytes.data());
  }
}

TEST(SdpElements, UintValues) {
  // Five elements back to back: numbers of 1, 2, 4 and 8 bytes, then a signed one. Values are
  // big-endian, so 0x01 0x00 reads as 0x100.
  const Bytes bytes{0x08, 0x05, 0x09, 0x01, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x05, 0x0B,
                    0,    0,    0,    0,    0,    0,    0,    1,    0x10, 0x05};
  const uint8_t *p = bytes.data(), *end = p + bytes.size();
  const uint32_t kExpected[] = {5, 0x100, 0x10005};
  platform::SdpElement e;
  uint32_t v;
  for (uint32_t expected : kExpected) {
    ASSERT_TRUE(platform::SdpReadElement(&p, end, &e));
    ASSERT_TRUE(platform::SdpUintValue(e, &v));
    EXPECT_EQ(v, expected);
  }
  // The element itself is well formed and moves the cursor on; only the conversion fails. The
  // width decides and not the value, since the eight bytes here hold just 1.
  ASSERT_TRUE(platform::SdpReadElement(&p, end, &e));
  EXPECT_FALSE(platform::SdpUintValue(e, &v)) << "8 bytes do not fit";
  ASSERT_TRUE(platform::SdpReadElement(&p, end, &e));
  EXPECT_FALSE(platform::SdpUintValue(e, &v)) << "a signed integer";
}

// Three records as a device returns them: a 16-bit class with a name, a
// 128-bit class with a record handle, a name and a description ending in
// a NUL, and a record without a service class list.
TEST(SdpRecords, ReadsTheServicesOfASearch) {
  // Lengths count what follows them, so a change inside a record must be carried into its own
  // length and the outer one. The records hold 0x22, 0x42 and 0x11 bytes; with two header bytes
  // each that is 36 + 68 + 19 = 123, or 0x7B. Attribute 0x0001 is the class list, 0x0004 the
  // protocols, 0x0100 the name and 0x0101 the description. The channel is the number after UUID
  // 0x0003 in the protocols.
  const Bytes lists{
      0x35, 0x7B,                                                        //
      0x35, 0x22,                                                        // serial port on channel 3, "COM1"
      0x09, 0x00, 0x01, 0x35, 0x03, 0x19, 0x11, 0x01,                    //
      0x09, 0x00, 0x04, 0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00,        //
      0x35, 0x05, 0x19, 0x00, 0x03, 0x08, 0x03,                          //
      0x09, 0x01, 0x00, 0x25, 0x04, 'C',  'O',  'M',  '1',               //
      0x35, 0x42,                                                        // 12345678-..., channel 12, "Chat"
      0x09, 0x00, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x05,                    //
      0x09, 0x00, 0x01, 0x35, 0x11, 0x1C, 0x12, 0x34, 0x56, 0x78, 0x9A,  //
      0xBC, 0xDE, 0xF0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,  //
      0x09, 0x00, 0x04, 0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00,        //
      0x35, 0x05, 0x19, 0x00, 0x03, 0x08, 0x0C,                          //
      0x09, 0x01, 0x00, 0x25, 0x04, 'C',  'h',  'a',  't',               //
      0x09, 0x01, 0x01, 0x25, 0x05, 'T',  'a',  'l',  'k',  0x00,        //
      0x35, 0x11,                                                        // no class, channel 5
      0x09, 0x00, 0x04, 0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00,        //
      0x35, 0x05, 0x19, 0x00, 0x03, 0x08, 0x05,
  };
  std::vector<platform::SdpService> services;
  ASSERT_TRUE(Parse(lists, &services));
  ASSERT_EQ(services.size(), 3u);
  EXPECT_EQ(services[0].channel, 3);
  ASSERT_TRUE(services[0].hasClass);
  // The record holds only 0x11 0x01; the parser widens it to the full 16 bytes.
  EXPECT_EQ(Hex16(services[0].serviceClass), kSerialPortClass);
  EXPECT_EQ(services[0].name, "COM1");
  EXPECT_EQ(services[0].comment, "");
  EXPECT_EQ(services[1].channel, 12);
  ASSERT_TRUE(services[1].hasClass);
  EXPECT_EQ(Hex16(services[1].serviceClass), kCustomClass);
  EXPECT_EQ(services[1].name, "Chat");
  // The text is five bytes long in the record, and its closing NUL is dropped.
  EXPECT_EQ(services[1].comment, "Talk");
  EXPECT_EQ(services[2].channel, 5);
  EXPECT_FALSE(services[2].hasClass);
  EXPECT_EQ(services[2].name, "");
}

// Attributes of unexpected forms count as absent; the record is kept.
TEST(SdpRecords, ReadsEachAttributeForm) {
  // Channel 0 stands for no channel found. The malformed class list shows where tolerance ends:
  // its UUID lacks a byte, but the sequence around it has the two bytes it announces, so the
  // record can still be walked and only the class is lost. Alternatives (0x3D) are opened one
  // level deep: protocols directly inside one yield channel 7, those inside a second yield 0. A
  // channel must be a one-byte number, so 0x09 0x00 0x04 also yields 0.
  struct Case {
    const char *what;
    Bytes attributes;
    const char *serviceClass;  // NULL: none
    uint8_t channel;
    const char *name;
  } const kCases[] = {
      {"32-bit class",
       {0x09, 0x00, 0x01, 0x35, 0x05, 0x1A, 0x00, 0x01, 0x11, 0x01},
       "0001110100001000800000805f9b34fb",
       0,
       ""},
      {"class list not a sequence", {0x09, 0x00, 0x01, 0x19, 0x11, 0x01}, nullptr, 0, ""},
      {"class list of a number", {0x09, 0x00, 0x01, 0x35, 0x02, 0x08, 0x01}, nullptr, 0, ""},
      {"empty class list", {0x09, 0x00, 0x01, 0x35, 0x00}, nullptr, 0, ""},
      {"malformed class list", {0x09, 0x00, 0x01, 0x35, 0x02, 0x19, 0x11}, nullptr, 0, ""},
      {"L2CAP only", {0x09, 0x00, 0x04, 0x35, 0x08, 0x35, 0x06, 0x19, 0x01, 0x00, 0x09, 0x00, 0x19}, nullptr, 0, ""},
      {"alternative protocol lists",
       {0x09, 0x00, 0x04, 0x3D, 0x0E, 0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00, 0x35, 0x05, 0x19, 0x00, 0x03, 0x08,
        0x07},
       nullptr,
       7,
       ""},
      {"alternative within an alternative",
       {0x09, 0x00, 0x04, 0x3D, 0x10, 0x3D, 0x0E, 0x35, 0x0C, 0x35, 0x03,
        0x19, 0x01, 0x00, 0x35, 0x05, 0x19, 0x00, 0x03, 0x08, 0x07},
       nullptr,
       0,
       ""},
      {"RFCOMM as a 128-bit UUID",
       {0x09, 0x00, 0x04, 0x35, 0x1A, 0x35, 0x03, 0x19, 0x01, 0x00, 0x35, 0x13, 0x1C, 0x00, 0x00, 0x00,
        0x03, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB, 0x08, 0x09},
       nullptr,
       9,
       ""},
      {"channel as a 16-bit number",
       {0x09, 0x00, 0x04, 0x35, 0x0D, 0x35, 0x03, 0x19, 0x01, 0x00, 0x35, 0x06, 0x19, 0x00, 0x03, 0x09, 0x00, 0x04},
       nullptr,
       0,
       ""},
      {"name as a URL", {0x09, 0x01, 0x00, 0x45, 0x03, 'a', 'b', 'c'}, nullptr, 0, ""},
      {"name with a 2-byte length", {0x09, 0x01, 0x00, 0x26, 0x00, 0x03, 'a', 'b', 'c'}, nullptr, 0, "abc"},
      {"no attributes", {}, nullptr, 0, ""},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<platform::SdpService> services;
    ASSERT_TRUE(Parse(Lists(Record(c.attributes)), &services));
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].hasClass, c.serviceClass != nullptr);
    if (c.serviceClass) {
      EXPECT_EQ(Hex16(services[0].serviceClass), c.serviceClass);
    }
    EXPECT_EQ(services[0].channel, c.channel);
    EXPECT_EQ(services[0].name, c.name);
  }
  // Starting with one entry shows that a successful parse replaces earlier contents, even when it
  // finds no records.
  std::vector<platform::SdpService> services(1);
  ASSERT_TRUE(Parse({0x35, 0x00}, &services));
  EXPECT_TRUE(services.empty()) << "a search that found nothing";
}

// Lists whose structure is broken are refused whole, without a read past
// their end, and leave the services as they were.
TEST(SdpRecords, RefusesMalformedLists) {
  // Here the damage is in the framing, or in an attribute's own id or value, so the parser cannot
  // tell where the next item starts. An attribute id must be a two-byte number; one or four bytes
  // are refused even if the value after it is sound. The one-byte UUID is refused because it is
  // the attribute's value itself, not an item within a sequence that could be skipped as a unit.
  struct Case {
    const char *what;
    Bytes lists;
  } const kCases[] = {
      {"nothing", {}},
      {"not a sequence", {0x25, 0x00}},
      {"sequence longer than the bytes", {0x35, 0x05, 0x35, 0x00}},
      {"bytes after the sequence", {0x35, 0x00, 0x00}},
      {"record not a sequence", {0x35, 0x03, 0x09, 0x00, 0x01}},
      {"attribute id of one byte", {0x35, 0x06, 0x35, 0x04, 0x08, 0x01, 0x08, 0x02}},
      {"attribute id of four bytes", {0x35, 0x09, 0x35, 0x07, 0x0A, 0, 0, 0, 1, 0x08, 0x02}},
      {"attribute without a value", {0x35, 0x05, 0x35, 0x03, 0x09, 0x00, 0x01}},
      {"value longer than its record", {0x35, 0x07, 0x35, 0x05, 0x09, 0x01, 0x00, 0x25, 0x05}},
      {"value of a reserved type", {0x35, 0x06, 0x35, 0x04, 0x09, 0x01, 0x00, 0xF8}},
      {"1-byte UUID value", {0x35, 0x07, 0x35, 0x05, 0x09, 0x00, 0x01, 0x18, 0x00}},
      {"record of 4 GB", {0x35, 0x06, 0x37, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    // Two entries beforehand make both a cleared and an extended vector visible after the refusal.
    std::vector<platform::SdpService> services(2);
    EXPECT_FALSE(Parse(c.lists, &services));
    EXPECT_EQ(services.size(), 2u);
  }
}

// Every cut of a valid record, with the outer length mended to the bytes
// that are left, is either read or refused; none reads past its end.
TEST(SdpRecords, CutRecordsAreReadOrRefusedInBounds) {
  // Three attributes: the class list in bytes 0 to 7, the protocols in 8 to 24 and the name in 25
  // to 33. Their boundaries give the valid cuts 8 and 25 used below, which must change along with
  // these bytes.
  const Bytes record{0x09, 0x00, 0x01, 0x35, 0x03, 0x19, 0x11, 0x01, 0x09, 0x00, 0x04, 0x35,
                     0x0C, 0x35, 0x03, 0x19, 0x01, 0x00, 0x35, 0x05, 0x19, 0x00, 0x03, 0x08,
                     0x03, 0x09, 0x01, 0x00, 0x25, 0x04, 'C',  'O',  'M',  '1'};
  for (size_t cut = 0; cut < record.size(); ++cut) {
    SCOPED_TRACE(cut);
    const Bytes part(record.begin(), record.begin() + cut);
    std::vector<platform::SdpService> services;
    // Both headers are rebuilt for the shortened part, so only the attributes can be at fault. A
    // cut at 11, for instance, leaves the id 0x0004 without a value and is refused.
    const bool read = Parse(Lists(Record(part)), &services);
    // A cut between whole attributes leaves a valid, shorter record.
    const bool whole = cut == 0 || cut == 8 || cut == 25;
    EXPECT_EQ(read, whole);
  }
}

// The record a listener publishes, byte by byte.
TEST(SdpRecords, ServiceRecordBytes) {
  const uint8_t kClass[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                              0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  // The body is 22 + 17 + 8 + 14 + 9 + 6 = 76 bytes, or 0x4C: classes, protocols, attributes
  // 0x0005 and 0x0006, name, description. A description of one space is written out like any other
  // text.
  const Bytes expected{
      0x35, 0x4C,                                                                    //
      0x09, 0x00, 0x01, 0x35, 0x11, 0x1C, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE,  //
      0xF0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,                          //
      0x09, 0x00, 0x04, 0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00,                    //
      0x35, 0x05, 0x19, 0x00, 0x03, 0x08, 0x05,                                      //
      0x09, 0x00, 0x05, 0x35, 0x03, 0x19, 0x10, 0x02,                                //
      0x09, 0x00, 0x06, 0x35, 0x09, 0x09, 0x65, 0x6E, 0x09, 0x00, 0x6A, 0x09, 0x01,
      0x00, 0x09, 0x01, 0x00, 0x25, 0x04, 'C',  'h',  'a',  't',  //
      0x09, 0x01, 0x01, 0x25, 0x01, ' ',
  };
  const Bytes record = platform::SdpServiceRecord(kClass, 5, "Chat", " ");
  EXPECT_EQ(record, expected);

  // Read back as a search would return it.
  std::vector<platform::SdpService> services;
  // Only the outer sequence is added, because the record built above already starts with its own
  // header.
  ASSERT_TRUE(Parse(Lists(record), &services));
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0].channel, 5);
  EXPECT_EQ(Hex16(services[0].serviceClass), kCustomClass);
  EXPECT_EQ(services[0].name, "Chat");
  EXPECT_EQ(services[0].comment, " ");
}

// Texts past 255 bytes take a 2-byte length, and so does the record then.
TEST(SdpRecords, LongNamesTakeLongerLengths) {
  const uint8_t kClass[16] = {};
  const std::string name(300, 'n');
  const Bytes record = platform::SdpServiceRecord(kClass, 30, name, "c");
  // Guards the header reads below, which would be out of bounds on an empty record.
  ASSERT_GT(record.size(), 300u);
  EXPECT_EQ(record[0], 0x36);
  // The name attribute alone takes 3 + 3 + 300 = 306 bytes, more than a one-byte length can state.
  // 0x36 brings two length bytes, so the header is three bytes and is not counted in the length.
  EXPECT_EQ(size_t(record[1] << 8 | record[2]), record.size() - 3);
  // Id 0x0100, then text with a two-byte length of 0x012C, which is 300. Searching for it keeps
  // the check independent of how many bytes precede the name.
  const Bytes nameHeader{0x09, 0x01, 0x00, 0x26, 0x01, 0x2C};
  EXPECT_NE(std::search(record.begin(), record.end(), nameHeader.begin(), nameHeader.end()), record.end());
}
