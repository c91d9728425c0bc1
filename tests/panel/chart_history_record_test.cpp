// Chart histories in the data space: a table of one record and its record
// written byte by byte and read exactly; appends to the pending ring and
// the flushes into the main ring (empty appends and flushes, overflow of
// the pending ring, rings of different capacities after a resize, points
// that hold handles, intensity columns); the control update that touches
// only controllers with histories; hostile tables refused at set-up with a
// clear report, and a data-space layout that fails on one.
#include "panel/methods/transfer/chart_history_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/data/arrays/array_handles.h"
#include "tests/exec/exec_fixture.h"
#include "tests/panel/panel_draw_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/data_size.h"
#include "zr/fpdco.h"
#include "zr/graph_chart.h"
#include "zr/memory.h"
#include "zr/panel_object.h"
#include "zr/strings.h"
#include "zr/typed_data.h"
#include "zr/vi.h"
#include "zr/vi_run_procs.h"

namespace chart_history_record_test {

using Bytes = std::vector<uInt8>;
using Ints = std::vector<int32>;

constexpr int32 kDSSize = 1024;

UHandle HandleOfBytes(const Bytes &bytes) {
  UHandle h = DSNewHandle(bytes.size());
  if (h) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// A ring buffer: {i32 capacity, [i32 points per column], elements}.
UHandle RingBuffer(int32 capacity, int32 header, int32 entrySize, int32 pointsPerColumn = 0) {
  UHandle h = DSNewHClr(size_t(header + capacity * entrySize));
  std::memcpy(*h, &capacity, 4);
  if (header >= 8) std::memcpy(*h + 4, &pointsPerColumn, 4);
  return h;
}

// The ring's entries of entrySize bytes as i32 words, oldest first.
Ints Logical(const HistoryRing &ring, int32 header, int32 entrySize) {
  int32 capacity;
  std::memcpy(&capacity, *ring.buffer, 4);
  Ints out;
  for (int32 k = 0; k < ring.held; ++k) {
    const int32 slot = ((ring.next - ring.held + k) % capacity + capacity) % capacity;
    for (int32 w = 0; w < entrySize / 4; ++w) {
      int32 v;
      std::memcpy(&v, *ring.buffer + header + slot * entrySize + 4 * w, 4);
      out.push_back(v);
    }
  }
  return out;
}

// A data space in an aligned block: its header, one data controller at
// 400 (its flag byte 47 given), the chart-history table at 480 and records
// from 512 on; a type map written by hand whose history type (at byte 0)
// is a cluster of three I32, an empty cluster and, 24 bytes in, the
// buffer's array of I32.
struct HistoryDS {
  Bytes block = Bytes(kDSSize + 16);
  UPtr ds;
  UHandle typeMap = nullptr;
  std::vector<UHandle> buffers;

  explicit HistoryDS(uInt8 flags = kFPDCOHasChartHistory) {
    ds = block.data() + (16 - uintptr_t(block.data()) % 16) % 16;
    const Bytes map = {
        0x26, 0x00, 0x50, 0x00,              // the history type: a cluster of 38 bytes
        0x05, 0x00,                          // of five elements:
        0x04, 0x00, 0x03, 0x00,              // I32
        0x04, 0x00, 0x03, 0x00,              // I32
        0x04, 0x00, 0x03, 0x00,              // I32
        0x06, 0x00, 0x50, 0x00, 0x00, 0x00,  // an empty cluster
        0x0E, 0x00, 0x40, 0x00,              // at 24: the buffer's array of 14 bytes,
        0x01, 0x00,                          // one dimension
        0xFF, 0xFF, 0xFF, 0xFF,              // of variable size,
        0x04, 0x00, 0x03, 0x00,              // of I32
    };
    typeMap = HandleOfBytes(map);
    DSField<UHandle>(ds, ZR_DS_TYPE_MAP) = typeMap;
    DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 1;
    DSField<UPtr>(ds, ZR_DS_CONTROLLERS) = ds + 400;
    ds[400] = 0;  // entry bytes 0-1: its own index, 0
    ds[401] = 0;
    ds[400 + 47] = flags;
  }
  ~HistoryDS() {
    for (UHandle h : buffers) DSDisposeHandle(h);
    DSDisposeHandle(typeMap);
  }
  ChartHistoryRecord *Record(int32 offset) { return reinterpret_cast<ChartHistoryRecord *>(ds + offset); }
  // A record of point histories of i32 points: buffers with the capacity
  // word, then the points.
  ChartHistoryRecord *PointRecord(int32 offset, int32 mainCapacity, int32 pendingCapacity, int32 size = 4) {
    ChartHistoryRecord *r = Record(offset);
    *r = {};
    r->elementSize = size;
    r->kind = kChartHistoryPoints;
    r->firstElement = 4;
    r->main.buffer = Keep(RingBuffer(mainCapacity, 4, size));
    r->pending.buffer = Keep(RingBuffer(pendingCapacity, 4, size));
    return r;
  }
  UHandle Keep(UHandle h) {
    buffers.push_back(h);
    return h;
  }
  // The table of one group for controller 0 with the records given, set up.
  MgErr Table(const std::vector<int32> &records, int32 typeOffset = 0) {
    Bytes t = {0x00, 0x00, uInt8(records.size()), 0x00};
    for (int32 r : records) {
      const int32 item[3] = {288, typeOffset, r};
      const uInt8 *p = reinterpret_cast<const uInt8 *>(item);
      t.insert(t.end(), p, p + sizeof item);
    }
    std::memcpy(ds + 480, t.data(), t.size());
    return ChartHistorySetUpTable(ds, 1, 480, 32, kDSSize);
  }
};

class ChartHistoryRecordTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
};

// Laying a data space out runs the execution engine's set-up.
class ChartHistoryLayoutTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("");
  }
};

