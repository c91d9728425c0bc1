// IrDA and Bluetooth streams: IrDA is never offered; Bluetooth streams go
// over the kernel's RFCOMM sockets where it has them. With no radio here,
// the tests cover the argument checks, the byte order of addresses, the
// path of a kernel without Bluetooth sockets, and the texts of addresses
// and GUIDs.
#include <dirent.h>

#include <cstring>

#include "platform/net/rfcomm_socket.h"
#include "platform/net/socket.h"
#include "tests/files/net/net_fixture.h"
#include "tests/support/leak_check.h"

TEST_F(NetTest, IrdaOperationsAreNotSupported) {
  UHandle list = nullptr;
  NCAddr addr{};
  EXPECT_EQ(NCIrdaDiscoverDevices(&list), kNCErrNotSupported);
  EXPECT_EQ(NCIrdaAddrFromServiceName(reinterpret_cast<const uInt8 *>("\x03svc"), &addr), kNCErrNotSupported);
  EXPECT_EQ(list, nullptr);
  NCConnID id = 0;
  uInt16 port = 0;
  addr.family = kNCFamilyIrda;
  EXPECT_EQ(NCCreateListenerAddr(&addr, &id, 1, &port), kNCErrNotSupported);
  EXPECT_EQ(NCConnectAddr(nullptr, &addr, NetEvents::Callback, &events_, -1, &id, 1), kNCErrNotSupported);
}

namespace {
// Open descriptors of this process, so a test sees a socket left open.
int OpenDescriptors() {
  int count = 0;
  if (DIR *d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++count;
    closedir(d);
  }
  return count;
}

NCAddr Bluetooth(uInt64 device, uInt16 channel) {
  NCAddr a{};
  a.family = kNCFamilyBluetooth;
  a.bt.device = device;
  a.bt.channel = channel;
  return a;
}

// One attempt to open a Bluetooth stream: a listener on local, or a
// connection to remote (a datagram socket on local when remote is NULL).
struct BtOpen {
  const char *what;
  bool listener;
  NCAddr local;
  bool hasRemote;
  NCAddr remote;
  int32 timeout;
  int32 callbackThread;
};

// Runs each attempt twice between readings of live memory and of open
// descriptors, and expects its result at once: no connection, no callback.
void ExpectRefused(NetEvents &events, const std::vector<BtOpen> &cases, MgErr expected) {
  for (const BtOpen &c : cases) {
    SCOPED_TRACE(c.what);
    const int descriptors = OpenDescriptors();
    ExpectNoLeak(c.what, [&] {
      NCConnID id = 77;
      uInt16 port = 77;
      const MgErr err = c.listener ? NCCreateListenerAddr(&c.local, &id, c.callbackThread, &port)
                                   : NCConnectAddr(&c.local, c.hasRemote ? &c.remote : nullptr, NetEvents::Callback,
                                                   &events, c.timeout, &id, c.callbackThread);
      EXPECT_EQ(err, expected);
      EXPECT_EQ(id, 0u);
      if (id) (void)NCClose(id);
    });
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(events.Count(), 0u);
  }
}
}  // namespace

// The six bytes of the kernel's address record run least significant
// first, the reverse of the text: a swapped order would reach a different
// device.
TEST_F(NetTest, RfcommAddressBytesAreLeastSignificantFirst) {
  struct Case {
    const char *text;
    uInt64 device;  // as given; only the low 48 bits reach the record
    uInt8 bytes[platform::kRfcommAddressBytes];
  } const kCases[] = {
      {"00:00:00:00:00:00", 0, {0, 0, 0, 0, 0, 0}},
      {"00:1a:7d:da:71:13", 0x001A7DDA7113ull, {0x13, 0x71, 0xDA, 0x7D, 0x1A, 0x00}},
      {"11:22:33:44:55:66", 0xABCD112233445566ull, {0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
      {"ff:ff:ff:ff:ff:fe", 0xFFFFFFFFFFFEull, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.text);
    uInt8 bytes[platform::kRfcommAddressBytes];
    platform::RfcommAddressToBytes(c.device, bytes);
    EXPECT_EQ(memcmp(bytes, c.bytes, sizeof bytes), 0);
    const uInt64 device = c.device & 0xFFFFFFFFFFFFull;
    EXPECT_EQ(platform::RfcommAddressFromBytes(c.bytes), device);
    // Text to value to record and back to text.
    uInt32 v[2];
    ASSERT_EQ(NCBtAddrFromText(c.text, v), 0);
    EXPECT_EQ(uInt64(v[1]) << 32 | v[0], device);
    platform::RfcommAddressToBytes(uInt64(v[1]) << 32 | v[0], bytes);
    EXPECT_EQ(memcmp(bytes, c.bytes, sizeof bytes), 0);
    const uInt64 back = platform::RfcommAddressFromBytes(bytes);
    char text[18];
    ASSERT_EQ(NCBtAddrToText(uInt32(back), uInt32(back >> 32), text), 0);
    EXPECT_STREQ(text, c.text);
  }
}

// Bad Bluetooth arguments are refused before any socket is made, whether
// or not the kernel has Bluetooth sockets.
TEST_F(NetTest, BluetoothStreamArgumentsAreCheckedFirst) {
  const NCAddr any = Bluetooth(0, 0);
  ExpectRefused(events_,
                {
                    {"channel 0", false, any, true, Bluetooth(0x001A7DDA7113ull, 0), -1, 1},
                    {"channel 31", false, any, true, Bluetooth(0x001A7DDA7113ull, 31), -1, 0},
                    {"channel 0xFFFF", false, any, true, Bluetooth(0x001A7DDA7113ull, 0xFFFF), 0, 1},
                },
                kErrArg);
  // No datagrams.
  ExpectRefused(events_, {{"datagram", false, any, false, {}, -1, 1}}, kNCErrNotSupported);
}

// Where the kernel cannot make an RFCOMM socket, every Bluetooth stream
// answers 58 at once and leaves no record, memory or descriptor behind.
TEST_F(NetTest, BluetoothStreamsWithoutKernelSupportAreNotSupported) {
  const int fd = platform::RfcommOpen();
  if (fd >= 0) {
    platform::SockClose(fd);
    GTEST_SKIP() << "this kernel has Bluetooth sockets";
  }
  const NCAddr any = Bluetooth(0, 0);
  NCAddr withClass = Bluetooth(0, 0);
  withClass.bt.serviceClass[3] = 0x01;
  withClass.bt.serviceName = "Chat";
  ExpectRefused(events_,
                {
                    {"listener, any radio", true, any, false, {}, -1, 1},
                    {"listener with a service class", true, withClass, false, {}, -1, 1},
                    {"listener on a radio, main thread", true, Bluetooth(0x001A7DDA7113ull, 5), false, {}, -1, 0},
                    {"connect, channel 1", false, any, true, Bluetooth(0x001A7DDA7113ull, 1), -1, 1},
                    {"connect, channel 30, no wait", false, any, true, Bluetooth(0xFFFFFFFFFFFFull, 30), 0, 0},
                },
                kNCErrNotSupported);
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
