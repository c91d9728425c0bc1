// Validation of handles at counts that take many master-pointer blocks, in
// both zones: every master pointer of every block is found (the first, the
// last and those between), and nothing else passes for a handle: freed
// master pointers, a block's link word, addresses between master pointers,
// below a block or past its end, data addresses, the other zone's handles
// and look-alike blocks outside the zone.
#include <map>
#include <unordered_map>
#include <vector>

#include "manager/memory/memory_zone.h"
#include "tests/manager/memory/memory_fixture.h"

namespace {

using memzone::kMPBlockAlignment;
using memzone::kMPPerBlock;

struct MemoryValidationZoneApi {
  const char *name;
  memzone::Zone *(*zone)();
  UHandle (*newHandle)(size_t size);
  MgErr (*dispose)(UHandle h);
  int32 (*getSize)(UHandle h);
  Bool32 (*isHandle)(UHandle h);
  MgErr (*checkHandle)(UHandle h);
};

const MemoryValidationZoneApi kMemoryValidationZones[] = {
    {"DS", [] { return memzone::gDS; }, DSNewHandle, DSDisposeHandle, DSGetHandleSize, DSIsHandle, DSCheckHandle},
    {"AZ", [] { return memzone::gAZ; }, AZNewHandle, AZDisposeHandle, AZGetHandleSize, AZIsHandle, AZCheckHandle},
};

const MemoryValidationZoneApi &OtherZone(const MemoryValidationZoneApi &zone) { return &zone == &kMemoryValidationZones[0] ? kMemoryValidationZones[1] : kMemoryValidationZones[0]; }

int32 SizeOf(size_t index) { return int32(index % 61); }

// Enough handles of a zone to fill kBlocks fresh master-pointer blocks
// after every free master pointer the zone had, grouped by their block.
class ManyBlocks {
 public:
  static constexpr int32 kBlocks = 5;

  explicit ManyBlocks(const MemoryValidationZoneApi &zone) : zone_(zone) {
    const size_t count = size_t(zone.zone()->freeCount) + size_t(kBlocks) * kMPPerBlock;
    for (size_t i = 0; i < count; ++i) {
      UHandle h = zone.newHandle(size_t(SizeOf(i)));
      EXPECT_NE(h, nullptr);
      if (!h) break;
      handles.push_back(h);
      sizes[h] = SizeOf(i);
      byBlock[memzone::BlockBase(h)].push_back(h);
    }
    for (const auto &[block, held] : byBlock)
      if (held.size() == size_t(kMPPerBlock)) whole.push_back(block);
  }
  ~ManyBlocks() {
    for (UHandle h : handles) {
      if (zone_.isHandle(h)) {
        EXPECT_EQ(zone_.dispose(h), kErrNone);
      }
    }
  }

  std::vector<UHandle> handles;
  std::unordered_map<UHandle, int32> sizes;
  std::map<const UPtr *, std::vector<UHandle>> byBlock;
  std::vector<const UPtr *> whole;  // blocks all of whose master pointers are ours

