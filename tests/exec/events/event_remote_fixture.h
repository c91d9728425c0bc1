// Events of remote panels under test: a VI whose panel shows one i32
// control wired to a data space, a connection that records what is sent
// instead of sending it, and the two roles a VI takes (a served panel
// operated by a remote client, or the remote copy operated from here).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "exec/events/event_remote_internal.h"
#include "fixtures/descriptor_builder.h"
#include "tests/data/type_heap/type_heap_fixture.h"
#include "tests/exec/events/event_oracle_fixture.h"
#include "zr/event_remote.h"
#include "zr/exec_abi.h"
#include "zr/fpdco.h"
#include "zr/memory.h"
#include "zr/panel_mouse_tracking.h"
#include "zr/remote_conn.h"
#include "zr/strings.h"
#include "zr/vi.h"

namespace remotetest {

// What a connection was asked to send: the record and its data block.
struct Sent {
  ConnMessage msg;
  std::vector<uInt8> data;
  int32 op() const { return msg.Op(); }
};

class RecordingConnection : public RemoteConnection {
 public:
  MgErr Send(ConnMessage &msg, int32) override {
    int32 size = 0;
    const uInt8 *data = ConnMessageData(msg, &size);
    sent.push_back(Sent{msg, data ? std::vector<uInt8>(data, data + size) : std::vector<uInt8>{}});
    ConnReleaseMessageData(&msg);
    return kErrNone;
  }
  std::vector<Sent> sent;
};

inline LStrHandle Text(const std::string &s) {
  LStrHandle h = nullptr;
  EXPECT_EQ(LStrFromPtr(&h, int32(s.size()), s.data()), kErrNone);
  return h;
}
inline std::string TextOf(LStrHandle h) {
  return h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h))) : std::string();
}

class RemoteEventTest : public EventOracleTest {
 protected:
  static void SetUpTestSuite() {
    EventOracleTest::SetUpTestSuite();
    EnsureTypeManager();
  }
  void SetUp() override {
    EventOracleTest::SetUp();
    heap_ = vi_.fp();
    panel_ = NewObject(heap_, sizeof(PanelFrontPanel), kClassFrontPanel);
    ASSERT_NE(panel_, 0);
    *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtTopObject) = panel_;
    control_ = paneltest::Place(heap_, kClassNumeric, sizeof(PanelNumeric), panel_);
    const auto td = tdb::Scalar(0x03).Native();
    PanelRecord<PanelDDO>(heap_, control_)->typeId = NewTypeIDForTD(heap_, td.data());
    paneltest::Place(heap_, kClassAnnex, sizeof(PanelAnnex), control_, kPartAnnex);
    const int32 dco = paneltest::Place(heap_, kClassFrontPanelDataController, sizeof(PanelFPDCO), 0);
    PanelRecord<PanelFPDCO>(heap_, dco)->display = control_;
    PanelRecord<PanelFPDCO>(heap_, dco)->index = 0;
    int32 controllers = NewObject(heap_, 4, paneltest::kListClass);
    ASSERT_EQ(ObjListInsert(heap_, &controllers, dco, 0x7FFFFFFF), kErrNone);
    PanelRecord<PanelFrontPanel>(heap_, panel_)->cluster.elements = controllers;
    ds_ = DSNewHClr(kValueAt + 4);
    ASSERT_NE(ds_, nullptr);
    controller_.dataOffset = kValueAt;
    controller_.dataSize = 4;
    DSField<int32>(*ds_, ZR_DS_CONTROLLER_COUNT) = 1;
    DSField<FPDCO *>(*ds_, ZR_DS_CONTROLLERS) = &controller_;
    SetValue(7);
    PanelRecord<PanelFrontPanel>(heap_, panel_)->dataSpace = ds_;
  }
  void TearDown() override {
    DropAllRemoteMsgs();
    DisposeMouseTrackBuffer(vi_.vi());
    for (int32 i = vi_.vi()->panelObservers.Count() - 1; i >= 0; --i) (void)vi_.vi()->panelObservers.RemoveAt(i);
    EventOracleTest::TearDown();
    (void)DSDisposeHandle(ds_);
  }

  void SetValue(int32 v) { std::memcpy(*ds_ + kValueAt, &v, 4); }

  // The VI's panel is served to the connection's client, which operates it.
  void ServeTo(RemoteConnection *conn, RemoteVIIds ids = {0x51, 0x52}) {
    ASSERT_EQ(vi_.vi()->panelObservers.Insert(PanelObserver{2, 1, 0, conn}, vi_.vi()->panelObservers.Count()), kErrNone);
    conn->SetVIIds(vi_.vi(), ids);
    conn->SetState(2);
  }
  // The VI is the remote copy of a panel served elsewhere, operated here.
  void MakeRemoteCopy(RemoteConnection *conn, RemoteVIIds ids = {0x61, 0x62}) {
    vi_.vi()->viFlags2 |= kVI2RemoteCopy;
    ASSERT_EQ(vi_.vi()->panelObservers.Insert(PanelObserver{2, 1, 0, conn}, 0), kErrNone);
    conn->SetVIIds(vi_.vi(), ids);
    conn->SetState(3);
  }

  static constexpr int32 kValueAt = 336;
  TestVI vi_;
  ObjHeap heap_ = nullptr;
  int32 panel_ = 0, control_ = 0;
  UHandle ds_ = nullptr;
  FPDCO controller_{};
};

}  // namespace remotetest
