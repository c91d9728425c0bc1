// Bluetooth radios, inquiry, service discovery and modes. This machine's
// kernel has no Bluetooth sockets, so what runs live is the path where
// every operation answers 58; the checks of arguments that come before any
// system call, the inquiry length and the listener without a service class
// hold everywhere.
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "files/net/net_internal.h"
#include "platform/net/rfcomm_socket.h"
#include "platform/net/socket.h"
#include "tests/files/net/net_fixture.h"
#include "zr/memory.h"

namespace {
bool KernelHasBluetooth() {
  const int fd = platform::RfcommOpen();
  if (fd < 0) return false;
  platform::SockClose(fd);
  return true;
}
}  // namespace

// Each operation answers 58, sets a count it is given to 0 and leaves the
// list it is given alone: neither a new list nor a change to a held one.
TEST_F(NetTest, EveryBluetoothOperationAnswers58WithoutKernelSupport) {
  if (KernelHasBluetooth()) GTEST_SKIP() << "this kernel has Bluetooth sockets";
  struct Case {
    const char *what;
    bool counts;  // the call is given the count
    std::function<MgErr(int16 *, UHandle *)> call;
  } const kCases[] = {
      {"inquiry", true, [](int16 *n, UHandle *l) { return NCBtDiscoverDevices(5000, n, l); }},
      {"inquiry of 1 ms, count only", true, [](int16 *n, UHandle *) { return NCBtDiscoverDevices(1, n, nullptr); }},
      {"inquiry, list only", false, [](int16 *, UHandle *l) { return NCBtDiscoverDevices(30000, nullptr, l); }},
      {"time-out 0 lists the radios", true, [](int16 *n, UHandle *l) { return NCBtDiscoverDevices(0, n, l); }},
      {"negative time-out", true, [](int16 *n, UHandle *l) { return NCBtDiscoverDevices(-1, n, l); }},
      {"radios", true, [](int16 *n, UHandle *l) { return NCBtListRadios(n, l); }},
      {"radios, nothing asked", false, [](int16 *, UHandle *) { return NCBtListRadios(nullptr, nullptr); }},
      {"services", true, [](int16 *n, UHandle *l) { return NCBtQueryServices("00:11:22:33:44:55", n, l); }},
      // Without the service, an address is never looked at.
      {"services of no address", true, [](int16 *n, UHandle *l) { return NCBtQueryServices("zz", n, l); }},
      {"services, NULL address", true, [](int16 *n, UHandle *l) { return NCBtQueryServices(nullptr, n, l); }},
      {"modes of every radio", false, [](int16 *, UHandle *) { return NCBtSetModes(1, 1, nullptr); }},
      {"modes off", false, [](int16 *, UHandle *) { return NCBtSetModes(0, 0, ""); }},
      {"modes of one radio", false, [](int16 *, UHandle *) { return NCBtSetModes(0, 1, "00:11:22:33:44:55"); }},
      {"modes of no address", false, [](int16 *, UHandle *) { return NCBtSetModes(0, 1, "zz"); }},
      {"modes read", false,
       [](int16 *, UHandle *) {
         int32 discoverable = 7, connectable = 7;
         const MgErr err = NCBtGetModes(&discoverable, &connectable, "");
         EXPECT_EQ(discoverable | connectable, 0);
         return err;
       }},
      {"modes read, one answer", false,
       [](int16 *, UHandle *) {
         int32 connectable = 7;
         const MgErr err = NCBtGetModes(nullptr, &connectable, "00:11:22:33:44:55");
         EXPECT_EQ(connectable, 0);
         return err;
       }},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    int16 count = 5;
    UHandle list = nullptr;
    EXPECT_EQ(c.call(&count, &list), kNCErrNotSupported);
    EXPECT_EQ(count, c.counts ? 0 : 5);
    EXPECT_EQ(list, nullptr);
    // A list the caller holds is not touched.
    UHandle held = DSNewHClr(4 + 8);
    *reinterpret_cast<int32 *>(*held) = 1;
    list = held;
    EXPECT_EQ(c.call(&count, &list), kNCErrNotSupported);
    EXPECT_EQ(list, held);
    EXPECT_EQ(DSGetHandleSize(held), 12);
    EXPECT_EQ(*reinterpret_cast<int32 *>(*held), 1);
    DSDisposeHandle(held);
  }
}

