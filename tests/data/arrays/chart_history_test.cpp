// Chart history rings: wrapping, overflow beyond the capacity, deep copies
// of entries that hold handles, and the restart of time-stamped histories.
#include <cstring>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "tests/data/arrays/array_handles.h"
#include "tests/data/data_fixture.h"
#include "tests/support/leak_check.h"
#include "data/arrays/chart_history.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/time.h"

namespace {

using namespace tdb;
using ChartHistoryTest = DataTest;
using Ints = std::vector<int32>;

constexpr int32 kOffset = 4;  // entries right after the capacity word

struct IntRing {
  HistoryRing ring{0, 0, 0, nullptr};
  explicit IntRing(int32 capacity) {
    ring.buffer = DSNewHClr(size_t(kOffset + 4 * capacity));
    *reinterpret_cast<int32 *>(*ring.buffer) = capacity;
  }
  ~IntRing() { DSDisposeHandle(ring.buffer); }
  Ints Slots() const {
    const int32 capacity = *reinterpret_cast<int32 *>(*ring.buffer);
    const int32 *first = reinterpret_cast<int32 *>(*ring.buffer + kOffset);
    return Ints(first, first + capacity);
  }
  MgErr Append(const Ints &values) { return HistoryRingAppend(4, kOffset, values.data(), int32(values.size()), &ring); }
};

TEST_F(ChartHistoryTest, FlatAppendTable) {
  const struct {
    const char *what;
    Ints before;  // appended first, one call
    Ints added;
    Ints slots;
    int32 next, held, total;
  } cases[] = {
      {"two after three wrap round", {1, 2, 3}, {4, 5}, {5, 2, 3, 4}, 1, 4, 5},
      {"one at a time", {1}, {2}, {1, 2, 0, 0}, 2, 2, 2},
      {"one into the last slot wraps", {1, 2, 3}, {4}, {1, 2, 3, 4}, 0, 4, 4},
      {"exactly the capacity from the start", {}, {1, 2, 3, 4}, {1, 2, 3, 4}, 0, 4, 4},
      {"exactly the capacity from the middle", {1, 2}, {3, 4, 5, 6}, {5, 6, 3, 4}, 2, 4, 6},
      {"ten into four keep the last four", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {9, 10, 7, 8}, 2, 4, 10},
      {"ten after one", {1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {8, 9, 10, 7}, 3, 4, 11},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    IntRing r(4);
    if (!c.before.empty()) {
      ASSERT_EQ(r.Append(c.before), 0);
    }
    ASSERT_EQ(r.Append(c.added), 0);
    EXPECT_EQ(r.Slots(), c.slots);
    EXPECT_EQ(r.ring.next, c.next);
    EXPECT_EQ(r.ring.held, c.held);
    EXPECT_EQ(r.ring.total, c.total);
  }
}

TEST_F(ChartHistoryTest, BadRingsAreRefused) {
  const int32 value = 1;
  HistoryRing none{0, 0, 0, nullptr};
  EXPECT_EQ(HistoryRingAppend(4, kOffset, &value, 1, &none), kErrArg);
  // A capacity the buffer cannot hold is never written past.
  IntRing lying(2);
  *reinterpret_cast<int32 *>(*lying.ring.buffer) = 100;
  EXPECT_EQ(HistoryRingAppend(4, kOffset, &value, 1, &lying.ring), kErrArg);
  *reinterpret_cast<int32 *>(*lying.ring.buffer) = 0;
  EXPECT_EQ(HistoryRingAppend(4, kOffset, &value, 1, &lying.ring), kErrArg);
  EXPECT_EQ(lying.ring.total, 0);
  // Ring words read from a data space that name slots outside the buffer:
  // writing starts again at slot 0 and the held count stays inside.
  const struct {
    const char *what;
    int32 next, held;
    Ints added;
    Ints slots;
    int32 nextAfter, heldAfter;
  } words[] = {
      {"next past the buffer, one point", 99, 2, {7}, {7, 0, 0, 0}, 1, 3},
      {"next negative, two points", -5, -3, {7, 8}, {7, 8, 0, 0}, 2, 2},
      {"held past the capacity", 1, 50, {7}, {0, 7, 0, 0}, 2, 4},
  };
  for (const auto &w : words) {
    SCOPED_TRACE(w.what);
    IntRing r(4);
    r.ring.next = w.next;
    r.ring.held = w.held;
    ASSERT_EQ(r.Append(w.added), 0);
    EXPECT_EQ(r.Slots(), w.slots);
    EXPECT_EQ(r.ring.next, w.nextAfter);
    EXPECT_EQ(r.ring.held, w.heldAfter);
  }
}


TEST_F(ChartHistoryTest, EntriesWithHandlesAreCopiedDeeply) {
  ExpectNoLeak("deep copies in the ring", [&] {
    const Bytes str = Str().Native();
    HistoryRing ring{0, 0, 0, DSNewHClr(kOffset + 3 * 4)};
    *reinterpret_cast<int32 *>(*ring.buffer) = 3;
    std::vector<LStrHandle> texts;
    for (const char *t : {"a", "b", "c", "d", "e"}) texts.push_back(NewLStr(t));
    ASSERT_EQ(HistoryRingAppendData(4, kOffset, texts.data(), 2, &ring, TD(str), nullptr), 0);
    // Five more than fit: the last three stay, older copies are reused.
    ASSERT_EQ(HistoryRingAppendData(4, kOffset, texts.data(), 5, &ring, TD(str), nullptr), 0);
    LStrHandle *slots = reinterpret_cast<LStrHandle *>(*ring.buffer + kOffset);
    EXPECT_EQ(TextOf(slots[0]), "e");
    EXPECT_EQ(TextOf(slots[1]), "c");
    EXPECT_EQ(TextOf(slots[2]), "d");
    for (int32 i = 0; i < 3; ++i)
      for (LStrHandle t : texts) EXPECT_NE(slots[i], t);
    EXPECT_EQ(ring.next, 1);
    EXPECT_EQ(ring.held, 3);
    EXPECT_EQ(ring.total, 7);
    // A descriptor whose size is not the entry size is refused.
    EXPECT_EQ(HistoryRingAppendData(8, kOffset, texts.data(), 1, &ring, TD(str), nullptr), kErrArg);
    for (LStrHandle t : texts) DSDisposeHandle(reinterpret_cast<UHandle>(t));
    // Resizing frees the old entries and empties the ring.
    ASSERT_EQ(HistoryResize(&ring, 4, kOffset, 2, TD(str)), 0);
    EXPECT_EQ(DSGetHandleSize(ring.buffer), kOffset + 3 * 2 * 4);
    EXPECT_EQ(ring.held + ring.next + ring.total, 0);
    slots = reinterpret_cast<LStrHandle *>(*ring.buffer + kOffset);
    for (int32 i = 0; i < 6; ++i) EXPECT_EQ(slots[i], nullptr);
    DSDisposeHandle(ring.buffer);
  });
}

TEST_F(ChartHistoryTest, IntensityResizeStoresPointsPerColumn) {
  HistoryRing ring{5, 2, 2, DSNewHClr(8 + 2 * 4)};
  *reinterpret_cast<int32 *>(*ring.buffer) = 2;
  ASSERT_EQ(HistoryResize(&ring, 4, 8, 3, nullptr), 0);
  EXPECT_EQ(reinterpret_cast<int32 *>(*ring.buffer)[1], 3);
  EXPECT_EQ(DSGetHandleSize(ring.buffer), 8 + 2 * 3 * 4);
  EXPECT_EQ(ring.total, 0);
  EXPECT_EQ(HistoryResize(&ring, 4, 8, 0, nullptr), kErrArg);
  DSDisposeHandle(ring.buffer);
}

// DBL waveforms {t0, dt, Y, error, attributes} as history entries.
struct WaveformEntries {
  const TypeDesc *td = BuiltinTD(kBuiltinDBLWaveform);
  int32 size = DataSize(td);
  std::vector<uInt8> bytes;
  void Add(double t0, double dt, int32 points) {
    const size_t at = bytes.size();
    bytes.resize(at + size_t(size), 0);
    uInt8 *w = bytes.data() + at;
    EXPECT_EQ(InflateDefData(td, w), 0);
    QJTime stamp;
    QJTimeFromDouble(t0, &stamp);
    std::memcpy(w, &stamp, 16);
    std::memcpy(w + 16, &dt, 8);
    if (points) {
      UHandle y = DSNewHClr(size_t(4 + 8 * points));
      *reinterpret_cast<int32 *>(*y) = points;
      std::memcpy(w + 24, &y, 4);
    }
  }
  int32 Count() const { return int32(bytes.size() / size_t(size)); }
  ~WaveformEntries() {
    for (int32 i = 0; i < Count(); ++i) DeflateData(td, bytes.data() + i * size, bytes.data() + (i + 1) * size);
  }
};

TEST_F(ChartHistoryTest, WaveformThatStartsEarlierRestartsTheHistory) {
  WaveformEntries w;
  const int32 size = w.size;
  HistoryRing ring{0, 0, 0, DSNewHClr(size_t(kOffset + 4 * size))};
  *reinterpret_cast<int32 *>(*ring.buffer) = 4;
  auto append = [&](double t0, int32 points) {
    WaveformEntries one;
    one.Add(t0, 1.0, points);
    Bool32 restarted = -1;
    EXPECT_EQ(HistoryRingAppendData(size, kOffset, one.bytes.data(), 1, &ring, w.td, &restarted), 0);
    return restarted;
  };
  EXPECT_EQ(append(10, 5), 0);  // ends at 14
  EXPECT_EQ(append(15, 5), 0);  // ends at 19
  EXPECT_EQ(ring.total, 2);
  EXPECT_EQ(append(19, 3), 0);  // starts where the last ended: no restart
  EXPECT_EQ(append(12, 0), 0);  // no data: no time check
  EXPECT_EQ(ring.total, 4);
  EXPECT_EQ(append(15, 2), 0);  // the newest held has no data: end = t0 - dt
  EXPECT_EQ(append(14, 2), 1);  // before 16: the history starts again
  EXPECT_EQ(ring.total, 1);
  EXPECT_EQ(ring.held, 1);
  EXPECT_EQ(ring.next, 1);
  // A restart in the middle of a batch keeps only what follows it.
  WaveformEntries batch;
  batch.Add(20, 1, 2);
  batch.Add(5, 1, 2);
  batch.Add(7, 1, 2);
  Bool32 restarted = 0;
  ASSERT_EQ(HistoryRingAppendData(size, kOffset, batch.bytes.data(), 3, &ring, w.td, &restarted), 0);
  EXPECT_EQ(restarted, 1);
  EXPECT_EQ(ring.total, 2);
  EXPECT_EQ(ring.next, 2);
  // Free what the ring holds.
  for (int32 i = 0; i < 4; ++i) {
    uInt8 *at = *ring.buffer + kOffset + i * size;
    DeflateData(w.td, at, at + size);
  }
  DSDisposeHandle(ring.buffer);
}

}  // namespace
