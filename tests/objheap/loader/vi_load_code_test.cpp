// LoadInstrument on VIs with a data space and code: the default data space
// built from the stored map and data, bound to the VI and published, the
// code in code memory and activated for it, and slot631.vi's clump run
// through the clump-call thunk; the code messages switched off; a data
// space whose header is not 336 bytes corrected and left without code.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures/descriptor_builder.h"
#include "fixtures/flat_builder.h"
#include "fixtures/link_info_builder.h"
#include "tests/objheap/loader/vi_load_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/compiled_code.h"
#include "zr/exec_abi.h"
#include "zr/type_desc.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {

uInt32 ViLoadCodeWord(const void *at) {
  uInt32 w;
  std::memcpy(&w, at, 4);
  return w;
}

TEST_F(VILoadTest, ADataSpaceVILoadsBoundAndActivated) {
  VI *vi = nullptr;
  ASSERT_EQ(LoadFixture("callee-ds.vi", 0, &vi, nullptr), kLoadStatusLoaded);
  ASSERT_NE(vi, nullptr);
  ASSERT_NE(vi->dataSpace, nullptr);
  ASSERT_NE(vi->code, nullptr);
  UPtr ds = *vi->dataSpace;
  EXPECT_EQ(DSGetHandleSize(vi->dataSpace), 340) << "the header and one I32";
  EXPECT_EQ(DSField<VI *>(ds, ZR_DS_VI), vi);
  EXPECT_EQ(DSField<UHandle>(ds, ZR_DS_TYPE_MAP), vi->dsTypeDesc);
  EXPECT_EQ(std::memcmp(ds + ZR_DS_TAG, "DATA", 4), 0);
  EXPECT_EQ(ViLoadCodeWord(ds + ZR_DS_CODE_WORD), uInt32(vi->code->address));
  EXPECT_EQ(ViLoadCodeWord(vi->code->writable + ZR_CODE_SELF), uInt32(vi->code->address)) << "activated";
  EXPECT_EQ(ViLoadCodeWord(vi->code->writable + ZR_CODE_VI), uInt32(uintptr_t(vi)));
  EXPECT_EQ(DSField<uInt8>(ds, ZR_DS_MISMATCH), 0);
  EXPECT_EQ(vi->viFlags & kVICompileBad, 0u);
  EXPECT_EQ(vi->instrState & kInstrNeedsCompiling, 0u);
  EXPECT_NE(LinkDataSpacePublic(vi->dataSpace), nullptr);
  EXPECT_EQ(closes_, 1);
}

TEST_F(VILoadTest, Slot631LoadsActivatedAndRunsThroughTheClumpThunk) {
  VI *vi = nullptr;
  ASSERT_EQ(LoadFixture("slot631.vi", 0, &vi, nullptr), kLoadStatusLoaded);
  ASSERT_NE(vi, nullptr);
  ASSERT_NE(vi->code, nullptr);
  // The clump follows the 32-byte header and the 3-byte initialiser.
  constexpr uInt32 kClump = 35;
  const uintptr_t clump = vi->code->address + kClump;
  UPtr ds = *vi->dataSpace;
  ExecCtx ctx{};  // the clump reads no context
  EXPECT_EQ(zr_call_clump(clump, DSRootElement(ds), ds, &ctx, 0), 0u) << "done";
  EXPECT_EQ(ViLoadCodeWord(ds + vifix::kSlot631CallResult), 53u);
  EXPECT_EQ(ViLoadCodeWord(ds + vifix::kSlot631RegisterCallResult), 53u);
  EXPECT_EQ(ViLoadCodeWord(ds + vifix::kSlot631OwnAddress), uInt32(clump));
}

TEST_F(VILoadTest, TheCodeMessagesCanBeSwitchedOff) {
  // The data-space initialisation message copies the VI's priority into
  // its data space; binding alone sets only the start priority.
  for (bool messages : {true, false}) {
    LoaderSetCodeMessages(messages);
    VI *vi = nullptr;
    ASSERT_EQ(LoadFixture("callee-ds.vi", 0, &vi, nullptr), kLoadStatusLoaded);
    LoaderSetCodeMessages(true);
    ASSERT_NE(vi, nullptr);
    UPtr ds = *vi->dataSpace;
    EXPECT_EQ(DSField<uInt8>(ds, ZR_DS_START_PRIORITY), uInt8(vi->priority)) << messages;
    EXPECT_EQ(DSField<uInt8>(ds, ZR_DS_PRIORITY), messages ? uInt8(vi->priority) : 0) << messages;
    DisposeInstrument(vi, 1);
  }
}