// Checks that need no radio: they answer the same on any machine.
TEST_F(NetTest, BluetoothArgumentsCheckedBeforeAnyRadio) {
  // Discoverable without connectable is refused whatever the address.
  for (const char *address : {static_cast<const char *>(nullptr), "", "00:11:22:33:44:55", "zz"})
    EXPECT_EQ(NCBtSetModes(1, 0, address), kNCErrBtNotConnectable) << (address ? address : "NULL");
  // An inquiry that asks for nothing does nothing.
  EXPECT_EQ(NCBtDiscoverDevices(5000, nullptr, nullptr), kErrNone);
  EXPECT_EQ(NCBtDiscoverDevices(0, nullptr, nullptr), kErrNone);
}

// The inquiry lasts the time-out in whole seconds, rounded up and at most
// 30, counted in the controller's units of 1.28 s, rounded up.
TEST_F(NetTest, BluetoothInquiryLength) {
  struct Case {
    int32 timeout;
    uInt8 units;
  } const kCases[] = {
      {1, 1},    {999, 1},   {1000, 1},   {1001, 2},   {2000, 2},   {2001, 3},
      {5000, 4}, {10000, 8}, {29001, 24}, {30000, 24}, {30001, 24}, {INT32_MAX, 24},
  };
  for (const Case &c : kCases) EXPECT_EQ(NCBtInquiryLength(c.timeout), c.units) << c.timeout;
  // Every length in whole seconds is covered, by no more than one unit.
  for (int32 seconds = 1; seconds <= 30; ++seconds) {
    const int units = NCBtInquiryLength(seconds * 1000);
    EXPECT_GE(units * 128, seconds * 100) << seconds;
    EXPECT_LT((units - 1) * 128, seconds * 100) << seconds;
  }
}

// A listener whose service class is the nil GUID publishes nothing, and
// closing a record that published nothing asks no server.
TEST_F(NetTest, NilServiceClassPublishesNothing) {
  NCConnRec c{};
  NCAddr local{};
  local.family = kNCFamilyBluetooth;
  local.bt.serviceName = "Chat";
  EXPECT_EQ(NCBtRegisterService(&c, local, 5), kErrNone);
  EXPECT_EQ(c.service.session, -1);
  NCBtUnregisterService(&c);
  EXPECT_EQ(c.service.session, -1);
}

// An address text picks one radio; no text picks them all.
TEST_F(NetTest, BluetoothRadioSelection) {
  const std::vector<platform::BtRadio> kRadios = {{0, 0x001A7DDA7113ull, true, true, false},
                                                  {1, 0x112233445566ull, false, false, false}};
  struct Case {
    const char *address;
    MgErr err;
    std::vector<uInt16> ids;  // the radios kept
  } const kCases[] = {
      {nullptr, kErrNone, {0, 1}},
      {"", kErrNone, {0, 1}},
      {"11:22:33:44:55:66", kErrNone, {1}},
      {"00:1A:7D:DA:71:13", kErrNone, {0}},
      {"00:1a:7d:da:71:14", kNCErrBtNoSuchRadio, {0, 1}},
      {"00:00:00:00:00:00", kNCErrBtNoSuchRadio, {0, 1}},
      {"00:1a:7d:da:71", kNCErrHostNotFound, {0, 1}},
      {"radio", kNCErrHostNotFound, {0, 1}},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.address ? c.address : "NULL");
    std::vector<platform::BtRadio> radios = kRadios;
    EXPECT_EQ(NCBtSelectRadios(c.address, &radios), c.err);
    std::vector<uInt16> ids;
    for (const platform::BtRadio &r : radios) ids.push_back(r.id);
    EXPECT_EQ(ids, c.ids);
  }
}