TEST_F(ChartHistoryRecordTest, TableOfOneRecordWrittenByHandIsReadExactly) {
  HistoryDS f;
  // The table at 480: one group.
  const uInt8 table[] = {
      0x00, 0x00,              // data-controller index 0
      0x01, 0x00,              // one record
      0x20, 0x01, 0x00, 0x00,  // the chart's display object at 288 of the panel heap
      0x00, 0x00, 0x00, 0x00,  // its history type at byte 0 of the type map
      0x00, 0x02, 0x00, 0x00,  // its record at 512 of the data space
  };
  std::memcpy(f.ds + 480, table, sizeof table);
  // The record at 512, as the compiler lays it out; the buffer handles are
  // the run's own and are put in below.
  const uInt8 record[44] = {
      0x05, 0x00, 0x00, 0x00,  //  0 main total 5
      0x02, 0x00, 0x00, 0x00,  //  4 main held 2
      0x01, 0x00, 0x00, 0x00,  //  8 main next 1
      0x00, 0x00, 0x00, 0x00,  // 12 main buffer
      0x04, 0x00, 0x00, 0x00,  // 16 element size 4
      0x01, 0x00,              // 20 kind 1: points
      0x04, 0x00,              // 22 elements 4 bytes into a buffer
      0x00, 0x00, 0x00, 0x00,  // 24 no lock yet
      0x00, 0x00, 0x00, 0x00,  // 28 pending: nothing appended
      0x00, 0x00, 0x00, 0x00,  // 32
      0x00, 0x00, 0x00, 0x00,  // 36
      0x00, 0x00, 0x00, 0x00,  // 40 pending buffer
  };
  std::memcpy(f.ds + 512, record, sizeof record);
  // The main buffer: capacity 2, holding 20 (slot 0, newest) and 10.
  UHandle mainBuffer = f.Keep(HandleOfBytes({0x02, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00}));
  UHandle pendingBuffer = f.Keep(RingBuffer(4, 4, 4));
  std::memcpy(f.ds + 512 + 12, &mainBuffer, 4);
  std::memcpy(f.ds + 512 + 40, &pendingBuffer, 4);

  ASSERT_EQ(ChartHistorySetUpTable(f.ds, 1, 480, 16, kDSSize), kErrNone);
  EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_CHART_HISTORY_COUNT), 1);
  EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_CHART_HISTORIES), 480);
  const ChartHistoryItem *items = nullptr;
  ASSERT_EQ(ChartHistoryGroup(f.ds, 0, &items), 1);
  ChartHistoryItem item;
  std::memcpy(&item, items, sizeof item);
  EXPECT_EQ(item.chart, 288);
  EXPECT_EQ(item.typeOffset, 0);
  EXPECT_EQ(item.recordOffset, 512);
  EXPECT_EQ(ChartHistoryGroup(f.ds, 1, &items), -1);
  EXPECT_EQ(DCOContainsChart(f.ds, 0), 1);

  const ChartHistoryRecord *r = f.Record(512);
  EXPECT_EQ(r->main.total, 5);
  EXPECT_EQ(r->main.held, 2);
  EXPECT_EQ(r->main.next, 1);
  EXPECT_EQ(r->elementSize, 4);
  EXPECT_EQ(r->kind, 1);
  EXPECT_EQ(r->firstElement, 4);
  EXPECT_EQ(r->main.buffer, mainBuffer);
  EXPECT_EQ(r->pending.buffer, pendingBuffer);

  ASSERT_EQ(ChartHistoryLock(f.ds, 512, 1), kErrNone);
  EXPECT_NE(r->lock, nullptr);
  const int32 points[] = {30, 40, 50};
  ASSERT_EQ(ChartHistoryAppend(f.ds, points, 3, 512), kErrNone);
  // Appends reach the pending ring only: the chart still draws 10, 20.
  EXPECT_EQ(Logical(r->main, 4, 4), (Ints{10, 20}));
  EXPECT_EQ(r->pending.total, 3);
  EXPECT_EQ(r->pending.held, 3);
  EXPECT_EQ(r->pending.next, 3);
  // The control update flushes them: the main buffer's bytes, slot by slot.
  UpdateChartHistoryRecord(f.ds, 0);
  // 30 did not fit: the ring of two keeps 40 (slot 0) and 50 (slot 1).
  const uInt8 expected[] = {0x02, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00};
  EXPECT_EQ(Bytes(*mainBuffer, *mainBuffer + 12), Bytes(expected, expected + 12));
  EXPECT_EQ(r->main.total, 8);
  EXPECT_EQ(r->main.held, 2);
  EXPECT_EQ(r->main.next, 0);
  EXPECT_EQ(r->pending.total, 0);
  EXPECT_EQ(r->pending.held, 0);
  EXPECT_EQ(r->pending.next, 0);
  ASSERT_EQ(ChartHistoryLock(f.ds, 512, 0), kErrNone);
  EXPECT_EQ(r->lock, nullptr);
}