// A data space whose stored header descriptor says 200 bytes: the
// descriptor is corrected to 336 before the default data is read, the data
// space marked, and the code not used, so a VI that needs compiling loads
// without it and any other fails.
TEST_F(VILoadTest, AHeaderOfAnotherSizeIsCorrectedAndTheCodeDropped) {
  struct Case {
    uint32_t instrState;
    int32 status;
  };
  for (const Case &c : {Case{vifix::kCompileNeeded, kLoadStatusLoaded}, Case{0, kLoadStatusFailed}}) {
    vifix::VISettings s;
    s.instrState = c.instrState;
    const Bytes file = vifix::VIBuilder()
                           .Settings(s)
                           .ConnectorPane(tdb::Cluster({}).Stored())
                           .DataSpace(vifix::DataSpaceBuilder()
                                          .Element(tdb::Opaque(200, 4))
                                          .Default(tdb::Scalar(0x03), flat::Builder().I32(7).Done()))
                           .Code(vifix::ReturnZeroCode().Build())
                           .VILinks(vifix::LinkInfoBytes({{"ZRIN", "h.vi", {}, {}}}))
                           .DataSpaceLinks(vifix::LinkInfoBytes({{"VIDS", "h.vi", {}, {}}}))
                           .Build();
    VI *vi = nullptr;
    MgErr err = 0;
    ASSERT_EQ(LoadBytes("h.vi", file, kLoadNoAlert, &vi, &err), c.status) << c.instrState;
    if (!vi) {
      EXPECT_EQ(err, kErrVINotLoaded);
      continue;
    }
    EXPECT_EQ(vi->code, nullptr);
    ASSERT_NE(vi->dataSpace, nullptr);
    EXPECT_EQ(DSGetHandleSize(vi->dataSpace), 340) << "the header laid out as 336 bytes";
    EXPECT_EQ(ViLoadCodeWord(*vi->dataSpace + 336), 7u) << "the default data read with the corrected header";
    EXPECT_EQ(DSField<uInt8>(*vi->dataSpace, ZR_DS_MISMATCH), 1);
    EXPECT_EQ(vi->modFlags & 0x10000004u, 0x10000004u) << "the code marked modified";
    EXPECT_NE(vi->instrState & kInstrNeedsCompiling, 0u);
    DisposeInstrument(vi, 1);
  }
}

// Proxy kinds run the code of the VI they stand for and never dispose of
// a code block, so a file's VI of such a kind gets none of its own: its
// stored code is left unread and marked modified, as a VI without code.
TEST_F(VILoadTest, AProxyKindFromAFileKeepsNoCodeOfItsOwn) {
  for (const uint16_t kind : {uint16_t(kVIKindProxyCaller), uint16_t(kVIKindProxy), uint16_t(kVIKindSubVI)}) {
    vifix::VISettings s;
    s.kind = kind;
    s.instrState = vifix::kCompileNeeded;
    const Bytes file = vifix::VIBuilder()
                           .Settings(s)
                           .ConnectorPane(tdb::Cluster({}).Stored())
                           .Code(vifix::ReturnZeroCode().Build())
                           .VILinks(vifix::LinkInfoBytes({{"ZRIN", "p.vi", {}, {}}}))
                           .Build();
    VI *vi = nullptr;
    MgErr err = 0;
    ASSERT_EQ(LoadBytes("p.vi", file, kLoadNoAlert, &vi, &err), kLoadStatusLoaded) << kind;
    ASSERT_NE(vi, nullptr);
    const bool proxy = kind != kVIKindSubVI;
    EXPECT_EQ(vi->code == nullptr, proxy) << kind;
    EXPECT_EQ((vi->modFlags & 0x10000004u) == 0x10000004u, proxy) << "the code marked modified, kind " << kind;
    DisposeInstrument(vi, 1);
  }
}

// smallest.vi's initialiser fills the standard procedure table (slot 446)
// and sets its diagram: the loader sends the code its messages in order,
// the table first, so the data-space initialisation finds its entry 5,
// which lays the data space out. Nothing of it fails in the log.
TEST_F(VILoadTest, TheCodePointersAreReadyBeforeTheDataSpaceIsInitialised) {
  VI *vi = nullptr;
  MgErr err = 0;
  int32 status = kLoadStatusFailed;
  const std::string log = CaptureDebugOutput([&] { status = LoadFixture("smallest.vi", 0, &vi, &err); });
  ASSERT_EQ(status, kLoadStatusLoaded) << log;
  ASSERT_NE(vi, nullptr);
  UPtr ds = *vi->dataSpace;
  void **procs = DSField<void **>(ds, ZR_DS_PROC_TABLE);
  ASSERT_NE(procs, nullptr) << "the code pointers were initialised";
  EXPECT_EQ(procs[kProcRunProc], reinterpret_cast<void *>(&NormalVIRunProc));
  EXPECT_NE(procs[kProcDiagram], nullptr);
  EXPECT_EQ(DSField<uInt8>(ds, ZR_DS_BUFFERS_READY), 1) << "entry 5 laid the data space out";
  EXPECT_EQ(log.find("failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("NULL"), std::string::npos) << log;
}

}  // namespace
