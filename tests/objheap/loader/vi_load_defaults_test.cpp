// The default data space of a loaded VI, from data-space maps ('DSTM') and
// defaults streams ('DFDS') written here byte by byte: the stream holds
// only the elements flagged 0x20 and not 0x08, depth-first, with nothing
// between them; the header and every other element take their types'
// defaults. A stream that ends inside its last stored element loads with
// that element at its default; one that ends before a stored element
// fails with load error 15. Every load, sound or not, leaves the memory
// zones as it found them once its VI is gone.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/link_info_builder.h"
#include "tests/objheap/loader/vi_load_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {

using vifix::LinkInfoBytes;
using vifix::VIBuilder;

// Stored descriptors, big-endian: size, flags, code, then the body.
#define HEADER 0x00, 0x0A, 0x00, 0x63, 0x00, 0x00, 0x01, 0x50, 0x00, 0x04  // opaque, 336 bytes, aligned to 4
#define I32 0x00, 0x04, 0x00, 0x03                                         // no default of its own
#define I32_STORED 0x00, 0x04, 0x20, 0x03                                  // 0x20: a default of its own
#define I32_AT_DEFAULT 0x00, 0x04, 0x28, 0x03  // 0x20 and 0x08: its own default is the type's
#define STRING_STORED 0x00, 0x08, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0xFF  // 0x20, a string of no bound

// header, I32, I32 0x20, I32 0x20|0x08, I32 0x20
const Bytes kFlagged = {0x00, 0x20, 0x00, 0x50, 0x00, 0x05,  // 32 bytes, a cluster of 5
                        HEADER, I32, I32_STORED, I32_AT_DEFAULT, I32_STORED};
// header, I32 0x20, {I32, I32 0x20} without 0x20 of its own, I32 0x20
const Bytes kNested = {0x00, 0x26, 0x00, 0x50, 0x00, 0x04,  // 38 bytes, a cluster of 4
                       HEADER, I32_STORED,
                       0x00, 0x0E, 0x00, 0x50, 0x00, 0x02,  // 14 bytes, a cluster of 2
                       I32, I32_STORED, I32_STORED};
// header, string 0x20, I32 0x20
const Bytes kStringFirst = {0x00, 0x1C, 0x00, 0x50, 0x00, 0x03, HEADER, STRING_STORED, I32_STORED};
// header, I32 0x20, string 0x20
const Bytes kStringLast = {0x00, 0x1C, 0x00, 0x50, 0x00, 0x03, HEADER, I32_STORED, STRING_STORED};
// header, three I32 0x20
const Bytes kThreeStored = {0x00, 0x1C, 0x00, 0x50, 0x00, 0x04, HEADER, I32_STORED, I32_STORED, I32_STORED};
// Flag 0x08 on the map (0x800 of its type word): no stream. header, I32
// and a string, neither stored.
const Bytes kNoStream = {0x00, 0x1C, 0x08, 0x50, 0x00, 0x03,
                         HEADER, I32, 0x00, 0x08, 0x00, 0x30, 0xFF, 0xFF, 0xFF, 0xFF};
// No stream, yet one or two elements flagged 0x20.
const Bytes kNoStreamOneStored = {0x00, 0x14, 0x08, 0x50, 0x00, 0x02, HEADER, I32_STORED};
const Bytes kNoStreamTwoStored = {0x00, 0x18, 0x08, 0x50, 0x00, 0x03, HEADER, I32_STORED, I32_STORED};

#undef HEADER
#undef I32
#undef I32_STORED
#undef I32_AT_DEFAULT
#undef STRING_STORED

const Bytes kViLoadDefaultsEmptyPane = {0x00, 0x06, 0x00, 0x50, 0x00, 0x00};

// A VI without code (it needs compiling) whose data space is the map, with
// the stream as 'DFDS' when there is one.
Bytes VIWith(const Bytes &map, const std::optional<Bytes> &stream) {
  vifix::VISettings settings;
  settings.instrState = vifix::kCompileNeeded;
  VIBuilder vi;
  vi.Settings(settings)
      .ExplicitPresence(vifix::kHasDataSpaceMap)
      .ConnectorPane(kViLoadDefaultsEmptyPane)
      .DataSpaceMap(map)
      .VILinks(LinkInfoBytes({{"ZRIN", "d.vi", {}, {}}}))
      .DataSpaceLinks(LinkInfoBytes({{"VIDS", "d.vi", {}, {}}}));
  if (stream) vi.DefaultData(*stream);
  return vi.Build();
}

