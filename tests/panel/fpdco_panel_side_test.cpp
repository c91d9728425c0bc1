// The panel's side of the data controllers, on a panel of two I32
// numerics and a data space laid out by hand with their entries: where a
// controller's operate data lies and which entry it is, the panel's value
// going to the diagram (published to a data-sharing binding, told to a
// host connection), the code told of a control, a waiting diagram value
// pulled at the end of a run, and the previous value the display is given
// only when both configuration keys ask for it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/panel/panel_draw_fixture.h"
#include "tests/panel/value_text_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/codegen_target.h"
#include "zr/data_sharing.h"
#include "zr/fpdco.h"
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/panel_observers.h"
#include "zr/panel_text.h"
#include "zr/server.h"
#include "zr/text_record.h"
#include "zr/update_queue.h"
#include "zr/vi.h"
#include "zr/vi_run_procs.h"
#include "zr/window_port.h"

namespace fpdco_panel_side_test {

using panel_draw_fixture::kWhite;

constexpr uint8_t kI32 = 0x03, kU8 = 0x05, kI16 = 0x02, kDouble = 0x0A;

// The data space: the header, the table of two entries at 336 (60 bytes
// each), entry 0's transfer header at 456 (its five I32 copies from 468),
// entry 1's at 488 (copies from 500).
constexpr int32 kDSBytes = 1024, kTable = 336, kHeader0 = 456, kData0 = 468, kHeader1 = 488, kData1 = 500;

inline Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

// What the code's procedure entry 11 was asked: (index, all) per call.
std::vector<std::pair<int32, int32>> gNotices;
MgErr gNoticeAnswer = kErrNone;
MgErr NoteController(UPtr, int32 index, int32 all) {
  gNotices.push_back({index, all});
  return gNoticeAnswer;
}

class PanelSideTest : public panel_draw_fixture::TypedPanelDrawTest {
 protected:
  void SetUp() override {
    TypedPanelDrawTest::SetUp();
    ResetRecordedDataSharing();
    ResetRecordedRTPanelMessages();
    saved_ = PanelTransfer();
    ASSERT_EQ(DSSetHandleSize(ds_, kDSBytes), kErrNone);
    std::memset(*ds_, 0, kDSBytes);
    BindDataSpace();
    ds = *ds_;
    DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 2;
    DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) = reinterpret_cast<FPDCO *>(ds + kTable);
    DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) = heap_;
    DSByte(ds, ZR_DS_PANEL_OPEN) = 1;
    DSField<UHandle>(ds, ZR_DS_SELF_HANDLE) = ds_;
    DSField<VI *>(ds, ZR_DS_VI) = vi_.get();
    DSField<void **>(ds, ZR_DS_PROC_TABLE) = procs_;
    procs_[kProcControllerDefault] = reinterpret_cast<void *>(&NoteController);
    vi_->dataSpace = ds_;
    vi_->kind = kVIKindTopLevel;
    for (int32 i = 0; i < 2; ++i) {
      FPDCO *c = Entry(i);
      *c = {};
      c->index = int16(i);
      c->flat = 1;
      c->headerOffset = i ? kHeader1 : kHeader0;
      c->dataOffset = i ? kData1 : kData0;
      c->dataSize = 4;
      c->copyProc = 3;
      ASSERT_EQ(FPDCOSetTransferLock(FPDCOTransfer(ds, c), 1), kErrNone);
      numbers_[i] = Numeric(D(0, int16(12 * i), 30, 10), &texts_[i]);
      controllers_[i] = OnPanel(numbers_[i]);
      PanelRecord<PanelFPDCO>(heap_, controllers_[i])->place.dsOffset = c->headerOffset;
    }
    RootWord(kHdrExtWindow) = int32(WCurrentPortWindow());
    gNotices.clear();
    gNoticeAnswer = kErrNone;
  }
  void TearDown() override {
    SetPanelTransferSettings(saved_);
    FPDCODisposeTransferLocks(ds);
    for (int32 t : texts_) {
      (void)DSDisposeHandle(reinterpret_cast<UHandle>(PanelRecord<PanelNumericLabel>(heap_, t)->format));
      PanelRecord<PanelNumericLabel>(heap_, t)->format = nullptr;
    }
    RootWord(kHdrExtWindow) = 0;
    vi_->dataSpace = nullptr;
    TypedPanelDrawTest::TearDown();
  }

  int32 &RootWord(int32 at) { return *PanelRecord<int32>(heap_, (*heap_)->root + at); }
  // An I32 numeric on the panel with its text part, showing "%x".
  int32 Numeric(const Rect &device, int32 *text) {
    const int32 numeric = Control(kClassNumeric, sizeof(PanelNumeric), 0, device);
    const std::vector<uInt8> td = tdb::Scalar(kI32).Native();
    PanelRecord<PanelDDO>(heap_, numeric)->typeId = NewTypeIDForTD(heap_, td.data());
    *text = Label(numeric, kPartNumericText, device, "stale", kWhite, kClassNumericLabel, sizeof(PanelNumericLabel));
    PanelRecord<PanelNumericLabel>(heap_, *text)->format = reinterpret_cast<UHandle>(value_text_fixture::Text("%x"));
    return numeric;
  }
  std::string TextOf(int32 label) {
    return value_text_fixture::Of(TGetText(PanelRecord<PanelLabel>(heap_, label)->text));
  }
  FPDCO *Entry(int32 i) { return DSController(ds, i); }
  FPDCOTransferHeader *Header(int32 i) { return FPDCOTransfer(ds, Entry(i)); }
  int32 &Copy(int32 i, FPDCOCopy copy) { return *reinterpret_cast<int32 *>(FPDCOData(ds, Entry(i), copy)); }

  UPtr ds = nullptr;
  void *procs_[ZR_DS_PROC_TABLE_ENTRIES] = {};
  int32 numbers_[2] = {}, texts_[2] = {}, controllers_[2] = {};
  PanelTransferSettings saved_{};
};

