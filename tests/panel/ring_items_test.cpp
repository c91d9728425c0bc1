// The item values of rings and combo boxes in the panel's data space and
// the search of a value among them: from the item shown, wrapping; lists
// whose count does not fit their handle count as no item values.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/data/type_heap/type_heap_fixture.h"
#include "tests/panel/panel_draw_fixture.h"
#include "zr/memory.h"
#include "zr/panel_rings.h"
#include "zr/vi.h"

namespace ring_items_test {
using panel_draw_fixture::kWhite;
using panel_draw_fixture::TypedPanelDrawTest;

Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

constexpr int32 kPrivateAt = 16;  // where the tests put a control's private data

class RingItemsTest : public TypedPanelDrawTest {
 protected:
  void SetUp() override {
    TypedPanelDrawTest::SetUp();
    BindDataSpace();
  }
  // A handle of the bytes, disposed at the end.
  UHandle Bytes(const std::vector<uInt8> &bytes) {
    UHandle h = DSNewHandle(bytes.size());
    EXPECT_NE(h, nullptr);
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    handles_.push_back(h);
    return h;
  }
  // A ring of the type whose item text (part 12) shows item shown; its
  // private data {flags handle, values handle} lies at kPrivateAt.
  int32 Ring(const tdb::Desc &type, UHandle values, int32 shown) {
    const int32 ring = Control(kClassRing, sizeof(PanelRing), 0, D(0, 0, 40, 12));
    const std::vector<uInt8> td = type.Native();
    PanelRecord<PanelDDO>(heap_, ring)->typeId = NewTypeIDForTD(heap_, td.data());
    PanelRecord<PanelRing>(heap_, ring)->items.dsOffset = kPrivateAt;
    reinterpret_cast<UHandle *>(*ds_ + kPrivateAt)[0] = nullptr;
    reinterpret_cast<UHandle *>(*ds_ + kPrivateAt)[1] = values;
    const int32 text =
        Label(ring, kPartMultiLabel, D(0, 0, 40, 12), "", kWhite, kClassMultiLabel, sizeof(PanelMultiLabel));
    PanelRecord<PanelMultiLabel>(heap_, text)->currentItem = shown;
    return ring;
  }
};

// {count, int32 values...} as stored, little-endian words.
std::vector<uInt8> I32List(int32 count, const std::vector<int32> &values) {
  std::vector<uInt8> bytes(4 + 4 * values.size());
  std::memcpy(bytes.data(), &count, 4);
  if (!values.empty()) std::memcpy(bytes.data() + 4, values.data(), 4 * values.size());
  return bytes;
}

// Two items of one value resolve to the one shown; from a shown item that
// carries another value the search wraps to the first carrier after it.
TEST_F(RingItemsTest, TheSearchStartsAtTheItemShownAndWraps) {
  const struct {
    int32 shown, value, item;
  } cases[] = {
      {0, 5, 0},  {2, 5, 2},  {1, 5, 2}, {2, 7, 1}, {3, 7, 1},  // 3 is past the list: from item 0
      {-1, 5, 0}, {0, 9, -2},
  };
  for (const auto &c : cases) {
    const int32 ring = Ring(tdb::Scalar(0x03), Bytes(I32List(3, {5, 7, 5})), c.shown);
    EXPECT_EQ(RingFindValue(heap_, ring, &c.value), c.item) << "shown " << c.shown << " value " << c.value;
  }
}

// Without item values, with a count that does not fit its handle, or a
// negative count, the object has no item values: -1, count 0, no value.
TEST_F(RingItemsTest, ListsThatDoNotFitCountAsNoItemValues) {
  const struct {
    const char *what;
    std::vector<uInt8> list;
    bool missing;
  } cases[] = {
      {"no list", {}, true},
      {"an empty list", I32List(0, {}), false},
      {"a count past the handle", I32List(100, {1, 2}), false},
      {"a negative count", I32List(-1, {1, 2}), false},
      {"a handle shorter than its count", {2, 0, 0}, false},
  };
  for (const auto &c : cases) {
    const int32 ring = Ring(tdb::Scalar(0x03), c.missing ? nullptr : Bytes(c.list), 0);
    const int32 one = 1;
    EXPECT_EQ(RingItemCount(heap_, ring), 0) << c.what;
    EXPECT_EQ(RingFindValue(heap_, ring, &one), -1) << c.what;
    UPtr value = reinterpret_cast<UPtr>(1);
    EXPECT_EQ(RingItemValuePtr(heap_, ring, 0, &value), 0) << c.what;
    EXPECT_EQ(value, nullptr) << c.what;
  }
}

// An enumeration's items are 16-bit values behind the count; index
// outside the list gives no value.
TEST_F(RingItemsTest, EnumerationValuesAreFoundByTheirType) {
  const std::vector<uInt8> list = {2, 0, 0, 0, 2, 0, 0, 0};  // count 2: values 2, 0
  const int32 ring = Ring(tdb::Enum(0x16, {"a", "b", "c"}), Bytes(list), 0);
  const uInt16 zero = 0, two = 2, one = 1;
  EXPECT_EQ(RingItemCount(heap_, ring), 2);
  EXPECT_EQ(RingFindValue(heap_, ring, &zero), 1);
  EXPECT_EQ(RingFindValue(heap_, ring, &two), 0);
  EXPECT_EQ(RingFindValue(heap_, ring, &one), -2);
  UPtr value = nullptr;
  EXPECT_EQ(RingItemValuePtr(heap_, ring, 1, &value), 2);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value[0] | value[1] << 8, 0);
  EXPECT_EQ(RingItemValuePtr(heap_, ring, 2, &value), 0);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(RingItemValuePtr(heap_, ring, -1, &value), 0);
}

// A ring with item values holds its own items; one without, and a plain
// numeric, hold none.
TEST_F(RingItemsTest, TheObjectHoldingTheItems) {
  const int32 ring = Ring(tdb::Scalar(0x03), Bytes(I32List(1, {4})), 0);
  int32 holder = -1;
  EXPECT_EQ(GetRingObj(heap_, ring, &holder), 1);
  EXPECT_EQ(holder, ring);
  const int32 bare = Ring(tdb::Scalar(0x03), nullptr, 0);
  EXPECT_EQ(GetRingObj(heap_, bare, &holder), 0);
  EXPECT_EQ(holder, 0);
  const int32 numeric = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(0, 0, 10, 10));
  EXPECT_EQ(GetRingObj(heap_, numeric, &holder), 0);
  EXPECT_EQ(GetRingItems(heap_, numeric), nullptr);
  EXPECT_EQ(RingPrivateData(heap_, numeric), nullptr);
}

}  // namespace ring_items_test
