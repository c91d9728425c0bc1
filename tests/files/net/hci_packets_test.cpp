// HCI commands, the events that end them and the buffer of the kernel's
// inquiry request, against bytes written by hand from the definition of
// the host controller interface.
#include "platform/net/hci_packets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;
using platform::HciReply;

// The tests share this address. On the wire its bytes run 13 71 DA 7D 1A 00, so the byte rows
// below must change with it.
constexpr uint64_t kDevice = 0x001A7DDA7113ull;

// A Command Complete of Read Local Name as controllers send it: the name
// NUL-padded to 248 bytes.
Bytes FullLocalName(const std::string &name) {
  // The length byte 0xFC is 252: four bytes for the command count, the opcode and the status, then
  // 248 for the name.
  Bytes event{0x04, 0x0E, 0xFC, 0x01, 0x14, 0x0C, 0x00};
  event.insert(event.end(), name.begin(), name.end());
  // The resize supplies the zero padding. A name of 248 characters gets none, which gives the row
  // without a NUL.
  event.resize(7 + 248);
  return event;
}
}  // namespace

// Each command is the type byte 0x01, the opcode with its low byte first, and a parameter length.
// Here 0x0A counts 6 address bytes, 1 mode, 1 reserved and 2 for the clock offset; 0x1234 with bit
// 0x8000 set is 0x9234, sent as 34 92.
TEST(HciPackets, CommandBytes) {
  EXPECT_EQ(platform::HciReadLocalName(), (Bytes{0x01, 0x14, 0x0C, 0x00}));
  // Address least significant first, repetition mode, reserved, clock
  // offset with its valid bit.
  EXPECT_EQ(platform::HciRemoteNameRequest(kDevice, 0x01, 0x1234),
            (Bytes{0x01, 0x19, 0x04, 0x0A, 0x13, 0x71, 0xDA, 0x7D, 0x1A, 0x00, 0x01, 0x00, 0x34, 0x92}));
}

// A non-zero status fails the request in either event, 0x0E or 0x0F. A zero status in 0x0F only
// means the command has started, so the wait goes on. The length byte must match the bytes that
// follow it exactly.
TEST(HciPackets, LocalNameReplies) {
  struct Case {
    const char *what;
    Bytes event;
    HciReply reply;
    const char *name;  // NULL: 248 times 'x'
  } const kCases[] = {
      {"name", FullLocalName("My radio"), HciReply::kName, "My radio"},
      {"248 bytes without a NUL", FullLocalName(std::string(248, 'x')), HciReply::kName, nullptr},
      {"short return parameters", {0x04, 0x0E, 0x06, 0x01, 0x14, 0x0C, 0x00, 'a', 'b'}, HciReply::kName, "ab"},
      {"failed", {0x04, 0x0E, 0x04, 0x01, 0x14, 0x0C, 0x01}, HciReply::kFailed, ""},
      {"not started", {0x04, 0x0F, 0x04, 0x0C, 0x01, 0x14, 0x0C}, HciReply::kFailed, ""},
      {"started", {0x04, 0x0F, 0x04, 0x00, 0x01, 0x14, 0x0C}, HciReply::kUnrelated, ""},
      {"another command failed", {0x04, 0x0F, 0x04, 0x0C, 0x01, 0x19, 0x04}, HciReply::kUnrelated, ""},
      {"another command completed", {0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00}, HciReply::kUnrelated, ""},
      {"no status", {0x04, 0x0E, 0x03, 0x01, 0x14, 0x0C}, HciReply::kUnrelated, ""},
      {"length past the bytes", {0x04, 0x0E, 0x0A, 0x01, 0x14, 0x0C, 0x00, 'a'}, HciReply::kUnrelated, ""},
      {"bytes past the length", {0x04, 0x0E, 0x04, 0x01, 0x14, 0x0C, 0x00, 'a'}, HciReply::kUnrelated, ""},
      {"not an event", {0x02, 0x0E, 0x04, 0x01, 0x14, 0x0C, 0x00}, HciReply::kUnrelated, ""},
      {"two bytes", {0x04, 0x0E}, HciReply::kUnrelated, ""},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    const Bytes event(c.event);
    // Starts empty, so the rows expecting "" also show that no part of a name comes out of a
    // failed or unrelated event.
    std::string name;
    EXPECT_EQ(platform::HciLocalNameReply(event.data(), event.size(), &name), c.reply);
    EXPECT_EQ(name, c.name ? c.name : std::string(248, 'x'));
  }
}