 private:
  const MemoryValidationZoneApi &zone_;
};

UHandle At(const UPtr *block, intptr_t byteOffset) {
  return reinterpret_cast<UHandle>(uintptr_t(block) + uintptr_t(byteOffset));
}

void ExpectNotAHandle(const MemoryValidationZoneApi &zone, UHandle h, const char *what) {
  EXPECT_FALSE(zone.isHandle(h)) << zone.name << ": " << what;
  EXPECT_EQ(zone.checkHandle(h), kErrBadHandle) << zone.name << ": " << what;
}

using MemoryValidationTest = MemoryTest;

TEST_F(MemoryValidationTest, EveryMasterPointerOfEveryBlockValidates) {
  for (const MemoryValidationZoneApi &zone : kMemoryValidationZones) {
    SCOPED_TRACE(zone.name);
    ManyBlocks many(zone);
    ASSERT_GE(many.whole.size(), size_t(ManyBlocks::kBlocks));

    // One handle of each block in turn, so that consecutive checks move
    // from block to block.
    size_t checked = 0;
    for (size_t i = 0; checked < many.handles.size(); ++i) {
      for (const auto &entry : many.byBlock) {
        if (i >= entry.second.size()) continue;
        UHandle h = entry.second[i];
        ++checked;
        ASSERT_TRUE(zone.isHandle(h)) << "handle " << i << " of its block";
        ASSERT_EQ(zone.checkHandle(h), kErrNone);
        ASSERT_EQ(zone.getSize(h), many.sizes[h]);
        ASSERT_FALSE(OtherZone(zone).isHandle(h));
      }
    }

    // The first, a middle and the last master pointer of each whole block
    // are handles; freed, they are not.
    for (const UPtr *block : many.whole) {
      const UHandle ends[] = {At(block, sizeof(UPtr)), At(block, kMPPerBlock / 2 * sizeof(UPtr)),
                              At(block, kMPPerBlock * sizeof(UPtr))};
      for (UHandle h : ends) {
        ASSERT_EQ(many.sizes.count(h), 1u);
        EXPECT_EQ(zone.getSize(h), many.sizes[h]);
        EXPECT_EQ(zone.dispose(h), kErrNone);
        ExpectNotAHandle(zone, h, "freed master pointer");
      }
    }
  }
}

TEST_F(MemoryValidationTest, AddressesThatAreNotMasterPointersAreRefused) {
  for (const MemoryValidationZoneApi &zone : kMemoryValidationZones) {
    SCOPED_TRACE(zone.name);
    ManyBlocks many(zone);
    ASSERT_GE(many.whole.size(), size_t(ManyBlocks::kBlocks));
    for (const UPtr *block : many.whole) {
      UHandle first = At(block, sizeof(UPtr));
      struct Case {
        const char *what;
        UHandle h;
      };
      const Case cases[] = {
          {"the block's link word", At(block, 0)},
          {"between two master pointers", At(block, sizeof(UPtr) + 2)},
          {"one past the last master pointer", At(block, (kMPPerBlock + 1) * sizeof(UPtr))},
          {"the end of the block's alignment unit", At(block, intptr_t(kMPBlockAlignment) - 4)},
          {"just below the block", At(block, -4)},
          {"a handle's data", reinterpret_cast<UHandle>(*first)},
      };
      for (const Case &c : cases) ExpectNotAHandle(zone, c.h, c.what);
      // Its neighbours still are handles.
      EXPECT_TRUE(zone.isHandle(first));
      EXPECT_TRUE(zone.isHandle(At(block, kMPPerBlock * sizeof(UPtr))));
    }
  }
}

// A block outside the zone that looks like one of its own, at the place
// in its 64 KiB unit where one of the zone's would start, with a master
// pointer that holds a live handle's data address: only the zone's own
// blocks count.
TEST_F(MemoryValidationTest, LookAlikeBlockOutsideTheZoneIsRefused) {
  alignas(kMPBlockAlignment) static UPtr unit[kMPBlockAlignment / sizeof(UPtr)];
  UPtr *lookAlike = unit + (memzone::BlockBase(unit) - unit);
  for (const MemoryValidationZoneApi &zone : kMemoryValidationZones) {
    SCOPED_TRACE(zone.name);
    UHandle real = zone.newHandle(8);
    ASSERT_NE(real, nullptr);
    lookAlike[0] = nullptr;
    lookAlike[1] = *real;
    ExpectNotAHandle(zone, &lookAlike[1], "master pointer of a look-alike block");
    EXPECT_EQ(zone.dispose(real), kErrNone);
  }
}

using MemoryValidationDeathTest = MemoryTest;

// Strays into a block's interior end the process like any bad handle.
TEST_F(MemoryValidationDeathTest, StraysIntoABlockEndTheProcess) {
  UHandle h = DSNewHandle(4);
  ASSERT_NE(h, nullptr);
  const UPtr *block = memzone::BlockBase(h);
  EXPECT_EXIT(DSGetHandleSize(At(block, 0)), testing::ExitedWithCode(1), "invalid handle .* DSGetHandleSize");
  EXPECT_EXIT((void)DSSetHandleSize(reinterpret_cast<UHandle>(uintptr_t(h) + 1), 4), testing::ExitedWithCode(1),
              "invalid handle .* DSSetHandleSize");
  EXPECT_EXIT((void)AZDisposeHandle(h), testing::ExitedWithCode(1), "invalid handle .* AZDisposeHandle");
  EXPECT_EQ(DSDisposeHandle(h), kErrNone);
}

}  // namespace
