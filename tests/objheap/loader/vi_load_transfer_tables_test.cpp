// transfer-values.vi, written by the fixture builders: its stored data
// space holds its layout record, its data-controller table and its
// chart-history table as default values, so a data space loaded from the
// file is set up without its code having run. Set-up places each
// controller at the area its entry names and accepts the chart-history
// table; each value written from its default copy, queued and drained
// reaches the operate data and is read back into the diagram copy, and
// the chart's two pending points reach its main ring.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures/transfer_values_vi.h"
#include "panel/methods/transfer/chart_history_record.h"
#include "tests/objheap/loader/vi_load_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/fpdco.h"
#include "zr/path.h"
#include "zr/strings.h"
#include "zr/update_queue.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {

std::string TextOf(UPtr at) {
  const LStrHandle h = *reinterpret_cast<const LStrHandle *>(at);
  return h && *h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h))) : std::string();
}
int32 I32At(UPtr at) {
  int32 v;
  std::memcpy(&v, at, 4);
  return v;
}
int32 ArrayElement(UPtr at, int32 i) {
  const UHandle h = *reinterpret_cast<const UHandle *>(at);
  return I32At(*h + 4 + 4 * i);
}
double DoubleAt(const uInt8 *at) {
  double v;
  std::memcpy(&v, at, 8);
  return v;
}

// Each controller's value after the move, in the given copy.
void ExpectValues(UPtr ds, FPDCOCopy copy) {
  SCOPED_TRACE(int(copy));
  EXPECT_EQ(I32At(FPDCOData(ds, DSController(ds, 0), copy)), 171);
  EXPECT_EQ(TextOf(FPDCOData(ds, DSController(ds, 1), copy)), "Wil");
  EXPECT_EQ(*FPDCOData(ds, DSController(ds, 2), copy), 1);
  UPtr cluster = FPDCOData(ds, DSController(ds, 3), copy);
  EXPECT_EQ(I32At(cluster), 11);
  EXPECT_EQ(TextOf(cluster + 4), "A");
  UPtr array = FPDCOData(ds, DSController(ds, 4), copy);
  ASSERT_NE(*reinterpret_cast<UHandle *>(array), nullptr);
  EXPECT_EQ(I32At(**reinterpret_cast<UHandle *>(array)), 3);
  EXPECT_EQ(ArrayElement(array, 0), 5);
  EXPECT_EQ(ArrayElement(array, 2), 7);
  // The path: equal to the default's, and a copy of its own.
  const FPDCO *path = DSController(ds, 5);
  const Path moved = *reinterpret_cast<Path *>(FPDCOData(ds, path, copy));
  const Path stored = *reinterpret_cast<Path *>(FPDCOData(ds, path, kCopyDefault));
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, stored);
  EXPECT_EQ(FPathCmp(moved, stored), 0);
  EXPECT_EQ(DoubleAt(FPDCOData(ds, DSController(ds, 6), copy)), 1.25);
}

