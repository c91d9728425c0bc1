// The lists Bluetooth operations hand out: entries built from what radios,
// devices and service records report, the reuse of a list a caller hands
// back, and disposal. Every text in a list is a handle of its own, so
// ExpectNoLeak sees any that is left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/net/net_internal.h"
#include "tests/support/engine_setup.h"
#include "tests/support/leak_check.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
class BtListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
};

int32 Count(UHandle list) {
  int32 count;
  memcpy(&count, *list, sizeof count);
  return count;
}

// The text whose handle sits at offset in the list.
std::string Text(UHandle list, int32 offset) {
  LStrHandle h;
  memcpy(&h, *list + offset, sizeof h);
  if (!h) return "(none)";
  return std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h)));
}

platform::SdpService Service(uint8_t channel, const char *name, const char *comment) {
  platform::SdpService s;
  s.channel = channel;
  s.name = name;
  s.comment = comment;
  return s;
}
}  // namespace

// Entries are {address text, name}; names arrive in UTF-8 and are stored in
// the code page, with '?' for what it cannot hold or what is malformed.
TEST_F(BtListTest, DeviceEntries) {
  struct Case {
    const char *what;
    uInt64 address;
    const char *name;
    const char *addressText, *stored;
  } const kCases[] = {
      {"plain", 0x001A7DDA7113ull, "Phone", "00:1a:7d:da:71:13", "Phone"},
      {"accent", 0x112233445566ull, "Caf\xC3\xA9", "11:22:33:44:55:66", "Caf\xE9"},
      {"no name", 0, "", "00:00:00:00:00:00", ""},
      {"character outside the page", 0xFFFFFFFFFFFFull, "a\xF0\x9F\x98\x80z", "ff:ff:ff:ff:ff:ff", "a?z"},
      {"malformed bytes", 1, "a\xFF\xC3z", "00:00:00:00:00:01", "a??z"},
  };
  ExpectNoLeak("device entries", [&] {
    UHandle list = nullptr;
    ASSERT_EQ(NCBtListReset(&list, kNCBtDevices), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(DSGetHandleSize(list), 4);
    EXPECT_EQ(Count(list), 0);
    int32 n = 0;
    for (const Case &c : kCases) {
      SCOPED_TRACE(c.what);
      ASSERT_EQ(NCBtAddDevice(list, c.address, c.name), 0);
      ++n;
      EXPECT_EQ(Count(list), n);
      EXPECT_EQ(DSGetHandleSize(list), 4 + n * 8);
      EXPECT_EQ(Text(list, 4 + (n - 1) * 8), c.addressText);
      EXPECT_EQ(Text(list, 4 + (n - 1) * 8 + 4), c.stored);
    }
    EXPECT_EQ(NCBtDisposeDeviceList(&list), 0);
    EXPECT_EQ(list, nullptr);
  });
}

// Entries are {i16 channel, class GUID text, name, comment}, 14 bytes,
// packed; a record without a class gets the nil GUID's text.
TEST_F(BtListTest, ServiceEntries) {
  ExpectNoLeak("service entries", [&] {
    UHandle list = nullptr;
    ASSERT_EQ(NCBtListReset(&list, kNCBtServices), 0);
    platform::SdpService chat = Service(12, "Chat", "Talk");
    chat.hasClass = true;
    const uInt8 kClass[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                              0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    memcpy(chat.serviceClass, kClass, 16);
    ASSERT_EQ(NCBtAddService(list, chat), 0);
    ASSERT_EQ(NCBtAddService(list, Service(30, "", "")), 0);
    ASSERT_EQ(DSGetHandleSize(list), 4 + 2 * 14);
    EXPECT_EQ(Count(list), 2);
    int16 channel;
    memcpy(&channel, *list + 4, 2);
    EXPECT_EQ(channel, 12);
    EXPECT_EQ(Text(list, 6), "12345678-9abc-def0-1122-334455667788");
    EXPECT_EQ(Text(list, 10), "Chat");
    EXPECT_EQ(Text(list, 14), "Talk");
    memcpy(&channel, *list + 18, 2);
    EXPECT_EQ(channel, 30);
    EXPECT_EQ(Text(list, 20), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Text(list, 24), "");
    EXPECT_EQ(NCBtDisposeServiceList(&list), 0);
  });
}

// A list handed back for reuse is emptied: the texts of its entries are
// disposed of, the handle is kept.
TEST_F(BtListTest, ResetDisposesTheTextsOfAHeldList) {
  const struct {
    NCBtListKind kind;
    MgErr (*dispose)(UHandle *);
  } kKinds[] = {{kNCBtDevices, NCBtDisposeDeviceList}, {kNCBtServices, NCBtDisposeServiceList}};
  for (const auto &k : kKinds) {
    ExpectNoLeak("reset", [&] {
      UHandle list = nullptr;
      ASSERT_EQ(NCBtListReset(&list, k.kind), 0);
      for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(k.kind == kNCBtDevices ? NCBtAddDevice(list, 7, "name") : NCBtAddService(list, Service(1, "n", "c")),
                  0);
      }
      const UHandle held = list;
      ASSERT_EQ(NCBtListReset(&list, k.kind), 0);
      EXPECT_EQ(list, held);
      EXPECT_EQ(DSGetHandleSize(list), 4);
      EXPECT_EQ(Count(list), 0);
      EXPECT_EQ(k.dispose(&list), 0);
    });
  }
}

// Device lists hold {i32 count, {address text, name}}, service lists
// {i32 count, {i16 channel, class text, name, comment}}, packed. The list
// and every string in it are handles, so ExpectNoLeak sees any that the
// disposal leaves behind.
TEST_F(BtListTest, DisposingAListFreesItsStrings) {
  struct Case {
    const char *what;
    MgErr (*dispose)(UHandle *);
    int32 elementSize;
    int32 firstString;  // offset of the first string in an element
    int32 strings;      // strings per element
  } const kCases[] = {
      {"device list", NCBtDisposeDeviceList, 8, 0, 2},
      {"service list", NCBtDisposeServiceList, 14, 2, 3},
  };
  constexpr int32 kElements = 2;
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    ExpectNoLeak(c.what, [&] {
      UHandle list = DSNewHClr(4 + kElements * c.elementSize);
      *reinterpret_cast<int32 *>(*list) = kElements;
      for (int32 e = 0; e < kElements; ++e) {
        for (int32 i = 0; i < c.strings; ++i) {
          UHandle s = DSNewHClr(8);
          memcpy(*list + 4 + e * c.elementSize + c.firstString + 4 * i, &s, sizeof s);
        }
      }
      EXPECT_EQ(c.dispose(&list), 0);
      EXPECT_EQ(list, nullptr);
      EXPECT_EQ(c.dispose(&list), 0);  // an empty slot is left alone
    });
  }
}

// GUIDs travel in service records as 16 bytes, the first three fields
// most significant byte first.
TEST(BtGuidBytes, FirstThreeFieldsAreBigEndian) {
  const uInt8 kBytes[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                            0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  const ZrGuid g = NCGuidFromUuidBytes(kBytes);
  EXPECT_EQ(g.data1, 0x12345678u);
  EXPECT_EQ(g.data2, 0x9ABC);
  EXPECT_EQ(g.data3, 0xDEF0);
  EXPECT_EQ(memcmp(g.data4, kBytes + 8, 8), 0);
  uInt8 back[16];
  NCGuidToUuidBytes(g, back);
  EXPECT_EQ(memcmp(back, kBytes, 16), 0);
}