TEST_F(ChartHistoryRecordTest, FlushesOfPointHistories) {
  const struct {
    const char *name;
    int32 mainCapacity, pendingCapacity;
    Ints before;                // already in the main ring
    std::vector<Ints> appends;  // to the pending ring, one call each
    int32 result;               // of the flush
    Ints main;                  // the main ring afterwards, oldest first
    int32 total;                // its total
  } cases[] = {
      {"nothing appended", 4, 4, {7, 8}, {}, 0, {7, 8}, 2},
      {"an append of 0 points", 4, 4, {7, 8}, {{}}, 0, {7, 8}, 2},
      {"fewer than the capacity", 4, 4, {}, {{1, 2}, {3}}, 1, {1, 2, 3}, 3},
      {"exactly the capacity", 4, 4, {}, {{1, 2, 3, 4}}, 1, {1, 2, 3, 4}, 4},
      {"the pending ring overflows in one append", 4, 4, {}, {{1, 2, 3, 4, 5, 6, 7}}, 1, {4, 5, 6, 7}, 7},
      {"the pending ring wraps over several appends", 4, 4, {}, {{1, 2, 3}, {4, 5}, {6}}, 1, {3, 4, 5, 6}, 6},
      {"onto a main ring that wraps", 4, 4, {10, 11, 12}, {{1, 2, 3}}, 1, {12, 1, 2, 3}, 6},
      {"a wrapped pending ring onto a wrapped main ring", 4, 4, {10, 11, 12}, {{1, 2, 3, 4, 5}}, 1, {2, 3, 4, 5}, 8},
      // Resized between two flushes: the rings' capacities differ.
      {"a larger pending ring, wrapped", 3, 8, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, 1, {8, 9, 10}, 10},
      {"a larger pending ring, not wrapped", 3, 8, {10}, {{1, 2, 3, 4, 5}}, 1, {3, 4, 5}, 6},
      {"a smaller pending ring, wrapped", 5, 2, {10, 11}, {{1, 2, 3}, {4, 5}}, 1, {10, 11, 4, 5}, 7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HistoryDS f;
    ChartHistoryRecord *r = f.PointRecord(512, c.mainCapacity, c.pendingCapacity);
    ASSERT_EQ(ChartHistoryLock(f.ds, 512, 1), kErrNone);
    ASSERT_EQ(HistoryRingAppend(4, 4, c.before.data(), int32(c.before.size()), &r->main), kErrNone);
    for (const Ints &a : c.appends) ASSERT_EQ(ChartHistoryAppend(f.ds, a.data(), int32(a.size()), 512), kErrNone);
    EXPECT_EQ(FlushChartHistory(r), c.result);
    EXPECT_EQ(Logical(r->main, 4, 4), c.main);
    EXPECT_EQ(r->main.total, c.total);
    EXPECT_EQ(r->pending.total, 0);
    EXPECT_EQ(r->pending.held, 0);
    EXPECT_EQ(r->pending.next, 0);
    // A second flush finds nothing.
    EXPECT_EQ(FlushChartHistory(r), 0);
    EXPECT_EQ(Logical(r->main, 4, 4), c.main);
    (void)ChartHistoryLock(f.ds, 512, 0);
  }
}

// Strings stand for points that hold handles: the flush copies them, the
// pending ring keeps its own.
TEST_F(ChartHistoryRecordTest, FlushesOfPointsThatHoldHandles) {
  const tdb::Bytes str = tdb::Str().Native();
  const TypeDesc *element = str.data();
  const struct {
    const char *name;
    int32 mainCapacity, pendingCapacity;
    std::vector<std::string> appended;
    int32 result;
    std::vector<std::string> main;
    int32 total;
  } cases[] = {
      {"nothing held", 3, 3, {}, 0, {}, 0},
      {"fewer than the capacity", 3, 3, {"a", "b"}, 1, {"a", "b"}, 2},
      {"the pending ring full and overwritten", 3, 3, {"a", "b", "c", "d", "e"}, 1, {"c", "d", "e"}, 5},
      {"a smaller main ring after a resize", 2, 3, {"a", "b", "c", "d", "e"}, 1, {"d", "e"}, 5},
      {"a larger main ring after a resize", 5, 3, {"a", "b", "c", "d"}, 1, {"b", "c", "d"}, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HistoryDS f;
    ChartHistoryRecord *r = f.PointRecord(512, c.mainCapacity, c.pendingCapacity);
    for (const std::string &s : c.appended) {
      LStrHandle h = NewLStr(s);
      ASSERT_NE(h, nullptr);
      ASSERT_EQ(ChartHistoryAppendData(f.ds, element, &h, 1, 512, nullptr), kErrNone);
      DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
    EXPECT_EQ(FlushWaveformHistory(nullptr, 0, r, element), c.result);
    std::vector<std::string> main;
    for (int32 handle : Logical(r->main, 4, 4)) {
      LStrHandle h = reinterpret_cast<LStrHandle>(uintptr_t(uInt32(handle)));
      main.push_back(TextOf(h));
      // A copy of its own, not the pending ring's handle.
      for (int32 slot = 0; slot < c.pendingCapacity; ++slot) {
        int32 pendingHandle;
        std::memcpy(&pendingHandle, *r->pending.buffer + 4 + 4 * slot, 4);
        EXPECT_NE(pendingHandle, handle);
      }
    }
    EXPECT_EQ(main, c.main);
    EXPECT_EQ(r->main.total, c.total);
    EXPECT_EQ(r->pending.held, 0);
    (void)DeflateData(element, *r->main.buffer + 4, *r->main.buffer + 4 + 4 * c.mainCapacity);
    (void)DeflateData(element, *r->pending.buffer + 4, *r->pending.buffer + 4 + 4 * c.pendingCapacity);
  }
}

TEST_F(ChartHistoryRecordTest, FlushesOfIntensityColumns) {
  const tdb::Bytes type = tdb::Array({-1, -1}, tdb::Scalar(0x03)).Native();
  // Columns of two points, the array's elements 8 bytes in.
  auto columns = [](int32 count, int32 first) {
    UHandle h = DSNewHClr(size_t(8 + 8 * count));
    const int32 dims[2] = {count, 2};
    std::memcpy(*h, dims, 8);
    for (int32 i = 0; i < 2 * count; ++i) reinterpret_cast<int32 *>(*h + 8)[i] = first + i;
    return h;
  };
  const struct {
    const char *name;
    int32 mainCapacity, mainPoints;
    int32 count;  // columns appended, their values 1, 2, 3...
    int32 result;
    Ints main;
    int32 total;
  } cases[] = {
      {"nothing appended", 3, 2, 0, 0, {}, 0},
      {"two columns", 3, 2, 2, 1, {1, 2, 3, 4}, 2},
      {"the pending ring overflows", 3, 2, 5, 1, {5, 6, 7, 8, 9, 10}, 5},
      {"a smaller main ring after a resize", 2, 2, 5, 1, {7, 8, 9, 10}, 5},
      {"main columns of another length: emptied and resized", 3, 4, 2, 1, {1, 2, 3, 4}, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HistoryDS f;
    ChartHistoryRecord *r = f.Record(512);
    *r = {};
    r->elementSize = 4;
    r->kind = 2;
    r->firstElement = 8;
    r->main.buffer = f.Keep(RingBuffer(c.mainCapacity, 8, 4 * c.mainPoints, c.mainPoints));
    r->pending.buffer = f.Keep(RingBuffer(3, 8, 8, 2));
    if (c.mainPoints != 2) r->main.total = r->main.held = 1;
    if (c.count) {
      UHandle h = columns(c.count, 1);
      ASSERT_EQ(IntensityHistoryAppend(f.ds, type.data(), h, 512), kErrNone);
      DSDisposeHandle(h);
    }
    EXPECT_EQ(FlushIntensityHistory(nullptr, 0, r, nullptr), c.result);
    EXPECT_EQ(Logical(r->main, 8, 8), c.main);
    EXPECT_EQ(r->main.total, c.total);
    EXPECT_EQ(r->pending.total, 0);
  }
}

TEST_F(ChartHistoryRecordTest, AControlUpdateFlushesOnlyControllersWithHistories) {
  for (const uInt8 flags : {uInt8(0), kFPDCOHasChartHistory}) {
    SCOPED_TRACE(int(flags));
    HistoryDS f(flags);
    ChartHistoryRecord *r = f.PointRecord(512, 4, 4);
    ASSERT_EQ(f.Table({512}), kErrNone);
    const int32 points[] = {1, 2};
    ASSERT_EQ(ChartHistoryAppend(f.ds, points, 2, 512), kErrNone);
    UpdateChartHistoryRecord(f.ds, 0);
    EXPECT_EQ(Logical(r->main, 4, 4), flags ? (Ints{1, 2}) : Ints{});
    EXPECT_EQ(r->pending.total, flags ? 0 : 2);
  }
}

TEST_F(ChartHistoryRecordTest, EveryRecordOfTheControllerIsFlushed) {
  HistoryDS f;
  ChartHistoryRecord *a = f.PointRecord(512, 4, 4);
  ChartHistoryRecord *b = f.PointRecord(560, 4, 4);
  ASSERT_EQ(f.Table({512, 560}), kErrNone);
  const int32 one[] = {1}, two[] = {2, 3};
  ASSERT_EQ(ChartHistoryAppend(f.ds, one, 1, 512), kErrNone);
  ASSERT_EQ(ChartHistoryAppend(f.ds, two, 2, 560), kErrNone);
  UpdateChartHistoryRecord(f.ds, 0);
  EXPECT_EQ(Logical(a->main, 4, 4), (Ints{1}));
  EXPECT_EQ(Logical(b->main, 4, 4), (Ints{2, 3}));
}

TEST_F(ChartHistoryRecordTest, ControllersOutsideTheTableAreReported) {
  HistoryDS f;
  EXPECT_NE(CaptureDebugOutput([&] {
              EXPECT_EQ(DCOContainsChart(f.ds, 1), 0);
            }).find("dcoIndex out of range in DCOContainsChart"),
            std::string::npos);
  f.ds[400] = 3;  // the entry does not carry its own index
  EXPECT_NE(CaptureDebugOutput([&] {
              EXPECT_EQ(DCOContainsChart(f.ds, 0), 0);
            }).find("dcoIndex out of range in DCOContainsChart"),
            std::string::npos);
  f.ds[400] = 0;
  // A controller with histories but no group in the table.
  EXPECT_NE(CaptureDebugOutput([&] {
              UpdateChartHistoryRecord(f.ds, 0);
            }).find("dcoIndex out of range in UpdateChartHistoryRecord()"),
            std::string::npos);
  // No controller table at all: nothing, and nothing to report.
  DSField<UPtr>(f.ds, ZR_DS_CONTROLLERS) = nullptr;
  EXPECT_EQ(DCOContainsChart(f.ds, 0), 0);
}

TEST_F(ChartHistoryRecordTest, HostileTablesAreRefusedAtSetUp) {
  auto item = [](int32 chart, int32 type, int32 record) {
    Bytes b(12);
    std::memcpy(b.data(), &chart, 4);
    std::memcpy(b.data() + 4, &type, 4);
    std::memcpy(b.data() + 8, &record, 4);
    return b;
  };
  auto group = [&](uInt8 index, int16 count, const std::vector<Bytes> &items) {
    Bytes b = {index, 0x00, uInt8(count & 0xFF), uInt8((count >> 8) & 0xFF)};
    for (const Bytes &i : items) b.insert(b.end(), i.begin(), i.end());
    return b;
  };
  const struct {
    const char *name;
    Bytes table;
    int32 count, offset, bytes;
    const char *report;
  } cases[] = {
      {"a negative count", group(0, 1, {item(0, 0, 512)}), -1, 480, 32, "negative count"},
      {"the table inside the header", group(0, 1, {item(0, 0, 512)}), 1, 200, 32, "inside the data-space header"},
      {"the table past the data space", group(0, 1, {item(0, 0, 512)}), 1, 1000, 32, "past its data space"},
      {"more groups than the table holds", group(0, 1, {item(0, 0, 512)}), 9, 480, 32, "lies past its table"},
      {"a count of records past the table", group(0, 9, {item(0, 0, 512)}), 1, 480, 32,
       "more records than its table holds"},
      {"a negative count of records", group(0, -1, {item(0, 0, 512)}), 1, 480, 32, "more records than its table holds"},
      {"a controller outside the table", group(4, 1, {item(0, 0, 512)}), 1, 480, 32,
       "names a data controller outside the table"},
      {"a record inside the header", group(0, 1, {item(0, 0, 100)}), 1, 480, 32, "record inside the data-space header"},
      {"a record past the data space", group(0, 1, {item(0, 0, 1000)}), 1, 480, 32, "record past its data space"},
      {"a record off its alignment", group(0, 1, {item(0, 0, 514)}), 1, 480, 32, "off its alignment"},
      {"a history type past the type map", group(0, 1, {item(0, 40, 512)}), 1, 480, 32, "no history array type"},
      {"a history type with no array 24 bytes in", group(0, 1, {item(0, 4, 512)}), 1, 480, 32, "no history array type"},
      {"a negative history type offset", group(0, 1, {item(0, -24, 512)}), 1, 480, 32, "no history array type"},
      {"a record over its own table", group(0, 1, {item(0, 0, 500)}), 1, 480, 32, "record over the chart-history table"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HistoryDS f;
    std::memcpy(f.ds + 480, c.table.data(), c.table.size());
    DSField<int32>(f.ds, ZR_DS_CHART_HISTORY_COUNT) = 7;
    MgErr err = kErrNone;
    const std::string report =
        CaptureDebugOutput([&] { err = ChartHistorySetUpTable(f.ds, c.count, c.offset, c.bytes, kDSSize); });
    EXPECT_EQ(err, kErrBadData);
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
    // The data space is left without a table.
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_CHART_HISTORY_COUNT), 0);
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_CHART_HISTORIES), 0);
  }
  // The entry's transfer record, its words written here: the header at
  // 560, the value's four bytes at 572, its five buffers to 592. A record
  // over any of those bytes is refused; one just past them is kept.
  for (const auto &[record, refused] : {std::pair{548, true}, {588, true}, {592, false}}) {
    SCOPED_TRACE(record);
    HistoryDS f;
    const int32 words[][2] = {{ZR_FPDCO_HEADER, 560}, {ZR_FPDCO_DATA, 572}, {ZR_FPDCO_DATA_SIZE, 4}};
    for (const auto &[at, value] : words) std::memcpy(f.ds + 400 + at, &value, 4);
    const Bytes table = group(0, 1, {item(0, 0, record)});
    std::memcpy(f.ds + 480, table.data(), table.size());
    MgErr err = kErrNone;
    const std::string report =
        CaptureDebugOutput([&] { err = ChartHistorySetUpTable(f.ds, 1, 480, int32(table.size()), kDSSize); });
    EXPECT_EQ(err, refused ? kErrBadData : kErrNone) << report;
    EXPECT_EQ(report.find("record over a data controller's transfer record") != std::string::npos, refused) << report;
  }
  // A sound table of two groups is kept: the walk steps over the first.
  // The second entry takes 460 to 520, so the table follows it.
  HistoryDS f;
  DSField<int32>(f.ds, ZR_DS_CONTROLLER_COUNT) = 2;
  f.ds[460] = 1;  // a second entry at 460, carrying index 1
  const Bytes first = group(0, 2, {item(0, 0, 576), item(0, 0, 624)});
  const Bytes second = group(1, 1, {item(0, 0, 672)});
  std::memcpy(f.ds + 520, first.data(), first.size());
  std::memcpy(f.ds + 520 + first.size(), second.data(), second.size());
  ASSERT_EQ(ChartHistorySetUpTable(f.ds, 2, 520, int32(first.size() + second.size()), kDSSize), kErrNone);
  const ChartHistoryItem *items = nullptr;
  ASSERT_EQ(ChartHistoryGroup(f.ds, 1, &items), 1);
  ChartHistoryItem found;
  std::memcpy(&found, items, sizeof found);
  EXPECT_EQ(found.recordOffset, 672);
}

// A record comes with the data space from the VI's file: one that holds a
// lock before set-up, or a ring buffer that is no handle of the data
// space, holds a pointer from the file that a flush would follow (a lock
// word of 0x10000 once crashed the drain). Refused at set-up.
TEST_F(ChartHistoryRecordTest, RecordsHoldingPointersFromTheFileAreRefusedAtSetUp) {
  const struct {
    const char *name;
    int32 at;  // the record's word
    uInt32 word;
    const char *report;
  } cases[] = {
      {"a lock", 24, 0x00010000, "holds a lock before set-up"},
      {"a main buffer that is no handle", 12, 0x00010000, "ring buffer is not a handle"},
      {"a pending buffer that is no handle", 40, 0x41414141, "ring buffer is not a handle"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HistoryDS f;
    (void)f.PointRecord(512, 4, 4);
    std::memcpy(f.ds + 512 + c.at, &c.word, 4);
    MgErr err = kErrNone;
    const std::string report = CaptureDebugOutput([&] { err = f.Table({512}); });
    EXPECT_EQ(err, kErrBadData);
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_CHART_HISTORY_COUNT), 0);
  }
  // Records without buffers, or with buffers of the data space's zone, and
  // no lock yet are kept.
  HistoryDS bare;
  *bare.Record(512) = {};
  EXPECT_EQ(bare.Table({512}), kErrNone);
  HistoryDS f;
  (void)f.PointRecord(512, 4, 4);
  EXPECT_EQ(f.Table({512}), kErrNone);
}