// Where a controller's operate data lies (its dsOffset + 12, aligned for
// the type given or, without one, the control's own type, as the code's
// target aligns data: this engine's packs it), and which entry's transfer
// header lies at its dsOffset. A dsOffset of 0, which a stored heap can
// hold, is reported and answers 0 (it once ended the process); it names
// no entry, and no entry is searched for it.
TEST_F(PanelSideTest, AControllersPlaceAndItsEntry) {
  const tdb::Bytes u8 = tdb::Scalar(kU8).Native(), i16 = tdb::Scalar(kI16).Native(),
                   f64 = tdb::Scalar(kDouble).Native();
  const struct Case {
    const char *what;
    int16 maxAlign;  // of the code's target; 1 packs
    int32 dsOffset;
    const TypeDesc *type;
    bool entry1AtZero;  // entry 1's header offset made 0: a search would find it
    int32 place, index;
    bool reported;
  } cases[] = {
      {"entry 0 by the control's own type", 1, kHeader0, nullptr, false, kData0, 0, false},
      {"entry 1 by the control's own type", 1, kHeader1, nullptr, false, kData1, 1, false},
      {"an I32 after a header off its alignment, packed", 1, 458, nullptr, false, 470, -1, false},
      {"an I32 after a header off its alignment", 4, 458, nullptr, false, 472, -1, false},
      {"a U8 after the header", 4, 458, u8.data(), false, 470, -1, false},
      {"an I16 after the header", 4, 457, i16.data(), false, 470, -1, false},
      {"a double after the header", 4, 458, f64.data(), false, 472, -1, false},
      {"a dsOffset of 0", 1, 0, nullptr, false, 0, -1, true},
      {"a dsOffset of 0 while an entry's header lies at 0", 1, 0, nullptr, true, 0, -1, true},
      {"a negative dsOffset", 4, -12, u8.data(), false, 0, -1, true},
  };
  const CodeGenTarget saved = *CurrentCodeGenTarget();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CurrentCodeGenTarget()->maxAlign = c.maxAlign;
    PanelRecord<PanelFPDCO>(heap_, controllers_[0])->place.dsOffset = c.dsOffset;
    Entry(1)->headerOffset = c.entry1AtZero ? 0 : kHeader1;
    int32 place = -1;
    const std::string said = CaptureDebugOutput([&] { place = CalcFPDCOOpDSO(heap_, controllers_[0], c.type); });
    EXPECT_EQ(place, c.place);
    EXPECT_EQ(said.find("bad dsOffset in CalcFPDCOOpDSO()") != std::string::npos, c.reported) << said;
    EXPECT_EQ(FindFPDCOIndex(heap_, controllers_[0], ds), c.index);
  }
  *CurrentCodeGenTarget() = saved;
  Entry(1)->headerOffset = kHeader1;
  PanelRecord<PanelFPDCO>(heap_, controllers_[0])->place.dsOffset = kHeader0;
  EXPECT_EQ(FindFPDCOIndex(heap_, controllers_[0], nullptr), -1) << "no data space";
  EXPECT_EQ(FindFPDCOIndex(heap_, 0, ds), -1) << "no controller";
  DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 0;
  EXPECT_EQ(FindFPDCOIndex(heap_, controllers_[0], ds), -1) << "an empty table";
  DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 2;
}