TEST_F(VILoadTest, AStoredControllerTableIsSetUpAndMovesEveryValue) {
  VI *vi = nullptr;
  MgErr err = 99;
  ASSERT_EQ(LoadBytes("transfer-values.vi", vifix::TransferValuesVI(), kLoadNoAlert, &vi, &err), kLoadStatusLoaded);
  ASSERT_NE(vi, nullptr);
  ASSERT_NE(vi->dataSpace, nullptr);
  UPtr ds = *vi->dataSpace;
  DSByte(ds, ZR_DS_THREADED) = 1;
  HeapUpdateQueue *&queue = DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE);
  queue = NewUpdateQueue(16);
  ASSERT_NE(queue, nullptr);
  ASSERT_EQ(InitDSLayout(ds), kErrNone);

  // The table the stored layout record names, each entry at its area.
  ASSERT_EQ(DSControllerCount(ds), vifix::kTransferValuesControllers);
  EXPECT_EQ(DSField<UPtr>(ds, ZR_DS_CONTROLLERS), ds + vifix::kTransferValuesTable);
  const struct {
    uint32_t area;
    int32 size;
    uInt8 copy;
  } entries[] = {{vifix::kTransferValuesNumericArea, 4, 3}, {vifix::kTransferValuesStringArea, 4, 7},
                 {vifix::kTransferValuesBooleanArea, 1, 1}, {vifix::kTransferValuesClusterArea, 8, 0},
                 {vifix::kTransferValuesArrayArea, 4, 9},   {vifix::kTransferValuesPathArea, 4, 8},
                 {vifix::kTransferValuesChartArea, 8, 4}};
  for (int32 i = 0; i < vifix::kTransferValuesControllers; ++i) {
    SCOPED_TRACE(i);
    const FPDCO *c = DSController(ds, i);
    EXPECT_EQ(c->index, i);
    EXPECT_EQ(c->headerOffset, int32(entries[i].area));
    EXPECT_EQ(c->dataOffset, int32(entries[i].area) + 12);
    EXPECT_EQ(c->dataSize, entries[i].size);
    EXPECT_EQ(c->transferOffset, c->dataOffset + 2 * c->dataSize);
    EXPECT_EQ(c->copyProc, entries[i].copy);
  }
  const FPDCO *array = DSController(ds, 4);
  EXPECT_EQ(array->dims, 1);
  EXPECT_EQ(array->elementSize, 4);
  EXPECT_EQ(array->firstElement, 4);
  EXPECT_EQ(DCOContainsChart(ds, 6), 1);
  EXPECT_EQ(DCOContainsChart(ds, 5), 0);
  EXPECT_EQ(DSField<int32>(ds, ZR_DS_CHART_HISTORY_COUNT), 1);
  EXPECT_EQ(DSField<int32>(ds, ZR_DS_CHART_HISTORIES), int32(vifix::kTransferValuesHistoryTable));

  // Written from each default copy by the diagram, drained, read back.
  DSByte(ds, kDSPanelTransfer) = 1;
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    const FPDCO *c = DSController(ds, i);
    ASSERT_EQ(FPDCOWrite(ds, i, FPDCOData(ds, c, kCopyDefault), kFPDCOWriteForced), kErrNone) << i;
    ASSERT_EQ(UpdateQueueAdd(ds, i, 0, kUQUpdateControl), kErrNone) << i;
  }
  ProcessUpdateQueue(vi->dataSpace, vi, true);
  ExpectValues(ds, kCopyValue);
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    const FPDCO *c = DSController(ds, i);
    ASSERT_EQ(FPDCORead(ds, i, FPDCOData(ds, c, kCopyExt), kFPDCOReadAlways), kErrNone) << i;
  }
  ExpectValues(ds, kCopyExt);

  // The chart's update flushed the two pending points, oldest first.
  const auto *record = reinterpret_cast<const ChartHistoryRecord *>(ds + vifix::kTransferValuesHistoryRecord);
  EXPECT_EQ(record->main.held, 2);
  EXPECT_EQ(record->main.total, 2);
  EXPECT_EQ(record->pending.total, 0);
  ASSERT_NE(record->main.buffer, nullptr);
  EXPECT_EQ(DoubleAt(*record->main.buffer + 4), 1.5);
  EXPECT_EQ(DoubleAt(*record->main.buffer + 12), 2.5);
}

