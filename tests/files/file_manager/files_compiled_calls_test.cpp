// The file layer's routines as compiled code calls them through the
// routine table: a block written with the code-block builder pushes the
// arguments, calls the slot and stores what it answered; each answer is
// checked against the routine called directly or against values written
// by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/devices/device_internal.h"
#include "tests/files/net/net_fixture.h"
#include "tests/support/slot_call_block.h"
#include "zr/devices.h"
#include "zr/memory.h"
#include "zr/network.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

namespace {

std::string TextOf(const uInt8 *pascal) { return std::string(reinterpret_cast<const char *>(pascal + 1), pascal[0]); }

// The four slots of the shared empty routine answer 0 and leave what they
// are handed alone.
TEST(EmptyRoutineCompiledCallsTest, EverySlotAnswersZeroAndTouchesNothing) {
  EnsureManagerCore();
  for (int32 slot : {kSlotDNReleaseCookie, kSlotDNReleaseCookie2, kSlotDNReleaseCookie3, kSlotDNReleaseCookie4}) {
    SCOPED_TRACE(slot);
    uInt8 bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const SlotCallResult called = CallSlotFromCompiledCode(slot, {Word(bytes), 8, 0xFFFFFFFFu});
    ASSERT_TRUE(called.ran);
    EXPECT_EQ(called.eax, 0u);
    EXPECT_EQ(std::vector<uInt8>(bytes, bytes + 8), (std::vector<uInt8>{1, 2, 3, 4, 5, 6, 7, 8}));
  }
}

class NetCompiledCallsTest : public NetTest {};

TEST_F(NetCompiledCallsTest, HostNamesAndAddressText) {
  const struct {
    const char *host;  // a Pascal string
    uInt32 first;
  } hosts[] = {{"\x07" "1.2.3.4", 0x01020304u}, {"\x0B" "10.20.30.40", 0x0A141E28u}, {"\x09localhost", 0x7F000001u}};
  for (const auto &h : hosts) {
    SCOPED_TRACE(h.host + 1);
    uInt32 first = 0;
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotNCStrToIPArray, {Word(h.host), Word(&first), 0}).eax, 0u);
    EXPECT_EQ(first, h.first);
  }
  // The list form: a handle {count, addresses} made for the caller.
  UHandle list = nullptr;
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotNCStrToIPArray, {Word("\x07" "1.2.3.4"), 0, Word(&list)}).eax, 0u);
  ASSERT_NE(list, nullptr);
  int32 words[2];
  std::memcpy(words, *list, sizeof words);
  EXPECT_EQ(words[0], 1);
  EXPECT_EQ(uInt32(words[1]), 0x01020304u);
  DSDisposeHandle(list);
  // Neither out-parameter given.
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotNCStrToIPArray, {Word("\x07" "1.2.3.4"), 0, 0}).eax, uint32_t(kErrArg));

  uInt8 text[256] = {};
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotNCIPToStr2, {0x0A141E28u, Word(text), 1}).eax, 0u);
  EXPECT_EQ(TextOf(text), "10.20.30.40");
  uInt8 named[256] = {}, direct[256] = {};
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotNCIPToStr2, {0x7F000001u, Word(named), 0}).eax, 0u);
  ASSERT_EQ(NCIPToStr2(0x7F000001u, direct, 0), 0);
  EXPECT_EQ(TextOf(named), TextOf(direct));
}

TEST_F(NetCompiledCallsTest, CloseEndsAConnectionOnce) {
  uInt16 port = 0;
  const NCConnID listener = Listen(0, &port);
  ASSERT_NE(listener, 0u);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotNCClose, {listener}).eax, 0u);
  // Closed, the id names nothing: the slot answers what a direct call does.
  const MgErr again = NCClose(listener);
  EXPECT_NE(again, kErrNone);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotNCClose, {listener}).eax, uint32_t(again));
}