// The layout of a data space read from a VI file: the third table of its
// layout record is the chart-history table, placed by its type index; a
// bad one fails the layout, and with it the load.
TEST_F(ChartHistoryLayoutTest, TheDataSpaceLayoutPlacesTheTableOrFails) {
  using tdb::Cluster;
  using tdb::Opaque;
  using tdb::Scalar;
  const tdb::Desc area = Cluster({Cluster({Scalar(0x03), Scalar(0x03), Scalar(0x03)}), Scalar(0x03), Scalar(0x03),
                                  Scalar(0x03), Scalar(0x03), Scalar(0x03)});
  const tdb::Desc history =
      Cluster({Scalar(0x03), Scalar(0x03), Scalar(0x03), Cluster({}), tdb::Array({-1}, Scalar(0x03))});
  // Packed: header 336, layout 192, the area (32), the controller table
  // (64) at 560, the chart-history table (32) at 624, a record (44) at 656.
  const tdb::Bytes map =
      Cluster({Opaque(336, 4), Opaque(192, 4), area, Opaque(64, 4), Opaque(32, 4), Opaque(44, 4), history}).Native();
  for (const int32 record : {656, 100}) {
    SCOPED_TRACE(record);
    VI vi{};
    Bytes block(kDSSize + 16);
    UPtr ds = block.data() + (16 - uintptr_t(block.data()) % 16) % 16;
    UHandle typeMap = HandleOfBytes(Bytes(map.begin(), map.end()));
    std::memcpy(ds + ZR_DS_TAG, "DATA", 4);
    DSField<UHandle>(ds, ZR_DS_TYPE_MAP) = typeMap;
    DSField<VI *>(ds, ZR_DS_VI) = &vi;
    int32 *l = DSLayout(ds);
    l[kLayoutControllerCount] = 1;
    l[8] = 3;
    l[kLayoutThirdCount] = 1;
    l[5] = 4;
    FPDCO *c = reinterpret_cast<FPDCO *>(ds + 560);
    c->typeIndex = 2;
    c->copyProc = 3;
    c->flagsByte = kFPDCOHasChartHistory;
    const int32 historyType = int32(NthTDPtr(*typeMap, 6) - *typeMap);
    const int32 words[] = {0x00010000, 0, historyType, record};  // controller 0, one record
    std::memcpy(ds + 624, words, sizeof words);
    MgErr err = kErrNone;
    const std::string report = CaptureDebugOutput([&] { err = InitDSLayout(ds); });
    if (record == 656) {
      EXPECT_EQ(err, kErrNone) << report;
      EXPECT_EQ(DSField<int32>(ds, ZR_DS_CHART_HISTORY_COUNT), 1);
      EXPECT_EQ(DSField<int32>(ds, ZR_DS_CHART_HISTORIES), 624);
    } else {
      EXPECT_EQ(err, kErrBadData);
      EXPECT_NE(report.find("record inside the data-space header"), std::string::npos) << report;
      EXPECT_EQ(DSField<int32>(ds, ZR_DS_CHART_HISTORY_COUNT), 0);
    }
    FPDCODisposeTransferLocks(ds);
    DSDisposeHandle(typeMap);
  }
}