// A hostile transfer-values.vi: one of its stored tables names a
// transfer record or a chart-history record that its data space cannot
// hold, a copy routine that does not exist, or a controller outside the
// table. Its code's initialiser fills the standard procedures, so loading
// it readies its data space, whose set-up refuses the table
// with a report that names the fault; the VI loads broken (its code is
// marked as unable to run and a run answers the broken VI's error), and
// no table is left for a later step to read past.
TEST_F(VILoadTest, AHostileStoredTableLoadsTheVIBrokenWithAClearReport) {
  const struct Case {
    const char *what;
    vifix::TransferValuesChanges changes;
    const char *report;
  } cases[] = {
      {"copy routine 17",
       {.setUpAtLoad = true, .controller = 2, .copyRoutine = 17},
       "names a copy routine that does not exist"},
      {"an entry whose area is the controller table",
       {.setUpAtLoad = true, .controller = 1, .areaElement = 2},
       "transfer record over the controller table"},
      {"an entry whose area is no transfer record",
       {.setUpAtLoad = true, .controller = 0, .areaElement = 6},
       "has no transfer record in the type map"},
      {"a chart-history record inside the header",
       {.setUpAtLoad = true, .historyRecord = 100},
       "record inside the data-space header"},
      {"a chart-history record past the data space",
       {.setUpAtLoad = true, .historyRecord = int32_t(vifix::kTransferValuesDataSpaceSize)},
       "record past its data space"},
      // A record over another's words would take them for its lock and
      // its rings: the cluster controller's values, or the table's groups.
      {"a chart-history record inside a data controller's transfer record",
       {.setUpAtLoad = true, .historyRecord = int32_t(vifix::kTransferValuesClusterArea + 4)},
       "record over a data controller's transfer record"},
      {"a chart-history record across the transfer records of three data controllers",
       {.setUpAtLoad = true, .historyRecord = int32_t(vifix::kTransferValuesStringArea - 4)},
       "record over a data controller's transfer record"},
      {"a chart-history record over the chart-history table",
       {.setUpAtLoad = true, .historyRecord = int32_t(vifix::kTransferValuesHistoryTable)},
       "record over the chart-history table"},
      {"more chart-history groups than the table holds",
       {.setUpAtLoad = true, .historyGroups = 2},
       "lies past its table"},
      {"a chart-history group of a controller outside the table",
       {.setUpAtLoad = true, .historyController = 9},
       "names a data controller outside the table"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VI *vi = nullptr;
    MgErr err = 99;
    int32 status = 0;
    const std::string said = CaptureDebugOutput(
        [&] { status = LoadBytes("transfer-values.vi", vifix::TransferValuesVI(c.changes), kLoadNoAlert, &vi, &err); });
    ASSERT_EQ(status, kLoadStatusLoaded) << said;
    ASSERT_NE(vi, nullptr);
    EXPECT_NE(said.find(c.report), std::string::npos) << said;
    EXPECT_NE(said.find("CodeInitDSMsg failed in LoadInstrument"), std::string::npos) << said;
    EXPECT_NE(vi->viFlags & kVICompileBad, 0u) << "the code is marked as unable to run";
    EXPECT_EQ(VINotRunningError(vi), kErrVIBroken);
    ASSERT_NE(vi->dataSpace, nullptr);
    UPtr ds = *vi->dataSpace;
    const bool entryFault = c.changes.controller >= 0;
    EXPECT_EQ(DSControllerCount(ds), entryFault ? 0 : vifix::kTransferValuesControllers);
    EXPECT_EQ(DSField<int32>(ds, ZR_DS_CHART_HISTORY_COUNT), 0) << "no chart-history table is kept";
    (void)RemoveFromTestSet(vi);
    DisposeInstrument(vi, 1);
  }
  // The file unchanged but for its code: its tables are set up at load.
  VI *vi = nullptr;
  MgErr err = 99;
  ASSERT_EQ(LoadBytes("transfer-values.vi", vifix::TransferValuesVI({.setUpAtLoad = true}), kLoadNoAlert, &vi, &err),
            kLoadStatusLoaded);
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(vi->viFlags & kVICompileBad, 0u);
  EXPECT_EQ(DSControllerCount(*vi->dataSpace), vifix::kTransferValuesControllers);
  EXPECT_EQ(DSField<int32>(*vi->dataSpace, ZR_DS_CHART_HISTORY_COUNT), 1);
}

}  // namespace