int32 WordAt(const VI *vi, int32 offset) {
  int32 v = 0;
  std::memcpy(&v, *vi->dataSpace + offset, 4);
  return v;
}

// The string handle at the offset as text; "(none)" for a null handle.
std::string TextAt(const VI *vi, int32 offset) {
  LStrHandle s = nullptr;
  std::memcpy(&s, *vi->dataSpace + offset, 4);
  if (!s) return "(none)";
  return std::string(reinterpret_cast<const char *>(LStrBuf(*s)), size_t(LStrLen(*s)));
}

class VILoadDefaultsTest : public VILoadTest {
 protected:
  // Loads the file once to fill what the engine caches once, then again
  // between two readings of the live memory; check runs on the second VI
  // (null after a failed load) before it is disposed. Returns the second
  // load's status and its debug output in *log.
  int32 LoadAndCheck(const Bytes &file, MgErr *err, const std::function<void(VI *)> &check,
                     std::string *log = nullptr) {
    VI *vi = nullptr;
    if (LoadBytes("d.vi", file, kLoadNoAlert, &vi, err) != kLoadStatusFailed && vi) DisposeInstrument(vi, 1);
    CleanUpTestSet(0);
    SweepLinkerNames();
    const Opened o = OpenForLoad("d.vi", file);
    const LiveMemory before = ReadLiveMemory();
    vi = nullptr;
    int32 status = kLoadStatusFailed;
    const std::string text = CaptureDebugOutput([&] { status = LoadOpened(o, "d.vi", kLoadNoAlert, &vi, err); });
    if (log) *log = text;
    check(vi);
    if (vi) DisposeInstrument(vi, 1);
    CleanUpTestSet(0);
    SweepLinkerNames();
    EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "");
    return status;
  }
};