// A chart on a panel: drawing or clearing it first brings in the points
// appended since, by the kind of history its value type keeps.
class SyncChartHistoryTest : public panel_draw_fixture::TypedPanelDrawTest {
 protected:
  static constexpr int32 kRecordAt = 512;
  void SetUp() override {
    TypedPanelDrawTest::SetUp();
    ASSERT_EQ(DSSetHandleSize(ds_, kDSSize), kErrNone);
    std::memset(*ds_, 0, kDSSize);
    BindDataSpace();
  }
  void TearDown() override {
    for (UHandle h : buffers_) (void)DSDisposeHandle(h);
    TypedPanelDrawTest::TearDown();
  }
  int32 Chart(const tdb::Desc &type, int16 kind = 101) {
    const int32 chart = Control(kClassGraphChart, sizeof(PanelGraph), 0, Rect{0, 0, 20, 20});
    const std::vector<uInt8> td = type.Native();
    PanelGraph *g = PanelRecord<PanelGraph>(heap_, chart);
    g->ddo.typeId = NewTypeIDForTD(heap_, td.data());
    g->kind = kind;
    g->history.dsOffset = kRecordAt;
    return chart;
  }
  ChartHistoryRecord *Record() { return reinterpret_cast<ChartHistoryRecord *>(*ds_ + kRecordAt); }
  // Point history of i32 points, or intensity history of columns of two.
  ChartHistoryRecord *MakeRecord(bool intensity) {
    ChartHistoryRecord *r = Record();
    *r = {};
    r->elementSize = 4;
    r->kind = intensity ? 2 : kChartHistoryPoints;
    r->firstElement = intensity ? 8 : 4;
    buffers_.push_back(intensity ? RingBuffer(4, 8, 8, 2) : RingBuffer(4, 4, 4));
    r->main.buffer = buffers_.back();
    buffers_.push_back(intensity ? RingBuffer(4, 8, 8, 2) : RingBuffer(4, 4, 4));
    r->pending.buffer = buffers_.back();
    return r;
  }
  std::vector<UHandle> buffers_;
};

