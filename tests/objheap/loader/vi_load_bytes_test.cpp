// LoadInstrument on VI files written byte by byte in the test, every field
// of every resource spelled out: default data read by the flags of the
// data-space map, a map without a defaults stream, the icon a VI without
// one gets, the panel's heap and type heap with their root records, a
// caller linked to its subVI through 'LIvi' and 'LIds', both forms of the
// code header, the parameter table a top-level VI's layout record names,
// and damaged files that must fail or load as stated without leaking.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "tests/objheap/hand_written_vi.h"
#include "tests/objheap/hand_written_vi_parts.h"
#include "tests/objheap/loader/vi_load_fixture.h"
#include "tests/support/live_memory.h"
#include "zr/compiled_code.h"
#include "zr/exec_abi.h"
#include "zr/find_vi_file.h"
#include "zr/strings.h"
#include "zr/vi_search_path.h"

namespace {

using handvi::CodeBlock;
using handvi::CodeParts;
using handvi::LinkEntry;
using handvi::LinkInfo;
using handvi::Resource;
using handvi::ResourceFile;
using handvi::Settings;
using handvi::Writer;
using handvi::ZRSR;

const Bytes kEmptyPane = {0x00, 0x06, 0x00, 0x50, 0x00, 0x00};  // a cluster of no elements

uInt32 Word(UPtr ds, uInt32 offset) {
  uInt32 w;
  std::memcpy(&w, ds + offset, 4);
  return w;
}

std::string Text(LStrHandle s) { return s && *s ? std::string(reinterpret_cast<char *>((*s)->str), (*s)->cnt) : ""; }

// A data-space map with flagged (0x20) and unflagged elements, a nested
// cluster without the flag whose second element has it, a string, and a
// flagged element whose default is its type's (0x20 with 0x08). Offsets:
// header 0, I32 336, I32 340, cluster {I32 344, I32 348}, string 352,
// I32 356; 360 bytes. topFlags is the top cluster's flag byte, flagged
// the flag byte of the three elements stored in the stream.
Bytes FlaggedMap(uint8_t topFlags = 0x00, uint8_t flagged = 0x20) {
  return {
      0x00, 0x32, topFlags, 0x50, 0x00, 0x06,                      // cluster of 6, 50 bytes
      0x00, 0x0A, 0x00, 0x63, 0x00, 0x00, 0x01, 0x50, 0x00, 0x04,  // header: 336 bytes, aligned 4
      0x00, 0x04, flagged,  0x03,                                  // I32, flag 0x20: in the stream
      0x00, 0x04, 0x00, 0x03,                                      // I32: its type's default
      0x00, 0x0E, 0x00, 0x50, 0x00, 0x02,                          // cluster of 2, 14 bytes, no flag:
      0x00, 0x04, 0x00, 0x03,                                      //   I32
      0x00, 0x04, flagged,  0x03,                                  //   I32, flag 0x20: in the stream
      0x00, 0x08, flagged,  0x30, 0xFF, 0xFF, 0xFF, 0xFF,          // string of any length, flag 0x20
      0x00, 0x04, 0x28, 0x03,                                      // I32, flags 0x20 and 0x08: not stored
  };
}

// Its defaults stream: only the flagged elements, depth first, no header.
const Bytes kFlaggedDefaults = {
    0x11, 0x22, 0x33, 0x44,                    // the I32 at 336
    0x55, 0x66, 0x77, 0x88,                    // the nested I32 at 348
    0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c',     // the string: count 3, "abc"
};

// A VI without code (it needs compiling) whose data space is the map and
// its stream; a stream left out is not stored.
Bytes DataOnlyVI(const std::string &name, const Bytes &map, const std::optional<Bytes> &defaults) {
  Settings s;
  s.instrState = handvi::kNeedsCompiling;
  s.presence = handvi::kHasTypeMap;
  std::vector<Resource> r = {{"ZRSR", 0, ZRSR(s)}, {"CPTM", 0, kEmptyPane}, {"DSTM", 0, map}};
  if (defaults) r.push_back({"DFDS", 0, *defaults});
  r.push_back({"LIvi", 0, LinkInfo("ZRIN", name)});
  r.push_back({"LIds", 0, LinkInfo("VIDS", name)});
  return ResourceFile("ZRIN", r);
}

// A VI with code and a data space of the header and one I32 (both
// flagged, so the stream holds the header's 336 bytes and the I32),
// whose 'LIds' entries are given; a VI of the kind (its 'LIvi' names a
// VI, or a control for kind 6).
Bytes CodeVI(const std::string &name, const CodeParts &code, uint32_t value = 0,
             const std::vector<LinkEntry> &dataSpaceLinks = {}, const Bytes &pane = kEmptyPane, uint16_t kind = 4) {
  Settings s;
  s.kind = kind;
  s.presence = handvi::kHasTypeMap | handvi::kHasCode;
  const Bytes map = {
      0x00, 0x14, 0x00, 0x50, 0x00, 0x02,                          // cluster of 2, 20 bytes
      0x00, 0x0A, 0x20, 0x63, 0x00, 0x00, 0x01, 0x50, 0x00, 0x04,  // header, flag 0x20
      0x00, 0x04, 0x20, 0x03,                                      // I32 at 336, flag 0x20
  };
  Writer defaults;
  defaults.Zeros(336).Be32(value);
  return ResourceFile("ZRIN", {
                                  {"ZRSR", 0, ZRSR(s)},
                                  {"CPTM", 0, pane},
                                  {"DSTM", 0, map},
                                  {"DFDS", 0, defaults.Done()},
                                  {"VICD", 0, CodeBlock(code)},
                                  {"LIvi", 0, LinkInfo(kind == 6 ? "ZRCC" : "ZRIN", name)},
                                  {"LIds", 0, LinkInfo("VIDS", name, dataSpaceLinks)},
                              });
}

class VILoadBytesTest : public VILoadFromScratchTest {
 protected:
  static void Unload(VI *vi) {
    if (!vi) return;
    (void)RemoveFromTestSet(vi);
    DisposeInstrument(vi, 1);
  }
  // Loads the bytes twice, the second time between two readings of what
  // is live (the first fills what the engine caches once; the file is
  // opened outside the readings); check sees each load's status, VI and
  // error, and the VI is disposed after it. Growth is one failure.
  void ExpectLoadLeavesNothing(const std::string &name, const Bytes &bytes, uInt32 flags,
                               const std::function<void(int32, VI *, MgErr)> &check) {
    for (int round = 0; round < 2; ++round) {
      const Opened o = OpenForLoad(name, bytes);
      const LiveMemory before = ReadLiveMemory();
      VI *vi = nullptr;
      MgErr err = -1;
      const int32 status = LoadOpened(o, name, flags, &vi, &err);
      check(status, vi, err);
      Unload(vi);
      const std::string growth = LiveMemoryGrowth(before, ReadLiveMemory());
      if (round == 1 && !growth.empty()) ADD_FAILURE() << "leaked:" << growth;
    }
  }
};

TEST_F(VILoadBytesTest, DefaultsAreReadForTheFlaggedElementsOnlyDepthFirst) {
  VI *vi = nullptr;
  MgErr err = -1;
  ASSERT_EQ(LoadBytes("flags.vi", DataOnlyVI("flags.vi", FlaggedMap(), kFlaggedDefaults), kLoadNoAlert, &vi, &err),
            kLoadStatusLoaded);
  EXPECT_EQ(err, kErrNone);
  ASSERT_NE(vi, nullptr);
  ASSERT_NE(vi->dataSpace, nullptr);
  UPtr ds = *vi->dataSpace;
  EXPECT_EQ(DSGetHandleSize(vi->dataSpace), 360);
  EXPECT_EQ(Word(ds, 336), 0x11223344u) << "flagged";
  EXPECT_EQ(Word(ds, 340), 0u) << "unflagged";
  EXPECT_EQ(Word(ds, 344), 0u) << "unflagged, inside the unflagged cluster";
  EXPECT_EQ(Word(ds, 348), 0x55667788u) << "flagged, inside the unflagged cluster";
  EXPECT_EQ(Text(DSField<LStrHandle>(ds, 352)), "abc");
  EXPECT_EQ(Word(ds, 356), 0u) << "flagged with 0x08: its type's default";
}

// Flag 0x08 on the top cluster: no stream exists, every flagged element
// also has 0x08 (its default is its type's), and a stream that is there
// anyway is not read; every element holds its type's default.
TEST_F(VILoadBytesTest, ATopClusterFlaggedWithoutAStreamHoldsTheTypesDefaults) {
  struct Case {
    const char *what;
    std::optional<Bytes> defaults;
  };
  const Case cases[] = {{"no 'DFDS'", std::nullopt}, {"a 'DFDS' all the same", kFlaggedDefaults}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VI *vi = nullptr;
    MgErr err = -1;
    ASSERT_EQ(LoadBytes("none.vi", DataOnlyVI("none.vi", FlaggedMap(0x08, 0x28), c.defaults), kLoadNoAlert, &vi, &err),
              kLoadStatusLoaded);
    EXPECT_EQ(err, kErrNone);
    ASSERT_NE(vi, nullptr);
    ASSERT_NE(vi->dataSpace, nullptr);
    UPtr ds = *vi->dataSpace;
    EXPECT_EQ(DSGetHandleSize(vi->dataSpace), 360);
    for (uInt32 offset : {336u, 340u, 344u, 348u, 356u}) EXPECT_EQ(Word(ds, offset), 0u) << offset;
    EXPECT_EQ(Text(DSField<LStrHandle>(ds, 352)), "");
    Unload(vi);
  }
}

// A stream of another length than its flagged elements need: a short
// one is reported and the build goes on, the element the stream does not
// hold whole keeping its type's default, until a later stored element
// meets the overrun stream and fails the build; the rest of a longer one
// is not read. Elements flagged as stored under a top cluster flagged as having
// no stream cannot be built: the stream present is not read and the load
// fails. Nothing any of them leaves behind.
TEST_F(VILoadBytesTest, AStreamOfAnotherLengthLoadsWhatItHoldsOrFailsCleanly) {
  struct Case {
    const char *what;
    Bytes map, defaults;
    bool loads;
    uInt32 first, nested;
    std::string text;
  };
  const Bytes cutString(kFlaggedDefaults.begin(), kFlaggedDefaults.end() - 2);
  const Bytes noString(kFlaggedDefaults.begin(), kFlaggedDefaults.begin() + 8);
  const Bytes halfWord(kFlaggedDefaults.begin(), kFlaggedDefaults.begin() + 2);
  Bytes longer = kFlaggedDefaults;
  longer.insert(longer.end(), {0xEE, 0xEE, 0xEE, 0xEE});
  const Case cases[] = {
      {"the string's bytes cut short", FlaggedMap(), cutString, true, 0x11223344, 0x55667788, ""},
      {"the string missing", FlaggedMap(), noString, true, 0x11223344, 0x55667788, ""},
      {"half the first word", FlaggedMap(), halfWord, false, 0, 0, ""},
      {"empty", FlaggedMap(), {}, false, 0, 0, ""},
      {"four bytes more", FlaggedMap(), longer, true, 0x11223344, 0x55667788, "abc"},
      {"a stream under a top cluster flagged as having none", FlaggedMap(0x08), kFlaggedDefaults, false, 0, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ExpectLoadLeavesNothing("len.vi", DataOnlyVI("len.vi", c.map, c.defaults), kLoadNoAlert,
                            [&](int32 status, VI *vi, MgErr err) {
      if (!c.loads) {
        EXPECT_EQ(status, kLoadStatusFailed);
        EXPECT_EQ(err, kErrVINotLoaded);
        EXPECT_EQ(vi, nullptr);
        EXPECT_EQ(TestSetHead(), nullptr);
        return;
      }
      ASSERT_EQ(status, kLoadStatusLoaded);
      ASSERT_NE(vi, nullptr);
      UPtr ds = *vi->dataSpace;
      EXPECT_EQ(Word(ds, 336), c.first);
      EXPECT_EQ(Word(ds, 348), c.nested);
      EXPECT_EQ(Text(DSField<LStrHandle>(ds, 352)), c.text);
      for (uInt32 offset : {340u, 344u, 356u}) EXPECT_EQ(Word(ds, offset), 0u) << offset;
    });
  }
}

Bytes ViLoadBytesPanelVI() {
  Settings s;
  s.instrState = handvi::kNeedsCompiling;
  return ResourceFile("ZRIN", {
                                  {"ZRSR", 0, ZRSR(s)},
                                  {"CPTM", 0, kEmptyPane},
                                  {"FPHP", 0, handvi::PanelHeap()},
                                  {"LIfp", 0, LinkInfo("FPHP", "panel.vi")},
                                  {"DTHP", 0, handvi::TypeHeap()},
                                  {"LIvi", 0, LinkInfo("ZRIN", "panel.vi")},
                              });
}

TEST_F(VILoadBytesTest, ThePanelsRootRecordAndTypeHeapAreReadAsStored) {
  VI *vi = nullptr;
  ASSERT_EQ(LoadBytes("panel.vi", ViLoadBytesPanelVI(), kLoadPanelHeap | kLoadNoAlert, &vi, nullptr), kLoadStatusLoaded);
  ASSERT_NE(vi, nullptr);
  ObjHeap heap = vi->fpHeap;
  ASSERT_NE(heap, nullptr);
  UPtr base = reinterpret_cast<UPtr>(*heap);
  uInt32 root = 0;
  std::memcpy(&root, base + 8, 4);
  ASSERT_EQ(root, 68u);
  EXPECT_EQ(Word(base, root + 0), handvi::kFrontPanel) << "the top object";
  int16 saved[6];
  std::memcpy(saved, base + root + 56, sizeof saved);
  EXPECT_EQ(std::vector<int16>(saved, saved + 6), (std::vector<int16>{10, 20, 110, 220, 5, 6}));
  EXPECT_EQ(Word(base, handvi::kFrontPanel), 0x00000001u) << "the top object loaded";
  const TypeDesc *td = FindTypeIDTD(heap, 1, 0);
  ASSERT_NE(td, nullptr);
  EXPECT_EQ(Bytes(td, td + 4), Bytes({4, 0, 3, 0})) << "type ID 1, an I32, in machine order";
}

TEST_F(VILoadBytesTest, AVIWithoutAnIconGetsACopyOfTheDefaultIcon) {
  VI *vi = nullptr;
  ASSERT_EQ(LoadBytes("panel.vi", ViLoadBytesPanelVI(), kLoadPanelHeap | kLoadNoAlert, &vi, nullptr), kLoadStatusLoaded);
  ASSERT_NE(vi, nullptr);
  ASSERT_NE(vi->icon, 0);
  UHandle member = IIconFamilyMember(vi->icon, 0);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(Bytes(*member, *member + AZGetHandleSize(member)), kDefaultIconBits);
}

// The callee: connectors {I32, I32}, a data space and code.
const Bytes kCalleePane = {
    0x00, 0x0E, 0x00, 0x50, 0x00, 0x02,  // cluster of 2, 14 bytes
    0x00, 0x04, 0x00, 0x03,              // I32
    0x00, 0x04, 0x00, 0x03,              // I32
};

Bytes CallerVI() {
  Settings s;
  s.presence = handvi::kHasTypeMap | handvi::kHasCode;
  const Bytes map = {
      0x00, 0x14, 0x00, 0x50, 0x00, 0x02,                          // cluster of 2, 20 bytes
      0x00, 0x0A, 0x20, 0x63, 0x00, 0x00, 0x01, 0x50, 0x00, 0x04,  // header, flag 0x20
      0x00, 0x04, 0x20, 0x03,                                      // I32 at 336, flag 0x20: the callee's data space
  };
  return ResourceFile("ZRIN", {
                                  {"ZRSR", 0, ZRSR(s)},
                                  {"CPTM", 0, kEmptyPane},
                                  {"DSTM", 0, map},
                                  {"DFDS", 0, Bytes(340, 0)},
                                  {"VICD", 0, CodeBlock(handvi::ReturnZeroCode())},
                                  {"LIvi", 0, LinkInfo("ZRIN", "caller.vi", {{"ZRIN", "callee.vi", {}, kCalleePane}})},
                                  {"LIds", 0, LinkInfo("VIDS", "caller.vi", {{"VIDS", "callee.vi", {336}, {}}})},
                              });
}

TEST_F(VILoadBytesTest, ACallerLoadsItsSubVIAndHoldsItsDataSpace) {
  WriteBytes("callee.vi", CodeVI("callee.vi", handvi::ReturnZeroCode(), 0, {}, kCalleePane));
  VI *caller = nullptr;
  ASSERT_EQ(LoadBytes("caller.vi", CallerVI(), kLoadNoAlert, &caller, nullptr), kLoadStatusLoaded);
  ASSERT_NE(caller, nullptr);
  VI *callee = TestSetHead();
  ASSERT_NE(callee, nullptr);
  ASSERT_NE(callee, caller);
  EXPECT_EQ(NameOfVI(callee), "callee.vi");
  ASSERT_EQ(caller->subVIs.Count(), 1);
  EXPECT_EQ(*caller->subVIs.At(0), callee);
  EXPECT_EQ(caller->viFlags & kVIBadSubVI, 0u) << "the connector panes agree";
  ASSERT_NE(callee->dataSpace, nullptr);
  EXPECT_EQ(Word(*caller->dataSpace, 336), uInt32(uintptr_t(*callee->dataSpace)));
}

// The platform word at 4 in a header tagged "code" at 20, else at 16.
TEST_F(VILoadBytesTest, BothCodeHeadersAreReadForTheirPlatform) {
  struct Case {
    const char *what;
    bool olderHeader;
    const char *platform;
    bool loads;
  };
  const Case cases[] = {
      {"current header", false, "i386", true},
      {"older header", true, "i386", true},
      {"current header, another processor", false, "ppc ", false},
      {"older header, another processor", true, "ppc ", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CodeParts code = handvi::ReturnZeroCode();
    code.olderHeader = c.olderHeader;
    std::memcpy(code.platform, c.platform, 5);
    VI *vi = nullptr;
    MgErr err = -1;
    const int32 status = LoadBytes("code.vi", CodeVI("code.vi", code, 7), kLoadNoAlert, &vi, &err);
    if (!c.loads) {
      EXPECT_EQ(status, kLoadStatusFailed);
      EXPECT_EQ(err, kErrVINotLoaded);
      EXPECT_EQ(vi, nullptr);
      continue;
    }
    ASSERT_EQ(status, kLoadStatusLoaded);
    ASSERT_NE(vi, nullptr);
    ASSERT_NE(vi->code, nullptr) << "the code was taken";
    EXPECT_EQ(Word(vi->code->writable, ZR_CODE_SELF), uInt32(vi->code->address)) << "activated";
    EXPECT_EQ(Word(*vi->dataSpace, 336), 7u);
    EXPECT_EQ(vi->viFlags & kVICompileBad, 0u);
    Unload(vi);
  }
}

// The top-level VI's layout record names its parameter table's area by
// type index; the engine places the table there. An index past the map
// leaves the data space without a table.
TEST_F(VILoadBytesTest, TheLayoutRecordPlacesTheParameterTableByTypeIndex) {
  struct Case {
    const char *what;
    int32_t index;
    bool table;
  };
  const Case cases[] = {{"its area", 2, true}, {"past the map", 5, false}, {"far past the map", 0x7FFF, false},
                        {"negative", -1, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ExpectLoadLeavesNothing("run.vi", handvi::RunnableVI(c.index), kLoadNoAlert, [&](int32 status, VI *vi, MgErr) {
      ASSERT_EQ(status, kLoadStatusLoaded);
      ASSERT_NE(vi, nullptr);
      UPtr ds = *vi->dataSpace;
      EXPECT_EQ(DSGetHandleSize(vi->dataSpace), int32(handvi::kRunDataSpaceSize));
      EXPECT_EQ(Word(ds, handvi::kRunSource), handvi::kRunSourceDefault);
      uInt32 *table = DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE);
      if (c.table) {
        EXPECT_EQ(table, reinterpret_cast<uInt32 *>(ds + handvi::kRunParamTable));
        EXPECT_EQ(Word(ds, handvi::kRunParamTable + ZR_PTAB_TAG), FourCharTag("PTAB"));
        EXPECT_EQ(Word(ds, handvi::kRunParamTable + ZR_PTAB_VI), uInt32(uintptr_t(vi)));
      } else {
        EXPECT_EQ(table, nullptr);
      }
    });
  }
}

// Code whose initialiser lies past the end of its block cannot be
// initialised: the load fails, or the VI is marked as not runnable.
TEST_F(VILoadBytesTest, AnInitialiserPastTheCodeBlockIsNotReportedAsSound) {
  for (uint32_t initialiser : {0x10000u, 0xFFFFFFF0u}) {
    SCOPED_TRACE(initialiser);
    CodeParts code = handvi::ReturnZeroCode();
    code.initialiser = initialiser;
    VI *vi = nullptr;
    MgErr err = -1;
    const int32 status = LoadBytes("init.vi", CodeVI("init.vi", code), kLoadNoAlert, &vi, &err);
    if (status == kLoadStatusFailed) {
      EXPECT_EQ(err, kErrVINotLoaded);
      EXPECT_EQ(vi, nullptr);
      continue;
    }
    ASSERT_NE(vi, nullptr);
    EXPECT_NE(vi->viFlags & kVICompileBad, 0u) << "loaded as sound";
    Unload(vi);
  }
}

// A control (kind 6) under the name of a VI already loaded: its own public
// ("ZRCC") is new, but its 'LIds' names the data-space public that the VI
// made, so its data-space links cannot be made. The load fails, or the
// control is marked bad and the slot of its link does not keep the value
// its defaults stream stored there.
TEST_F(VILoadBytesTest, ADataSpacePublicAlreadyPresentDoesNotLoadAsSound) {
  WriteBytes("callee.vi", CodeVI("callee.vi", handvi::ReturnZeroCode(), 0, {}, kCalleePane));
  const std::vector<LinkEntry> links = {{"VIDS", "callee.vi", {336}, {}}};
  VI *first = nullptr;
  ASSERT_EQ(LoadBytes("first.vi", CodeVI("first.vi", handvi::ReturnZeroCode(), 0xDEADBEEF, links), kLoadNoAlert,
                      &first, nullptr),
            kLoadStatusLoaded);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(Word(*first->dataSpace, 336), 0xDEADBEEFu) << "the first one's link was made";

  const Bytes control = CodeVI("first.vi", handvi::ReturnZeroCode(), 0xDEADBEEF, links, kEmptyPane, 6);
  VI *vi = nullptr;
  MgErr err = -1;
  const int32 status = LoadBytes("first.vi", control, kLoadNoAlert, &vi, &err);
  if (status == kLoadStatusFailed) {
    EXPECT_EQ(err, kErrVINotLoaded);
    EXPECT_EQ(vi, nullptr);
    return;
  }
  ASSERT_NE(vi, nullptr);
  EXPECT_NE(vi->viFlags & (kVICompileBad | kVIBadSubVI), 0u) << "loaded as sound";
  EXPECT_NE(Word(*vi->dataSpace, 336), 0xDEADBEEFu) << "the slot keeps the stored value";
}

}  // namespace