// Event 0x07 carries the address after its status, so a name is matched by device; event 0x0F has
// no address and is matched by opcode alone.
TEST(HciPackets, RemoteNameReplies) {
  struct Case {
    const char *what;
    Bytes event;
    HciReply reply;
    const char *name;
  } const kCases[] = {
      {"name",
       {0x04, 0x07, 0x0D, 0x00, 0x13, 0x71, 0xDA, 0x7D, 0x1A, 0x00, 'P', 'h', 'o', 'n', 'e', 0x00},
       HciReply::kName,
       "Phone"},
      {"another device",
       {0x04, 0x07, 0x0D, 0x00, 0x14, 0x71, 0xDA, 0x7D, 0x1A, 0x00, 'P', 'h', 'o', 'n', 'e', 0x00},
       HciReply::kUnrelated,
       ""},
      {"page timed out", {0x04, 0x07, 0x07, 0x04, 0x13, 0x71, 0xDA, 0x7D, 0x1A, 0x00}, HciReply::kFailed, ""},
      {"not started", {0x04, 0x0F, 0x04, 0x02, 0x01, 0x19, 0x04}, HciReply::kFailed, ""},
      {"started", {0x04, 0x0F, 0x04, 0x00, 0x01, 0x19, 0x04}, HciReply::kUnrelated, ""},
      {"address cut short", {0x04, 0x07, 0x05, 0x00, 0x13, 0x71, 0xDA, 0x7D}, HciReply::kUnrelated, ""},
      {"length past the bytes", {0x04, 0x07, 0xFF, 0x00, 0x13, 0x71, 0xDA, 0x7D, 0x1A, 0x00}, HciReply::kUnrelated, ""},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    const Bytes event(c.event);
    std::string name;
    EXPECT_EQ(platform::HciRemoteNameReply(event.data(), event.size(), kDevice, &name), c.reply);
    EXPECT_EQ(name, c.name);
  }
}

TEST(HciPackets, InquiryBuffer) {
  // Radio 1, flush the cache, the general access code 0x9E8B33, 4 units,
  // room for 2 results.
  Bytes buffer = platform::HciInquiryRequest(1, 4, 2);
  const Bytes head{0x01, 0x00, 0x01, 0x00, 0x33, 0x8B, 0x9E, 0x04, 0x02, 0x00};
  // The copy and the iterators below rely on this size, 10 + 28 = 38 bytes, so a mismatch must
  // stop the test here.
  ASSERT_EQ(buffer.size(), 10u + 2 * 14);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 10), head);

  // The kernel's answer: two results.
  const Bytes results{
      0x13, 0x71, 0xDA, 0x7D, 0x1A, 0x00, 0x01, 0x00, 0x00, 0x0C, 0x02, 0x5A, 0x34, 0x12,
      0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x02, 0x00, 0x00, 0x04, 0x01, 0x20, 0xFF, 0x7F,
  };
  std::copy(results.begin(), results.end(), buffer.begin() + 10);
  // Byte 8 holds the room in the request and the number of results in the answer.
  buffer[8] = 2;
  std::vector<platform::HciInquiryResult> found = platform::HciInquiryResults(buffer);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].device, kDevice);
  EXPECT_EQ(found[0].pageScanRepetitionMode, 1);
  EXPECT_EQ(found[0].clockOffset, 0x1234);
  EXPECT_EQ(found[1].device, 0x112233445566ull);
  EXPECT_EQ(found[1].pageScanRepetitionMode, 2);
  EXPECT_EQ(found[1].clockOffset, 0x7FFF);

  // A count larger than the room is cut to the room; no head, no results.
  buffer[8] = 200;
  // The room is (38 - 10) / 14 = 2 results, while 200 would read far past the end.
  EXPECT_EQ(platform::HciInquiryResults(buffer).size(), 2u);
  buffer[8] = 0;
  EXPECT_TRUE(platform::HciInquiryResults(buffer).empty());
  // Nine bytes are one short of the head, even though byte 8 claims 255 results.
  EXPECT_TRUE(platform::HciInquiryResults(Bytes(9, 0xFF)).empty());
}