// A control changed on the panel: its operate data goes into the transfer
// copy as a panel write (a panel value waiting, a waiting diagram value
// dropped); published when the VI has data-sharing bindings, its entry
// publishes and the VI's execution state has bit 0 clear; told to a host
// connection (op 6 with the index), which none is, so nothing is sent. A
// dialog VI, a data space without a table and a controller of no entry
// change nothing.
TEST_F(PanelSideTest, APanelValueGoesToTheDiagram) {
  const struct Case {
    const char *what;
    int32 controller;  // 0, 1, or -1 for one whose dsOffset names no entry
    int32 viKind;
    bool table;
    uInt8 flags47;
    int32 execState;
    bool bindings;
    bool written, published;
  } cases[] = {
      {"controller 1", 1, kVIKindTopLevel, true, 0, 0, true, true, false},
      {"controller 0", 0, kVIKindTopLevel, true, 0, 0, true, true, false},
      {"a publishing controller", 1, kVIKindTopLevel, true, kFPDCOPublishFlags, 0, true, true, true},
      {"a publishing controller of a VI without bindings", 1, kVIKindTopLevel, true, kFPDCOPublishFlags, 0, false,
       true, false},
      {"a publishing controller of a VI in state 1", 1, kVIKindTopLevel, true, kFPDCOPublishFlags, 1, true, true,
       false},
      {"a controller with one of the two bits", 1, kVIKindTopLevel, true, 0x01, 0, true, true, false},
      {"a dialog VI", 1, kVIKindPanelOnly, true, kFPDCOPublishFlags, 0, true, false, false},
      {"no table", 1, kVIKindTopLevel, false, kFPDCOPublishFlags, 0, true, false, false},
      {"a controller of no entry", -1, kVIKindTopLevel, true, kFPDCOPublishFlags, 0, true, false, false},
  };
  // A binding list of one binding for each controller.
  UHandle bindings = DSNewHClr(4 + 2 * sizeof(FluxportBinding));
  ASSERT_NE(bindings, nullptr);
  const int32 two = 2;
  std::memcpy(*bindings, &two, 4);
  for (int32 k = 0; k < 2; ++k) {
    FluxportBinding binding{};
    binding.flags = 0x81;
    binding.dataIndex = k;
    binding.control = controllers_[k];
    std::memcpy(*bindings + 4 + k * sizeof binding, &binding, sizeof binding);
  }
  int32 next = 100;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetRecordedDataSharing();
    ResetRecordedRTPanelMessages();
    const int32 i = c.controller < 0 ? 1 : c.controller;
    vi_->kind = c.viKind;
    vi_->execState = c.execState;
    vi_->dataSharingBindings = c.bindings ? bindings : nullptr;
    Entry(i)->flagsByte = c.flags47;
    PanelRecord<PanelFPDCO>(heap_, controllers_[i])->place.dsOffset = c.controller < 0 ? 600 : Entry(i)->headerOffset;
    Header(i)->panelWaiting = 0;
    Header(i)->diagramWaiting = 1;
    Copy(0, kCopyTransfer) = Copy(1, kCopyTransfer) = 0;
    Copy(i, kCopyValue) = ++next;
    DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) = c.table ? reinterpret_cast<FPDCO *>(ds + kTable) : nullptr;
    FPDCOValueChanged(heap_, controllers_[i], 0);
    DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) = reinterpret_cast<FPDCO *>(ds + kTable);
    EXPECT_EQ(Copy(i, kCopyTransfer), c.written ? next : 0);
    EXPECT_EQ(Header(i)->panelWaiting, c.written ? 1 : 0);
    EXPECT_EQ(Header(i)->diagramWaiting, c.written ? 0 : 1);
    EXPECT_EQ(Copy(1 - i, kCopyTransfer), 0) << "the other controller";
    const DataSharingRecord shared = RecordedDataSharing();
    EXPECT_EQ(shared.publishes, c.published ? 1 : 0);
    if (c.published) {
      EXPECT_EQ(shared.lastPublished, i);
      EXPECT_EQ(shared.lastValue, FPDCOData(ds, Entry(i), kCopyValue)) << "the operate data";
    }
    const RTPanelMessageRecord told = RecordedRTPanelMessages();
    EXPECT_EQ(told.asked, c.written ? 1 : 0);
    if (c.written) {
      EXPECT_EQ(told.lastOp, kOpUserUpdateDCODisplay);
      EXPECT_EQ(told.lastWords[0], i);
      EXPECT_EQ(told.lastDataSpace, ds_);
    }
    PanelRecord<PanelFPDCO>(heap_, controllers_[i])->place.dsOffset = Entry(i)->headerOffset;
  }
  vi_->dataSharingBindings = nullptr;
  (void)DSDisposeHandle(bindings);
  vi_->execState = 0;
  // FPDCOTxToDS by index, with the fire-event report (to observers that
  // are no remote-panel connections: none takes it): 0.
  EXPECT_EQ(FPDCOTxToDS(ds, 0, 1), kErrNone);
  EXPECT_EQ(FPDCOTxToDS(ds, 2, 1), kErrNone) << "an index past the table";
}

