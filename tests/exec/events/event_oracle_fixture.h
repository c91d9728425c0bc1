// The event oracle brought up for one test: panel heaps with controls and
// their annexes, queues, and events built and dispatched by hand.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/panel/panel_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/event_oracle.h"
#include "zr/occurrences.h"

class EventOracleTest : public paneltest::PanelHeapTest {
 protected:
  static void SetUpTestSuite() {
    PanelHeapTest::SetUpTestSuite();
    ASSERT_EQ(OccurInit(), kErrNone);
  }
  void SetUp() override { ASSERT_EQ(EventOracle::Init(), kErrNone); }
  void TearDown() override {
    EventOracle::Uninit();
    for (OccurHdlr h : handlers_) (void)DeallocOccurHdlr(h);
    for (Occurrence o : occurrences_) (void)DeallocOccur(o);
    PanelHeapTest::TearDown();
  }

  int32 NewQueue(Occurrence occ = 0) {
    int32 id = 0;
    EXPECT_EQ(EventOracle::CreateQueue(&id, occ, 0), kErrNone);
    EXPECT_GE(id, 1);
    return id;
  }
  Occurrence NewOcc() {
    const Occurrence o = AllocOccur();
    EXPECT_NE(o, 0u);
    occurrences_.push_back(o);
    return o;
  }
  OccurHdlr Track(OccurHdlr h) {
    EXPECT_NE(h, 0u);
    handlers_.push_back(h);
    return h;
  }
  // How many firings a counting handler has missed: each arming runs it
  // at once for one of them.
  static int32 MissedFirings(OccurHdlr h, int32 *runs) {
    int32 n = 0;
    for (;;) {
      const int32 before = *runs;
      EXPECT_EQ(OnOccurrence(h, 0), kErrNone);
      if (*runs == before) break;
      ++n;
    }
    (void)CancelOnOccur(h);
    return n;
  }

  // A control with an annex on the heap's Front Panel.
  static int32 Control(ObjHeap heap, bool annex = true) {
    const int32 panel = PanelFrontPanelOf(heap);
    const int32 c = paneltest::Place(heap, kClassNumeric, sizeof(PanelNumeric), panel);
    if (annex) paneltest::Place(heap, kClassAnnex, sizeof(PanelAnnex), c, kPartAnnex);
    return c;
  }

  // A header-only event with the identity, as a producer makes it.
  static EventRef Event(ObjHeap heap, int32 control, int32 source, uInt32 type, int32 level, int32 ref = 0) {
    EventRec rec;
    InitEventRec(&rec, heap, control, source, type, level);
    rec.m_ref = ref;
    return EventRef::Adopt(new HeaderOnlyEvent(rec));
  }
  static EventRef UserEv(int32 ref) { return Event(nullptr, 0, kEvSrcUserEvent, kEvTypeUserEvent, 0, ref); }
  static int32 Queued(int32 q) { return EventOracle::QueueInfo(q).queued; }

 private:
  std::vector<Occurrence> occurrences_;
  std::vector<OccurHdlr> handlers_;
};