TEST_F(SyncChartHistoryTest, ThePendingPointsReachTheChartByItsValueType) {
  const int32 points[] = {1, 2, 3, 4};
  const struct {
    const char *name;
    tdb::Desc type;
    bool intensity;
    Ints main;
  } cases[] = {
      {"a chart of numbers", tdb::Scalar(0x03), false, {1, 2, 3}},
      {"a chart of arrays of numbers", tdb::Array({-1}, tdb::Scalar(0x03)), false, {1, 2, 3}},
      // One pending column of two points.
      {"an intensity chart", tdb::Array({-1, -1}, tdb::Scalar(0x03)), true, {1, 2}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int32 chart = Chart(c.type);
    ChartHistoryRecord *r = MakeRecord(c.intensity);
    if (c.intensity) {
      std::memcpy(*r->pending.buffer + 8, points, sizeof points);
      r->pending.total = r->pending.held = r->pending.next = 1;
    } else {
      ASSERT_EQ(ChartHistoryAppend(*ds_, points, 3, kRecordAt), kErrNone);
    }
    SyncChartHistory(heap_, chart);
    EXPECT_EQ(Logical(r->main, r->firstElement, c.intensity ? 8 : 4), c.main);
    EXPECT_EQ(r->pending.total, 0);
  }
}

TEST_F(SyncChartHistoryTest, ClearingAChartDropsItsPendingPointsToo) {
  const int32 chart = Chart(tdb::Scalar(0x03));
  ChartHistoryRecord *r = MakeRecord(false);
  const int32 before[] = {7, 8}, points[] = {1, 2, 3};
  ASSERT_EQ(HistoryRingAppend(4, 4, before, 2, &r->main), kErrNone);
  ASSERT_EQ(ChartHistoryAppend(*ds_, points, 3, kRecordAt), kErrNone);
  EXPECT_EQ(ClearChart(heap_, chart), 0);
  EXPECT_EQ(r->main.total, 0);
  EXPECT_EQ(r->main.held, 0);
  EXPECT_EQ(r->pending.total, 0);
  // Nothing comes back with the next sync.
  SyncChartHistory(heap_, chart);
  EXPECT_EQ(Logical(r->main, 4, 4), Ints{});
  // A graph that is no chart is not touched.
  const int32 graph = Chart(tdb::Scalar(0x03), 1);
  ASSERT_EQ(ChartHistoryAppend(*ds_, points, 3, kRecordAt), kErrNone);
  SyncChartHistory(heap_, graph);
  EXPECT_EQ(r->pending.total, 3);
}

}  // namespace chart_history_record_test
