// IrDA and Bluetooth on a system that offers neither, and the texts of
// Bluetooth addresses and GUIDs.
#include <cstring>

#include "support/leak_check.h"
#include "tests/files/net_fixture.h"
#include "zr/memory.h"

TEST_F(NetTest, IrdaAndBluetoothOperationsAreNotSupported) {
  UHandle list = nullptr;
  int16 count = 5;
  NCAddr addr{};
  EXPECT_EQ(NCIrdaDiscoverDevices(&list), kNCErrNotSupported);
  EXPECT_EQ(NCIrdaAddrFromServiceName(reinterpret_cast<const uInt8 *>("\x03svc"), &addr), kNCErrNotSupported);
  EXPECT_EQ(NCBtDiscoverDevices(5000, &count, &list), kNCErrNotSupported);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(NCBtDiscoverDevices(5000, nullptr, nullptr), 0);  // nothing asked for
  EXPECT_EQ(NCBtListRadios(&count, &list), kNCErrNotSupported);
  EXPECT_EQ(NCBtQueryServices("00:11:22:33:44:55", &count, &list), kNCErrNotSupported);
  EXPECT_EQ(NCBtSetModes(1, 0, nullptr), kNCErrBtNotConnectable);
  EXPECT_EQ(NCBtSetModes(1, 1, nullptr), kNCErrNotSupported);
  int32 discoverable = 7, connectable = 7;
  EXPECT_EQ(NCBtGetModes(&discoverable, &connectable, ""), kNCErrNotSupported);
  EXPECT_EQ(discoverable, 0);
  EXPECT_EQ(list, nullptr);
  // Streams of either family.
  NCConnID id = 0;
  uInt16 port = 0;
  for (int32 family : {kNCFamilyIrda, kNCFamilyBluetooth}) {
    addr = NCAddr{};
    addr.family = family;
    EXPECT_EQ(NCCreateListenerAddr(&addr, &id, 1, &port), kNCErrNotSupported) << family;
    EXPECT_EQ(NCConnectAddr(nullptr, &addr, NetEvents::Callback, &events_, -1, &id, 1), kNCErrNotSupported);
  }
}

TEST_F(NetTest, BluetoothAddressTexts) {
  uInt32 v[2] = {1, 1};
  ASSERT_EQ(NCBtAddrFromText("00:1a:7D:da:71:13", v), 0);
  EXPECT_EQ(v[1], 0x001Au);
  EXPECT_EQ(v[0], 0x7DDA7113u);
  char text[18];
  ASSERT_EQ(NCBtAddrToText(v[0], v[1], text), 0);
  EXPECT_STREQ(text, "00:1a:7d:da:71:13");
  EXPECT_EQ(NCBtAddrFromText("", v), 0);
  EXPECT_EQ(v[0] | v[1], 0u);
  for (const char *bad : {"00:11:22:33:44", "00:11:22:33:44:", "zz:11:22:33:44:55", "00-11-22-33-44-55"})
    EXPECT_EQ(NCBtAddrFromText(bad, v), kNCErrHostNotFound) << bad;
  ASSERT_EQ(NCBtAddrToText(0xFFFFFFFF, 0xFFFFFFFF, text), 0);  // only 48 bits are used
  EXPECT_STREQ(text, "ff:ff:ff:ff:ff:ff");
}

TEST_F(NetTest, GuidTexts) {
  ZrGuid g{};
  char text[37];
  ASSERT_EQ(GuidToText(g, text), 0);
  EXPECT_STREQ(text, "00000000-0000-0000-0000-000000000000");
  EXPECT_TRUE(GuidIsNil(g));
  ASSERT_EQ(GuidFromText("00001101-0000-1000-8000-00805F9B34FB", &g), 0);
  EXPECT_EQ(g.data1, 0x1101u);
  EXPECT_EQ(g.data3, 0x1000);
  EXPECT_EQ(g.data4[0], 0x80);
  EXPECT_EQ(g.data4[7], 0xFB);
  EXPECT_FALSE(GuidIsNil(g));
  ASSERT_EQ(GuidToText(g, text), 0);
  EXPECT_STREQ(text, "00001101-0000-1000-8000-00805f9b34fb");
  EXPECT_EQ(GuidFromText(nullptr, &g), kErrArg);
  EXPECT_EQ(GuidFromText("x", nullptr), 0);
  for (const char *bad : {"", "00001101-0000-1000-8000-00805F9B34F", "00001101-0000-1000-8000-00805F9B34FBB",
                          "00001101+0000-1000-8000-00805F9B34FB", "0000110g-0000-1000-8000-00805F9B34FB"})
    EXPECT_EQ(GuidFromText(bad, &g), kNCErrGuidText) << bad;
  EXPECT_EQ(GuidToText(g, nullptr), 0);
}

// Device lists hold {i32 count, {address text, name}}, service lists
// {i32 count, {i16 channel, class text, name, comment}}, packed. The list
// and every string in it are handles, so ExpectNoLeak sees any that the
// disposal leaves behind.
TEST_F(NetTest, DisposingABluetoothListFreesItsStrings) {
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