// Sound maps and streams: each stored element read where the stream says,
// every other one at its type's default.
TEST_F(VILoadDefaultsTest, StoredElementsAreReadDepthFirstAndTheRestTakeTheirDefaults) {
  const struct Case {
    const char *what;
    Bytes map;
    std::optional<Bytes> stream;
    std::vector<int32> words;  // from offset 336
  } cases[] = {
      {"flagged and unflagged elements", kFlagged, Bytes{0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x07},
       {0, 42, 0, 7}},
      {"a nested cluster without 0x20 whose inner element has it", kNested,
       Bytes{0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04}, {1, 0, 3, 4}},
      {"a stream longer than its stored elements",  // the extra bytes are ignored
       kFlagged, Bytes{0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x07, 0xEE, 0xEE, 0xEE, 0xEE}, {0, 42, 0, 7}},
      {"a map flagged 0x08: no stream", kNoStream, std::nullopt, {0}},
      {"a map flagged 0x08 beside a 'DFDS' that is not read", kNoStream, Bytes{0x00, 0x00, 0x00, 0x05}, {0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MgErr err = 1;
    const int32 status = LoadAndCheck(VIWith(c.map, c.stream), &err, [&](VI *vi) {
      ASSERT_NE(vi, nullptr);
      ASSERT_NE(vi->dataSpace, nullptr);
      for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(WordAt(vi, 336 + 4 * int32(i)), c.words[i]) << i;
      EXPECT_EQ(DSField<VI *>(*vi->dataSpace, ZR_DS_VI), vi) << "the header set after the build";
    });
    EXPECT_EQ(status, kLoadStatusLoaded);
    EXPECT_EQ(err, kErrNone);
  }
}

TEST_F(VILoadDefaultsTest, AStoredStringIsReadBetweenItsNeighbours) {
  const Bytes stream = {0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c',  // "abc"
                        0x00, 0x00, 0x00, 0x09};                 // 9
  MgErr err = 1;
  EXPECT_EQ(LoadAndCheck(VIWith(kStringFirst, stream), &err,
                         [](VI *vi) {
                           ASSERT_NE(vi, nullptr);
                           EXPECT_EQ(TextAt(vi, 336), "abc");
                           EXPECT_EQ(WordAt(vi, 340), 9);
                         }),
            kLoadStatusLoaded);
  EXPECT_EQ(err, kErrNone);
}

// A stream that ends inside its last stored element: reported, and the
// element keeps its type's default (a string holds no handle of the
// failed read, which the disposal would free a second time).
TEST_F(VILoadDefaultsTest, AStreamEndingInsideItsLastElementLoadsThatElementAtItsDefault) {
  const struct Case {
    const char *what;
    Bytes map;
    Bytes stream;
    int32 word;  // the word read before the short one, at 336 + wordAt
    int32 wordAt;
    int32 shortAt;  // the element left at its default
  } cases[] = {
      {"an I32 cut after two of its bytes", kFlagged, {0x00, 0x00, 0x00, 0x2A, 0x00, 0x00}, 42, 4, 12},
      {"an I32 missing whole", kFlagged, {0x00, 0x00, 0x00, 0x2A}, 42, 4, 12},
      {"a string cut inside its text", kStringLast, {0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x05, 'a', 'b'}, 9, 0,
       4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MgErr err = 1;
    std::string log;
    const int32 status = LoadAndCheck(
        VIWith(c.map, c.stream), &err,
        [&](VI *vi) {
          ASSERT_NE(vi, nullptr);
          EXPECT_EQ(WordAt(vi, 336 + c.wordAt), c.word);
          if (c.map == kStringLast) {
            const std::string text = TextAt(vi, 336 + c.shortAt);
            EXPECT_TRUE(text == "(none)" || text.empty()) << text;
          } else {
            EXPECT_EQ(WordAt(vi, 336 + c.shortAt), 0);
          }
        },
        &log);
    EXPECT_EQ(status, kLoadStatusLoaded);
    EXPECT_EQ(err, kErrNone);
    EXPECT_NE(log.find("BuildDefClustData: sz=-1?"), std::string::npos) << log;
  }
}

// A stored element met after the stream ran out fails the build: load
// error 15, and every handle placed before (a string's) freed.
TEST_F(VILoadDefaultsTest, AStoredElementAfterTheStreamRanOutFailsWith15) {
  const struct Case {
    const char *what;
    Bytes map;
    std::optional<Bytes> stream;
  } cases[] = {
      {"three stored I32 and one in the stream", kThreeStored, Bytes{0x00, 0x00, 0x00, 0x01}},
      {"three stored I32 and an empty stream", kThreeStored, Bytes{}},
      {"a string cut short before a stored I32", kStringFirst, Bytes{0x00, 0x00, 0x00, 0x05, 'a', 'b'}},
      {"three stored I32 and a stream ending inside the second", kThreeStored,
       Bytes{0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
      {"a map flagged 0x08 with two elements flagged 0x20", kNoStreamTwoStored, std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MgErr err = 0;
    EXPECT_EQ(LoadAndCheck(VIWith(c.map, c.stream), &err, [](VI *vi) { EXPECT_EQ(vi, nullptr); }),
              kLoadStatusFailed);
    EXPECT_EQ(err, LoadErrorToMgErr(15));
  }
}

// Without a stream an element flagged 0x20 is read from nothing: the one
// element is reported and keeps its default.
TEST_F(VILoadDefaultsTest, AMapWithoutStreamLoadsItsOneFlaggedElementAtItsDefault) {
  MgErr err = 1;
  std::string log;
  EXPECT_EQ(LoadAndCheck(
                VIWith(kNoStreamOneStored, Bytes{0x00, 0x00, 0x00, 0x05}), &err,
                [](VI *vi) {
                  ASSERT_NE(vi, nullptr);
                  EXPECT_EQ(WordAt(vi, 336), 0) << "'DFDS' is not read";
                },
                &log),
            kLoadStatusLoaded);
  EXPECT_EQ(err, kErrNone);
  EXPECT_NE(log.find("BuildDefClustData: sz=-1?"), std::string::npos) << log;
}

}  // namespace

#undef HEADER
#undef I32
#undef I32_STORED
#undef I32_AT_DEFAULT
#undef STRING_STORED