// The code is asked to take note of the controller of a display object,
// or of a part inside it: procedure entry 11 with the index and 1. Not for
// a dialog VI, nor for an object outside any controller; the code's error
// is reported.
TEST_F(PanelSideTest, TheCodeIsToldOfAControl) {
  const struct Case {
    const char *what;
    int32 object;
    int32 viKind;
    MgErr answer;
    std::vector<std::pair<int32, int32>> notices;
    bool reported;
  } cases[] = {
      {"the display of controller 1", numbers_[1], kVIKindTopLevel, kErrNone, {{1, 1}}, false},
      {"the text inside controller 0's display", texts_[0], kVIKindTopLevel, kErrNone, {{0, 1}}, false},
      {"a dialog VI", numbers_[1], kVIKindPanelOnly, kErrNone, {}, false},
      {"the panel", panel_, kVIKindTopLevel, kErrNone, {}, false},
      {"the code fails", numbers_[0], kVIKindTopLevel, kErrMemFull, {{0, 1}}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gNotices.clear();
    gNoticeAnswer = c.answer;
    vi_->kind = c.viKind;
    const std::string said = CaptureDebugOutput([&] { FPDCONotifyCode(heap_, c.object); });
    EXPECT_EQ(gNotices, c.notices);
    EXPECT_EQ(said.find("not noted by the code") != std::string::npos, c.reported) << said;
  }
}

// At the end of a run a diagram value still waiting is pulled into the
// operate data when the control is not hidden: 1, the waiting byte
// cleared. Nothing waiting, a hidden control or an index past the table:
// 0 and nothing moved.
TEST_F(PanelSideTest, AWaitingDiagramValueIsPulledUnlessHidden) {
  const struct Case {
    const char *what;
    int32 index;
    uInt8 waiting, showState;
    int32 result;
    bool moved;
  } cases[] = {
      {"waiting and shown", 1, 1, 0, 1, true},
      {"waiting, displayed always", 1, 1, kShowDisplayAlways, 1, true},
      {"nothing waiting", 1, 0, 0, 0, false},
      {"waiting and hidden", 1, 1, kShowHidden, 0, false},
      {"an index past the table", 2, 1, 0, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Header(1)->diagramWaiting = c.waiting;
    Header(1)->showState = c.showState;
    Copy(1, kCopyValue) = 7;
    Copy(1, kCopyTransfer) = 9;
    EXPECT_EQ(FPDCOPullDiagramValue(ds, c.index), c.result);
    EXPECT_EQ(Copy(1, kCopyValue), c.moved ? 9 : 7);
    EXPECT_EQ(Header(1)->diagramWaiting, c.moved ? 0 : c.waiting);
  }
  EXPECT_EQ(FPDCOPullDiagramValue(nullptr, 0), 0);
}

// The display is given the previous value only while "useOldData" and
// "useOldDataOnArrays" are both true: the operate data as it was goes
// into the previous-value buffer, and the same value again is not drawn
// (the stale text stays). With either false the previous-value buffer is
// left alone and the value is drawn whole.
TEST_F(PanelSideTest, ThePreviousValueIsKeptOnlyWhenBothKeysAreTrue) {
  const struct Case {
    bool useOldData, useOldDataOnArrays;
    bool kept;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.useOldData << c.useOldDataOnArrays);
    SetPanelTransferSettings({0, c.useOldData, c.useOldDataOnArrays});
    ASSERT_EQ(TReplaceText(PanelRecord<PanelLabel>(heap_, texts_[0])->text, reinterpret_cast<const uInt8 *>("stale"), 5),
              kErrNone);
    Copy(0, kCopyValue) = 5;
    Copy(0, kCopyTransfer) = 5;
    Copy(0, kCopyOld) = 0x5A5A5A5A;
    Header(0)->diagramWaiting = 1;
    FPDCOUpdateControl(ds, 0, heap_);
    EXPECT_EQ(Copy(0, kCopyValue), 5);
    EXPECT_EQ(Header(0)->diagramWaiting, 0);
    EXPECT_EQ(Copy(0, kCopyOld), c.kept ? 5 : 0x5A5A5A5A);
    EXPECT_EQ(TextOf(texts_[0]), c.kept ? "stale" : "5");
  }
}

// A panel watched by a remote client (an active observer of the VI)
// displays always; the show state and a refresh of the panel are told to
// a host connection (ops 65 and 58), which none is, so nothing is sent.
TEST_F(PanelSideTest, AWatchedPanelDisplaysAlwaysAndTheHostIsTold) {
  const struct Case {
    const char *what;
    bool watched, hidden;
    uInt8 showState;
    int32 set, mask;
  } cases[] = {
      {"shown", false, false, 0, 0, kShowHidden | kShowDisplayAlways},
      {"hidden", false, true, kShowHidden, kShowHidden, kShowDisplayAlways},
      {"watched", true, false, kShowDisplayAlways, kShowDisplayAlways, kShowHidden},
      {"watched while hidden", true, true, kShowDisplayAlways, kShowDisplayAlways, kShowHidden},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetRecordedRTPanelMessages();
    if (c.watched) {
      ASSERT_EQ(vi_->panelObservers.Insert({2, 1, 0, nullptr}, 0), kErrNone);
    }
    uInt32 &flags = PanelPartOf(heap_, numbers_[1])->flags;
    flags = c.hidden ? (flags | kPartHidden) : (flags & ~uInt32(kPartHidden));
    ComputeShowState(ds_, heap_, 1);
    EXPECT_EQ(Header(1)->showState, c.showState);
    const RTPanelMessageRecord told = RecordedRTPanelMessages();
    EXPECT_EQ(told.asked, 1);
    EXPECT_EQ(told.lastOp, kOpFPDCOOpFlagsSet);
    EXPECT_EQ(told.lastWords[0], 1);
    EXPECT_EQ(told.lastWords[1], c.set);
    EXPECT_EQ(told.lastWords[2], c.mask);
    if (c.watched) {
      ASSERT_TRUE(vi_->panelObservers.RemoveAt(0));
    }
  }
  PanelPartOf(heap_, numbers_[1])->flags &= ~uInt32(kPartHidden);
  Header(1)->showState = 0;
  ResetRecordedRTPanelMessages();
  Copy(0, kCopyTransfer) = 8;
  Header(0)->diagramWaiting = 1;
  FPRefreshAllFromDS(heap_, ds);
  EXPECT_EQ(Copy(0, kCopyValue), 8) << "the waiting value read";
  EXPECT_EQ(TextOf(texts_[0]), "8");
  EXPECT_EQ(RecordedRTPanelMessages().asked, 1);
  EXPECT_EQ(RecordedRTPanelMessages().lastOp, kOpFPHeapOpValueUpdate);
  EXPECT_EQ(RecordedRTPanelMessages().lastDataSpace, ds_);
}

}  // namespace fpdco_panel_side_test
