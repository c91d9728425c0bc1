// LoadInstrument on sound VI files: the settings as the file stores them
// and as the loader normalises them, the older settings form with its
// defaults, the rename of a VI whose file name differs from its stored
// name, dialog loads, the file handed back to the caller, and the load
// error code of an outer load left as it was. Stored bytes the reader is
// checked against are written by hand from the formats.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures/descriptor_builder.h"
#include "fixtures/link_info_builder.h"
#include "objheap/heap/objheap_internal.h"
#include "tests/objheap/loader/vi_load_fixture.h"
#include "zr/linker_load.h"
#include "zr/vi_data_space.h"

namespace {

using vifix::LinkInfoBytes;
using vifix::LinkSection;
using vifix::VIBuilder;

const Bytes kViLoadEmptyPane = {0x00, 0x06, 0x00, 0x50, 0x00, 0x00};  // a cluster of nothing

Bytes OwnerLinks(const std::string &name) { return LinkInfoBytes({LinkSection{"ZRIN", name, {}, {}}}); }

TEST_F(VILoadTest, MinimalVILoadsListedWithItsPublic) {
  VI *vi = nullptr;
  MgErr err = 99;
  ASSERT_EQ(LoadFixture("min.vi", 0, &vi, &err), kLoadStatusLoaded);
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(err, kErrNone);
  EXPECT_EQ(vi->kind, kVIKindSubVI);
  EXPECT_EQ(vi->viFlags & 0x2200u, 0x2200u);
  EXPECT_EQ(vi->instrState & 0x802000u, 0x802000u);
  EXPECT_EQ(vi->fpHeap, nullptr);
  EXPECT_EQ(vi->dataSpace, nullptr);
  EXPECT_EQ(vi->code, nullptr);
  EXPECT_EQ(NameOfVI(vi), "min.vi");
  EXPECT_TRUE(IsValidVI(vi));
  EXPECT_EQ(VIPublic("min.vi", vi) ? VIPublic("min.vi", vi)->value : nullptr, vi);
  EXPECT_EQ(closes_, 1);
  EXPECT_EQ(vi->openResFile, 0);
  EXPECT_EQ(FPathCmp(vi->path, P("min.vi")), 0);
}

TEST_F(VILoadTest, APanelVILoadsItsPanelHeapAndTypesWhenAsked) {
  VI *vi = nullptr;
  ASSERT_EQ(LoadFixture("min-panel.vi", kLoadPanelHeap, &vi, nullptr), kLoadStatusLoaded);
  ASSERT_NE(vi, nullptr);
  ASSERT_NE(vi->fpHeap, nullptr);
  const TypeDesc *td = FindTypeIDTD(vi->fpHeap, 1, 0);
  ASSERT_NE(td, nullptr);
  EXPECT_EQ(TDCode(td), 0x03) << "type ID 1 is an I32";
  EXPECT_EQ(TDSize(td), 4);
  EXPECT_NE(LinkHeapPublic(vi->fpHeap), nullptr);
  EXPECT_EQ(closes_, 1);
}

TEST_F(VILoadTest, APanelVILeavesItsPanelHeapUnlessAsked) {
  VI *vi = nullptr;
  ASSERT_EQ(LoadFixture("min-panel.vi", 0, &vi, nullptr), kLoadStatusLoaded);
  EXPECT_EQ(vi->fpHeap, nullptr);
}

// Every field of 'ZRSR' at its offset, big-endian, written by hand.
const Bytes kSettings = {
    0x07, 0x15, 0x80, 0x01,                          // 0 fileVersion: this engine
    0x00, 0x00, 0x00, 0x40,                          // 4 viFlags: no reason not to run
    0x00, 0x00, 0x01, 0x02,                          // 8 viFlags2
    0x11, 0x22, 0x33, 0x44,                          // 12 viFlags4
    0x00, 0x00,                                      // 16 not read, 17 presence: nothing
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06,              // 18 viWord1, viWord2, viWord3
    0x00, 0x00, 0x20, 0x00,                          // 24 instrState: needs compiling
    0x00, 0x00, 0x00, 0x35,                          // 28 execState: state 5
    0x00, 0x03, 0x00, 0x04,                          // 32 priority 3, kind 4
    0x00, 0x00, 0x00, 0x02,                          // 36 execution system 2
    0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xB3, 0xB4,  // 40 viSignature
    0xC1, 0xC2, 0xC3, 0xC4,                          //
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,  // 52 viKey1
    0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,  //
    0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x09,  // 68 viCount1, 72 viCount2
    0x00, 0x42, 0x0A, 0xBC,                          // 76 savedRegion, 78 viWord4
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,  // 80 viKey2
    0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
};

TEST_F(VILoadTest, SettingsReachTheRecordAsStoredAndNormalised) {
  ASSERT_EQ(kSettings.size(), 96u);
  const Bytes file = VIBuilder().Raw("ZRSR", kSettings).ConnectorPane(kViLoadEmptyPane).VILinks(OwnerLinks("s.vi")).Build();
  VI *vi = nullptr;
  ASSERT_EQ(LoadBytes("s.vi", file, 0, &vi, nullptr), kLoadStatusLoaded);
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(vi->fileVersion, 0x07158001u);
  EXPECT_EQ(vi->viFlags, 0x02002240u) << "stored 0x40, with the loaded and 0x2200 marks";
  EXPECT_EQ(vi->viFlags2, 0x102u);
  EXPECT_EQ(vi->viFlags4, 0x11223344u);
  EXPECT_EQ(vi->viWord1, 0x0102);
  EXPECT_EQ(vi->viWord2, 0x0304);
  EXPECT_EQ(vi->viWord3, 0x0506);
  EXPECT_EQ(vi->viWord4, 0x0ABC);
  EXPECT_EQ(vi->instrState, 0x802000u);
  EXPECT_EQ(vi->execState, 0x31) << "a state other than 0 becomes 1";
  EXPECT_EQ(vi->priority, 3);
  EXPECT_EQ(vi->execSystem, 2);
  EXPECT_EQ(vi->viSignature[0], 0xA1A2A3A4u);
  EXPECT_EQ(vi->viSignature[2], 0xC1C2C3C4u);
  EXPECT_EQ(vi->viKey1[0], 0x10);
  EXPECT_EQ(vi->viKey1[15], 0x1F);
  EXPECT_EQ(vi->viCount1, 7u);
  EXPECT_EQ(vi->viCount2, 9u);
  EXPECT_EQ(vi->savedRegion, 0x42);
  EXPECT_EQ(vi->viKey2[0], 0x20);
  EXPECT_EQ(vi->viKey2[15], 0x2F);
}

// Older versions store fewer fields: what they lack takes its default.
TEST_F(VILoadTest, FieldsAnOlderVersionLacksTakeDefaults) {
  struct Case {
    uInt32 version;
    int16 region;
    uInt16 word4;
    uInt32 counts;
    bool key2;
  };
  const Case cases[] = {
      {0x06502000, -1, 0, 1, false},           // no counts, region or words
      {0x07004010, 0x42, 0, 7, false},         // region, no fourth word
      {0x07006000, 0x42, 0x2021, 7, false},    // the fourth word as the low half of an i32 at 78
      {0x07006020, 0x42, 0x0ABC, 7, false},    // the fourth word at 78
      {0x07006070, 0x42, 0x0ABC, 7, true},     // the second key
  };
  for (const Case &c : cases) {
    Bytes settings = kSettings;
    settings[0] = uInt8(c.version >> 24), settings[1] = uInt8(c.version >> 16);
    settings[2] = uInt8(c.version >> 8), settings[3] = uInt8(c.version);
    const Bytes file = VIBuilder().Raw("ZRSR", settings).ConnectorPane(kViLoadEmptyPane).VILinks(OwnerLinks("o.vi")).Build();
    VI *vi = nullptr;
    ASSERT_EQ(LoadBytes("o.vi", file, 0, &vi, nullptr), kLoadStatusLoaded) << std::hex << c.version;
    EXPECT_EQ(vi->savedRegion, c.region) << std::hex << c.version;
    EXPECT_EQ(vi->viWord4, c.word4) << std::hex << c.version;
    EXPECT_EQ(vi->viCount1, c.counts) << std::hex << c.version;
    EXPECT_EQ(vi->viKey2[0], c.key2 ? 0x20 : 0) << std::hex << c.version;
    DisposeInstrument(vi, 1);
  }
}

// The older 'ZRIN' settings, by hand: a field past the end of a shorter
// resource takes its default.
Bytes OldSettings(size_t length) {
  Bytes z(476, 0);
  auto put32 = [&](size_t at, uInt32 v) {
    for (int i = 0; i < 4; ++i) z[at + size_t(i)] = uInt8(v >> (24 - 8 * i));
  };
  auto put16 = [&](size_t at, uInt16 v) { z[at] = uInt8(v >> 8), z[at + 1] = uInt8(v); };
  put32(0, 0x00000040);   // viFlags: no reason not to run
  put16(44, 0x4444);      // viWord1
  put32(52, 0x00002000);  // instrState: needs compiling
  put16(84, 0x8484);      // viWord2
  put16(86, 0x8686);      // viWord3
  put16(88, 2);           // priority
  put16(90, 4);           // kind
  put32(96, 0x07158001);  // fileVersion
  put32(400, 0x100);      // viFlags2
  put32(404, 3);          // execution system
  put32(412, 0x20000002);  // execState: state 2
  put32(424, 0x424242);   // viFlags4
  z[460] = 0x46;          // viKey1
  z.resize(length);
  return z;
}

TEST_F(VILoadTest, OlderSettingsTakeTheirDefaultsWhenShort) {
  struct Case {
    size_t length;
    int32 execSystem, execState;
    uInt32 flags2, flags4;
    uInt8 key1;
  };
  const Case cases[] = {
      {476, 3, 0x20000001, 0x100, 0x424242, 0x46},
      {460, 3, 0x20000001, 0x100, 0x424242, 0},  // no key
      {420, 3, 0x20000001, 0x100, 0, 0},         // no fourth flag word
      {408, 3, 1, 0x100, 0, 0},         // no execution state
      {100, 1, 1, 0, 0, 0},             // only the first fields
  };
  for (const Case &c : cases) {
    const Bytes file =
        VIBuilder().Raw("ZRIN", OldSettings(c.length)).ConnectorPane(kViLoadEmptyPane).VILinks(OwnerLinks("z.vi")).Build();
    VI *vi = nullptr;
    ASSERT_EQ(LoadBytes("z.vi", file, 0, &vi, nullptr), kLoadStatusLoaded) << c.length;
    EXPECT_EQ(vi->viWord1, 0x4444) << c.length;
    EXPECT_EQ(vi->viWord2, 0x8484) << c.length;
    EXPECT_EQ(vi->priority, 2) << c.length;
    EXPECT_EQ(vi->execSystem, c.execSystem) << c.length;
    EXPECT_EQ(vi->execState, c.execState) << c.length << ": a stored state other than 0 becomes 1";
    EXPECT_EQ(vi->viFlags2, c.flags2) << c.length;
    EXPECT_EQ(vi->viFlags4, c.flags4) << c.length;
    EXPECT_EQ(vi->viKey1[0], c.key1) << c.length;
    EXPECT_EQ(vi->viWord4, 0) << c.length;
    EXPECT_EQ(vi->viCount1, 1u) << c.length;
    EXPECT_EQ(vi->viCount2, 1u) << c.length;
    EXPECT_EQ(vi->savedRegion, -1) << c.length;
    DisposeInstrument(vi, 1);
  }
}

TEST_F(VILoadTest, ShortOlderSettingsWithoutTheirVersionAreTooOld) {
  const Bytes file = VIBuilder().Raw("ZRIN", OldSettings(45)).ConnectorPane(kViLoadEmptyPane).VILinks(OwnerLinks("z.vi")).Build();
  VI *vi = nullptr;
  MgErr err = 0;
  EXPECT_EQ(LoadBytes("z.vi", file, kLoadNoAlert, &vi, &err), kLoadStatusFailed);
  EXPECT_EQ(err, kErrVITooOld);
}

TEST_F(VILoadTest, AStoredNameUnlikeTheFilesIsRewrittenAndMarksTheVIModified) {
  vifix::VISettings s;
  s.instrState = vifix::kCompileNeeded;
  const Bytes file = VIBuilder().Settings(s).ConnectorPane(kViLoadEmptyPane).VILinks(OwnerLinks("Old Name.vi")).Build();
  VI *vi = nullptr;
  ASSERT_EQ(LoadBytes("new.vi", file, 0, &vi, nullptr), kLoadStatusLoaded);
  EXPECT_EQ(NameOfVI(vi), "new.vi");
  EXPECT_NE(VIPublic("new.vi", vi), nullptr);
  EXPECT_EQ(VIPublic("Old Name.vi", nullptr), nullptr);
  EXPECT_EQ(vi->modFlags & kLinkRenameModified, kLinkRenameModified);
}

TEST_F(VILoadTest, ANameDifferingOnlyInCaseIsKept) {
  vifix::VISettings s;
  s.instrState = vifix::kCompileNeeded;
  const Bytes file = VIBuilder().Settings(s).ConnectorPane(kViLoadEmptyPane).VILinks(OwnerLinks("CASE.vi")).Build();
  VI *vi = nullptr;
  ASSERT_EQ(LoadBytes("case.vi", file, 0, &vi, nullptr), kLoadStatusLoaded);
  EXPECT_EQ(vi->modFlags & 0x200u, 0u) << "not renamed";
}

// The type reference of a polymorphic VI is the 32-bit word at byte 4 of
// its connector pane's first element, past the name wrappers; that of a
// control flagged 0x200000 is the pane's second word.
TEST_F(VILoadTest, ATypeReferenceIsReadFromTheConnectorPane) {
  const struct {
    const char *name;
    uint16_t kind;
    uint32_t viFlags, viFlags2;
    Bytes pane;
    uInt32 typeRef;
  } cases[] = {
      {"poly.vi", 4, 0, kVI2Polymorphic,
       {0x00, 0x0E, 0x00, 0x50, 0x00, 0x01,               // cluster of 1, 14 bytes
        0x00, 0x08, 0x00, 0x60, 0x00, 0x00, 0x12, 0x34}, // fixed bytes, count 0x1234
       0x1234},
      {"named.vi", 4, 0, kVI2Polymorphic,
       {0x00, 0x18, 0x00, 0x50, 0x00, 0x01,                // cluster of 1, 24 bytes
        0x00, 0x12, 0x00, 0xF1, 0x00, 0x00, 0x00, 0x07,  // named type, instance 7,
        0x01, 'x',                                        //   name "x",
        0x00, 0x08, 0x00, 0x60, 0x00, 0x00, 0x56, 0x78}, //   fixed bytes, count 0x5678
       0x5678},
      {"control.ctl", 6, 0x200000, 0,
       {0x00, 0x08, 0x00, 0x60, 0x00, 0x00, 0x0A, 0xBC},  // fixed bytes, count 0xABC
       0x0ABC},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    vifix::VISettings s;
    s.instrState = vifix::kCompileNeeded;
    s.kind = c.kind;
    s.viFlags = c.viFlags;
    s.viFlags2 = c.viFlags2;
    // A control's links name it as one.
    const Bytes links = LinkInfoBytes({LinkSection{c.kind == 6 ? "ZRCC" : "ZRIN", c.name, {}, {}}});
    const Bytes file = VIBuilder().Settings(s).ConnectorPane(c.pane).VILinks(links).Build();
    VI *vi = nullptr;
    ASSERT_EQ(LoadBytes(c.name, file, 0, &vi, nullptr), kLoadStatusLoaded);
    EXPECT_EQ(vi->typeRef, c.typeRef);
  }
}

TEST_F(VILoadTest, TheLinkInfoNameRewriteKeepsFieldsEven) {
  struct Case {
    std::string stored, name;
  };
  const Case cases[] = {{"ab.vi", "abcdef.vi"}, {"abcdef.vi", "a.vi"}, {"odd.vi", "even.vi"}};
  for (const Case &c : cases) {
    const Bytes stored = OwnerLinks(c.stored);
    const Bytes expected = OwnerLinks(c.name);
    UHandle h = nullptr;
    ASSERT_EQ(AZNewHandleFromPtr(stored.data(), &h, int32(stored.size())), kErrNone);
    const std::vector<uInt8> name = PStrOf(c.name);
    EXPECT_TRUE(viload::LinkInfoNameDiffers(h, name.data()));
    ASSERT_EQ(LinkInfoSetOwnerName(h, name.data()), kErrNone);
    EXPECT_FALSE(viload::LinkInfoNameDiffers(h, name.data()));
    EXPECT_EQ(HandleBytes(h), expected) << c.stored << " -> " << c.name;
    AZDisposeHandle(h);
  }
}

TEST_F(VILoadTest, ADialogLoadIsAnUnlistedPanelOnlyVIWithoutLinks) {
  VI *vi = nullptr;
  ASSERT_EQ(LoadFixture("callee-ds.vi", kLoadDialog, &vi, nullptr), kLoadStatusLoaded);
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(vi->kind, kVIKindPanelOnly);
  EXPECT_EQ(vi->viFlags2, 4u);
  EXPECT_EQ(vi->code, nullptr) << "no code for a dialog";
  EXPECT_FALSE(IsValidVI(vi));
  EXPECT_EQ(VIPublic("callee-ds.vi", nullptr), nullptr) << "no link info read";
  ASSERT_NE(vi->dataSpace, nullptr);
  EXPECT_EQ(LinkDataSpacePublic(vi->dataSpace), nullptr);
  DisposeInstrument(vi, 1);
}

TEST_F(VILoadTest, TheCallerKeepsAFileItAskedToKeep) {
  VI *vi = nullptr;
  ResRefnum file = 0;
  ASSERT_EQ(LoadBytes("min.vi", *vifix::Fixture("min.vi"), kLoadKeepFileOpen, &vi, nullptr, &file),
            kLoadStatusLoaded);
  EXPECT_EQ(closes_, 0);
  EXPECT_EQ(RCloseFile(file), kErrNone) << "still open";
}

TEST_F(VILoadTest, AClosedFileIsNoLongerTheLinkersCurrentVIFile) {
  for (uInt32 flags : {0u, uInt32(kLoadKeepFileOpen)}) {
    const Opened o = OpenForLoad("min.vi", *vifix::Fixture("min.vi"));
    LinkSetCurrentVIFile(o.file, o.path);
    VI *vi = nullptr;
    ASSERT_EQ(LoadOpened(o, "min.vi", flags, &vi, nullptr), kLoadStatusLoaded);
    EXPECT_EQ(LinkCurrentVIFile(), flags ? o.file : 0) << flags;
    LinkSetCurrentVIFile(0, nullptr);
    if (flags) {
      EXPECT_EQ(RCloseFile(o.file), kErrNone);
    }
    DisposeInstrument(vi, 1);
  }
}

TEST_F(VILoadTest, ALoadKeepsTheLoadErrorOfTheLoadAroundIt) {
  for (const char *fixture : {"min.vi", "no-settings"}) {
    gZRLoadErrorCode = 77;
    const Bytes bytes = std::string(fixture) == "min.vi"
                            ? *vifix::Fixture("min.vi")
                            : VIBuilder().ConnectorPane(kViLoadEmptyPane).VILinks(OwnerLinks("x.vi")).Build();
    VI *vi = nullptr;
    MgErr err = 0;
    (void)LoadBytes("x.vi", bytes, kLoadNoAlert, &vi, &err);
    EXPECT_EQ(gZRLoadErrorCode, 77) << fixture;
    gZRLoadErrorCode = 0;
    if (vi) DisposeInstrument(vi, 1);
  }
}

}  // namespace