// A driver that finishes writes, controls, status requests and kills at
// once and leaves reads in progress.
struct SlotDriver {
  static inline std::vector<int32> kinds;
  static inline ExtCodeHeader header{};
  static MgErr Open(DeviceHandle device, uintptr_t, int32, int16 unit) {
    (*device)->refNum = int16(200 + unit);
    return kErrNone;
  }
  static void Prime(DevParamBlock *pb) {
    kinds.push_back(pb->kind);
    pb->result = pb->kind == kDevRead ? 1 : 0;
  }
  static int32 Service(int16) { return 0; }
  static MgErr Close(DeviceHandle, int16) { return kErrNone; }
  static inline DriverEntries entries{Open, Prime, Service, Close};
  static DriverEntries *Entry() { return &entries; }
  static MgErr Load(ConstPStr, ExtCodeHeader **out) {
    header = ExtCodeHeader{};
    header.kind = 0x52565244;
    header.entryAddress = reinterpret_cast<void *>(Entry);
    *out = &header;
    return kErrNone;
  }
  static void Unload(ExtCodeHeader *) {}
};

class DeviceCompiledCallsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(OccurInit(), 0);
  }
  void SetUp() override {
    ASSERT_EQ(DevMgrInit(), 0);
    SlotDriver::kinds.clear();
    DevSetDriverLoader(SlotDriver::Load, SlotDriver::Unload);
    gDev.asyncCalls = true;
  }
  void TearDown() override {
    DevMgrExit();
    DevSetDriverLoader(nullptr, nullptr);
    gDev.asyncCalls = false;
  }
};

TEST_F(DeviceCompiledCallsTest, OpenRequestAndKill) {
  const uInt8 name[] = "\x07slotdrv";
  MgErr err = -1;
  const SlotCallResult opened = CallSlotFromCompiledCode(kSlotDevOpenByName, {Word(name), 4, Word(&err)});
  const DeviceHandle device = reinterpret_cast<DeviceHandle>(uintptr_t(opened.eax));
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(err, kErrNone);
  EXPECT_EQ((*device)->unit, 4);
  EXPECT_EQ(DevOpenByName(name, 4, nullptr), device) << "the slot opened the device a direct call finds";

  // Each request through its slot: the kind the driver saw and the result.
  const struct {
    int32 slot;
    uint32_t flag;  // write or status
    int32 kind;
    uint32_t result;
  } requests[] = {
      {kSlotDevReadWrite, 1, kDevWrite, 0},
      {kSlotDevCtrlStat, 1, kDevStatus, 0},
      {kSlotDevCtrlStat, 0, kDevControl, 0},
      {kSlotDevReadWrite, 0, kDevRead, 1},  // left in progress by the driver
  };
  DevParamBlock blocks[4] = {};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto &r = requests[i];
    const SlotCallResult answered = CallSlotFromCompiledCode(r.slot, {Word(device), Word(&blocks[i]), r.flag, 1, 0});
    EXPECT_EQ(answered.eax, r.result);
    EXPECT_EQ(blocks[i].kind, r.kind);
    EXPECT_EQ(SlotDriver::kinds.back(), r.kind);
  }
  ASSERT_EQ((*device)->pending, &blocks[3]);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotDevKillRequest, {Word(device), Word(&blocks[3])}).eax, 0u);
  EXPECT_EQ(SlotDriver::kinds.back(), kDevKill);
  EXPECT_EQ((*device)->pending, nullptr);

  // A closed device is unknown: the slots answer as direct calls do.
  ASSERT_EQ(DevClose(device), 0);
  DevParamBlock stray{};
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotDevKillRequest, {Word(device), Word(&stray)}).eax, uint32_t(kDevErrUnknown));
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotDevReadWrite, {Word(device), Word(&stray), 1, 0, 0}).eax,
            uint32_t(kDevErrUnknown));
  EXPECT_EQ(stray.result, kDevErrUnknown);
}

}  // namespace
