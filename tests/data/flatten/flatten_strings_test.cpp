// String arrays and clusters holding strings: flattened against bytes
// written by hand; read into empty values, with one handle made per
// string that has bytes, and into existing values larger and smaller,
// whose handles are kept; and cut short at every byte, each cut failing
// with the error of the datum it falls in.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/flat_builder.h"
#include "tests/data/data_fixture.h"
#include "tests/data/flatten/flat_round_trip.h"
#include "tests/support/leak_check.h"
#include "zr/flatten.h"
#include "zr/output_buf.h"
#include "zr/streams.h"

namespace {

using namespace tdb;
using FlattenStringsTest = DataTest;
using Texts = std::vector<std::string>;

// A 1-D string array holding the texts.
UHandle StringArray(const Texts &texts) {
  UHandle h = DSNewHClr(4 + 4 * texts.size());
  const int32 count = int32(texts.size());
  std::memcpy(*h, &count, 4);
  for (size_t i = 0; i < texts.size(); ++i) Store(*h + 4 + 4 * i, StringHandle(texts[i]));
  return h;
}

std::string TextOf(UHandle h) {
  return h ? std::string(reinterpret_cast<const char *>(*h + 4), size_t(Load<int32>(*h))) : "";
}

Texts TextsOf(UHandle array) {
  Texts out;
  for (int32 i = 0; array && i < Load<int32>(*array); ++i) out.push_back(TextOf(Load<UHandle>(*array + 4 + 4 * i)));
  return out;
}

flat::Bytes FlatOf(const Texts &texts) {
  flat::Builder b;
  b.I32(int32_t(texts.size()));
  for (const std::string &t : texts) b.Str(t);
  return b.Done();
}

MemCounters Counters() {
  MemCounters c;
  DSGetCounters(&c);
  return c;
}

TEST_F(FlattenStringsTest, StringArraysIntoEmptyValues) {
  const Bytes td = Array({-1}, Str()).Native();
  Texts many;
  for (int i = 0; i < 300; ++i) many.push_back(std::string(size_t(i % 40), char('a' + i % 26)));
  // count texts with bytes, but for those whose places are listed, which
  // are empty: around the 256 strings the reader sizes at once, with empty
  // strings where those batches end and start and a stretch of them longer
  // than one.
  auto texts = [](int count, std::vector<int> empty) {
    Texts out;
    for (int i = 0; i < count; ++i)
      out.push_back(std::find(empty.begin(), empty.end(), i) != empty.end() ? "" : std::string(size_t(1 + i % 5), 'k'));
    return out;
  };
  Texts longEmptyStretch = texts(700, {});
  std::fill(longEmptyStretch.begin() + 100, longEmptyStretch.begin() + 500, "");
  const std::vector<Texts> rows = {
      {},
      {""},
      {"", "", ""},
      {"a", "", "bc"},
      {std::string(100, 'x'), "", "y"},
      {"eight ch", "sixteen bytes ok", "seventeen bytes!!"},
      many,
      texts(255, {}),
      texts(256, {}),
      texts(257, {}),
      texts(513, {0, 255, 256, 511, 512}),
      texts(600, {254, 255, 257}),
      longEmptyStretch,
      // Blocks of the strings' handles that fill the 4 KiB slabs their
      // blocks are carved from to the last byte or one byte past it, and
      // strings too long to share one, between short ones.
      {std::string(2028, 'p'), std::string(2036, 'q'), "a"},
      {"", std::string(2028, 'p'), "", std::string(2036, 'q'), "", "a", "b"},
      {std::string(2029, 'p'), std::string(2036, 'q'), "a", "b"},
      {"a", "b", std::string(4080, 'r'), "c", "d"},
      {"a", "b", std::string(5000, 's'), "c", "d", "e"},
  };
  for (const Texts &texts : rows) {
    SCOPED_TRACE(texts.size());
    UHandle value = StringArray(texts);
    const flat::Bytes expected = FlatOf(texts);
    EXPECT_EQ(Flatten(TD(td), &value), expected);
    UHandle read = nullptr;
    const MemCounters before = Counters();
    int32 used = 0;
    ASSERT_EQ(Unflatten(expected, TD(td), &read, 0, &used), kErrNone);
    const MemCounters after = Counters();
    EXPECT_EQ(used, int32(expected.size()));
    EXPECT_EQ(TextsOf(read), texts);
    // The array once, then each string with bytes at its final size; empty
    // strings stay without a handle.
    int32 withBytes = 0;
    for (const std::string &t : texts) withBytes += !t.empty();
    EXPECT_EQ(after.handlesCreated - before.handlesCreated, (texts.empty() ? 0 : 1) + withBytes);
    EXPECT_EQ(after.resizes, before.resizes);
    EXPECT_EQ(DSHeapCheck(0), kErrNone);
    for (int32 i = 0; read && i < int32(texts.size()); ++i) {
      if (texts[size_t(i)].empty()) {
        EXPECT_EQ(Load<UHandle>(*read + 4 + 4 * i), nullptr);
      }
    }
    DeflateData(TD(td), &value, &value + 1);
    DeflateData(TD(td), &read, &read + 1);
  }
}

// Reading into a value that holds strings already: the strings present in
// both keep their handles, those past the new count go, those past the
// old count are made (empty ones stay without a handle).
TEST_F(FlattenStringsTest, StringArraysIntoExistingValues) {
  const Bytes td = Array({-1}, Str()).Native();
  struct Row {
    const char *what;
    Texts existing, incoming;
  };
  const std::vector<Row> rows = {
      {"larger, with longer strings", {"xxxxxxxxxxxxxxxxxxxxxxx", "yy", "zzz", "w", "v"}, {"a", "", "bcdefgh"}},
      {"smaller, with shorter strings", {"a"}, {"bbbbbbbbbbbbbbbbbbbbbbbb", "", "ccc", "dddd"}},
      {"as large, every string changing size", {"", "a", "bbbbbbbbbbb", "cc"}, {"1234", "", "56", "7890123456789"}},
      {"the same strings", {"same", "", "strings"}, {"same", "", "strings"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    ExpectNoLeak(row.what, [&] {
      UHandle value = StringArray(row.existing);
      std::vector<UHandle> kept;
      for (size_t i = 0; i < row.existing.size(); ++i) kept.push_back(Load<UHandle>(*value + 4 + 4 * i));
      const MemCounters before = Counters();
      ASSERT_EQ(Unflatten(FlatOf(row.incoming), TD(td), &value), kErrNone);
      const MemCounters after = Counters();
      EXPECT_EQ(TextsOf(value), row.incoming);
      const size_t both = std::min(row.existing.size(), row.incoming.size());
      for (size_t i = 0; i < both; ++i) EXPECT_EQ(Load<UHandle>(*value + 4 + 4 * i), kept[i]) << "string " << i;
      int32 made = 0;
      for (size_t i = both; i < row.incoming.size(); ++i) made += !row.incoming[i].empty();
      EXPECT_EQ(after.handlesCreated - before.handlesCreated, made);
      DeflateData(TD(td), &value, &value + 1);
    });
  }
}

// Clusters holding strings, with and without datums left to the walk.
TEST_F(FlattenStringsTest, ClustersHoldingStrings) {
  const Desc record = Cluster({Scalar(0x03), Str(), Scalar(0x0A), Str()});
  const Bytes td = Array({-1}, record).Native();
  UHandle value = DSNewHClr(4 + 3 * 20);
  Store<int32>(*value, 3);
  const Texts names = {"first", "", "third"}, units = {"V", "mA", ""};
  for (int32 i = 0; i < 3; ++i) {
    uInt8 *at = *value + 4 + 20 * i;
    Store<int32>(at, i - 1);
    Store(at + 4, StringHandle(names[size_t(i)]));
    Store(at + 8, i * 0.5);
    Store(at + 16, StringHandle(units[size_t(i)]));
  }
  flat::Builder expected;
  expected.Dims({3});
  for (int32 i = 0; i < 3; ++i) expected.I32(i - 1).Str(names[size_t(i)]).F64(i * 0.5).Str(units[size_t(i)]);
  EXPECT_EQ(Flatten(TD(td), &value), expected.Done());
  UHandle read = nullptr;
  ASSERT_EQ(Unflatten(expected.Done(), TD(td), &read), kErrNone);
  ASSERT_NE(read, nullptr);
  for (int32 i = 0; i < 3; ++i) {
    const uInt8 *at = *read + 4 + 20 * i;
    EXPECT_EQ(Load<int32>(at), i - 1);
    EXPECT_EQ(TextOf(Load<UHandle>(at + 4)), names[size_t(i)]);
    EXPECT_EQ(Load<double>(at + 8), i * 0.5);
    EXPECT_EQ(TextOf(Load<UHandle>(at + 16)), units[size_t(i)]);
  }
  // Read again into what the first read made: nothing new is made.
  const MemCounters before = Counters();
  ASSERT_EQ(Unflatten(expected.Done(), TD(td), &read), kErrNone);
  EXPECT_EQ(Counters().handlesCreated, before.handlesCreated);
  DeflateData(TD(td), &value, &value + 1);
  DeflateData(TD(td), &read, &read + 1);

  // An array between two strings is written and read by the walk.
  const Bytes mixed = Cluster({Scalar(0x02), Str(), Array({-1}, Scalar(0x03)), Str()}).Native();
  const flat::Bytes golden = flat::Builder().U16(7).Str("ab").Dims({2}).I32(5).I32(6).Str("cde").Done();
  uInt8 fields[14] = {};
  ASSERT_EQ(Unflatten(golden, TD(mixed), fields), kErrNone);
  EXPECT_EQ(Load<uint16_t>(fields), 7);
  EXPECT_EQ(TextOf(Load<UHandle>(fields + 2)), "ab");
  EXPECT_EQ(TextOf(Load<UHandle>(fields + 10)), "cde");
  EXPECT_EQ(Flatten(TD(mixed), fields), golden);
  DeflateData(TD(mixed), fields, fields + sizeof fields);
}

// Strings into a value where some hold handles and others do not: the
// handles held are kept (each string read into one counts as a resize,
// whether its size changes or not), one is made for every other string
// with bytes, and the texts come out right, across more strings than the
// reader sizes at once, around datums left to the walk, around numbers
// and in values of one string each. A value read in one pass up to a
// handle of another size is read again from its start, and its handles
// still count once each.
TEST_F(FlattenStringsTest, ValuesPartlyHoldingHandles) {
  // Element i's two strings, and what the value holds for each before
  // the read.
  enum Held { kNone, kSameSize, kOtherSize };
  const auto text = [](int32 i, int32 k) { return std::string(size_t((i * 5 + k * 3) % 19), char('a' + (i + k) % 26)); };
  const struct {
    const char *what;
    int32 count;
    Held (*held)(int32 i, int32 k);
    bool walked;          // an array of I32 between the two strings
    bool single = false;  // one string per value, as a string array holds
    bool number = false;  // an I32 between the two strings
  } rows[] = {
      {"none held, 400 values", 400, [](int32, int32) { return kNone; }, false},
      {"all held at their sizes", 400, [](int32, int32) { return kSameSize; }, false},
      {"all held, every seventh at another size", 400,
       [](int32 i, int32 k) { return (2 * i + k) % 7 == 3 ? kOtherSize : kSameSize; }, false},
      {"every third held", 400, [](int32 i, int32 k) { return (2 * i + k) % 3 == 0 ? kOtherSize : kNone; }, false},
      {"only the first string held", 300, [](int32 i, int32 k) { return k ? kNone : i % 2 ? kSameSize : kOtherSize; },
       false},
      {"the second half held", 600, [](int32 i, int32) { return i >= 300 ? kSameSize : kNone; }, false},
      {"none held, an array between", 300, [](int32, int32) { return kNone; }, true},
      {"every other held, an array between", 300,
       [](int32 i, int32 k) { return (i + k) % 2 ? kNone : i % 3 ? kSameSize : kOtherSize; }, true},
      {"all held at their sizes, a number between", 400, [](int32, int32) { return kSameSize; }, false, false, true},
      {"all held, every seventh at another size, a number between", 400,
       [](int32 i, int32 k) { return (2 * i + k) % 7 == 3 ? kOtherSize : kSameSize; }, false, false, true},
      {"the second half held, a number between", 600, [](int32 i, int32) { return i >= 300 ? kSameSize : kNone; },
       false, false, true},
      {"one string each, every third held", 400, [](int32 i, int32) { return i % 3 == 0 ? kOtherSize : kNone; },
       false, true},
      {"one string each, all held, every seventh at another size", 600,
       [](int32 i, int32) { return i % 7 == 3 ? kOtherSize : kSameSize; }, false, true},
      {"one string each, the second half held", 600, [](int32 i, int32) { return i >= 300 ? kSameSize : kNone; },
       false, true},
      // The first value, empty and without a handle, sets no kind.
      {"one string each, held from the second on", 300, [](int32 i, int32) { return i ? kSameSize : kNone; }, false,
       true},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    const Desc cluster = row.single   ? Cluster({Str()})
                         : row.walked ? Cluster({Str(), Array({-1}, Scalar(0x03)), Str()})
                         : row.number ? Cluster({Str(), Scalar(0x03), Str()})
                                      : Cluster({Str(), Str()});
    const Bytes td = Array({-1}, cluster).Native();
    const int32 size = row.single ? 4 : row.walked || row.number ? 12 : 8, second = row.walked || row.number ? 8 : 4;
    const int32 strings = row.single ? 1 : 2;
    flat::Builder flatBytes;
    flatBytes.Dims({row.count});
    for (int32 i = 0; i < row.count; ++i) {
      flatBytes.Str(text(i, 0));
      if (row.walked) flatBytes.Dims({1}).I32(i);
      if (row.number) flatBytes.I32(i * 3 - 7);
      if (!row.single) flatBytes.Str(text(i, 1));
    }
    ExpectNoLeak(row.what, [&] {
      UHandle value = DSNewHClr(size_t(4 + size * row.count));
      Store<int32>(*value, row.count);
      int32 held = 0, made = 0;
      std::vector<UHandle> kept;
      for (int32 i = 0; i < row.count; ++i)
        for (int32 k = 0; k < strings; ++k) {
          const int32 at = 4 + size * i + (k ? second : 0);
          const Held h = row.held(i, k);
          if (h == kNone) {
            made += !text(i, k).empty();
          } else {
            Store(*value + at, StringHandle(std::string(text(i, k).size() + (h == kOtherSize ? 5 : 0), '#')));
            ++held;
          }
          kept.push_back(Load<UHandle>(*value + at));
        }
      const MemCounters before = Counters();
      ASSERT_EQ(Unflatten(flatBytes.Done(), TD(td), &value), kErrNone);
      const MemCounters after = Counters();
      const int32 arrays = row.walked ? row.count : 0;
      EXPECT_EQ(after.handlesCreated - before.handlesCreated, made + arrays);
      EXPECT_EQ(after.resizes - before.resizes, held);
      for (int32 i = 0; i < row.count; ++i)
        for (int32 k = 0; k < strings; ++k) {
          const UHandle h = Load<UHandle>(*value + 4 + size * i + (k ? second : 0));
          ASSERT_EQ(TextOf(h), text(i, k)) << i << "/" << k;
          if (h) {
            ASSERT_EQ(DSGetHandleSize(h), int32(4 + text(i, k).size())) << i << "/" << k;
          }
          if (kept[size_t(strings * i + k)]) {
            EXPECT_EQ(h, kept[size_t(strings * i + k)]) << i << "/" << k;
          }
          if (row.walked && k == 0) {
            const UHandle numbers = Load<UHandle>(*value + 4 + size * i + 4);
            ASSERT_NE(numbers, nullptr);
            EXPECT_EQ(Load<int32>(*numbers + 4), i);
          }
          if (row.number && k == 0) {
            ASSERT_EQ(Load<int32>(*value + 4 + size * i + 4), i * 3 - 7) << i;
          }
        }
      DeflateData(TD(td), &value, &value + 1);
    });
  }
}

// Values of runs and strings over more strings than the reader sizes at
// once, so batches end inside values: numbers, enums clamped to their last
// item and texts come out right into an empty value, into the value that
// read made (its handles kept) and into one whose handles all have other
// sizes (kept too, and resized).
TEST_F(FlattenStringsTest, RunsBetweenStringsAcrossBatches) {
  // Str, I32, DBL, Str, U8, enum U8 of three items: 22 bytes in memory.
  const Bytes td =
      Array({-1}, Cluster({Str(), Scalar(0x03), Scalar(0x0A), Str(), Scalar(0x05), Enum(0x15, {"a", "b", "c"})}))
          .Native();
  constexpr int32 kCount = 700, kSize = 22;
  const auto text = [](int32 i, int32 k) { return std::string(size_t((i * 5 + k * 3) % 19), char('a' + (i + k) % 26)); };
  flat::Builder flatBytes;
  flatBytes.Dims({kCount});
  for (int32 i = 0; i < kCount; ++i)
    flatBytes.Str(text(i, 0)).I32(i * 3 - 7).F64(i * 0.25).Str(text(i, 1)).U8(uInt8(i)).U8(uInt8(i % 5));
  const flat::Bytes stream = flatBytes.Done();
  const auto expectValues = [&](UHandle value) {
    ASSERT_NE(value, nullptr);
    ASSERT_EQ(Load<int32>(*value), kCount);
    for (int32 i = 0; i < kCount; ++i) {
      const uInt8 *at = *value + 4 + kSize * i;
      ASSERT_EQ(TextOf(Load<UHandle>(at)), text(i, 0)) << i;
      ASSERT_EQ(Load<int32>(at + 4), i * 3 - 7) << i;
      ASSERT_EQ(Load<double>(at + 8), i * 0.25) << i;
      ASSERT_EQ(TextOf(Load<UHandle>(at + 16)), text(i, 1)) << i;
      ASSERT_EQ(at[20], uInt8(i)) << i;
      ASSERT_EQ(at[21], std::min(i % 5, 2)) << i;
    }
  };
  ExpectNoLeak("runs between strings", [&] {
    UHandle value = nullptr;
    ASSERT_EQ(Unflatten(stream, TD(td), &value), kErrNone);
    expectValues(value);
    std::vector<UHandle> kept;
    for (int32 i = 0; i < 2 * kCount; ++i) kept.push_back(Load<UHandle>(*value + 4 + kSize * (i / 2) + 16 * (i % 2)));
    MemCounters before = Counters();
    ASSERT_EQ(Unflatten(stream, TD(td), &value), kErrNone);
    EXPECT_EQ(Counters().handlesCreated, before.handlesCreated);
    expectValues(value);
    for (int32 i = 0; i < 2 * kCount; ++i)
      ASSERT_EQ(Load<UHandle>(*value + 4 + kSize * (i / 2) + 16 * (i % 2)), kept[size_t(i)]) << i;
    // Every string held at another size, empty ones too.
    for (int32 i = 0; i < 2 * kCount; ++i) {
      uInt8 *slot = *value + 4 + kSize * (i / 2) + 16 * (i % 2);
      DSDisposeHandle(Load<UHandle>(slot));
      Store(slot, StringHandle(std::string(text(i / 2, i % 2).size() + 3, '#')));
      kept[size_t(i)] = Load<UHandle>(slot);
    }
    before = Counters();
    ASSERT_EQ(Unflatten(stream, TD(td), &value), kErrNone);
    EXPECT_EQ(Counters().handlesCreated, before.handlesCreated);
    expectValues(value);
    for (int32 i = 0; i < 2 * kCount; ++i)
      ASSERT_EQ(Load<UHandle>(*value + 4 + kSize * (i / 2) + 16 * (i % 2)), kept[size_t(i)]) << i;
    DeflateData(TD(td), &value, &value + 1);
  });
}

// Records {I32, Str, DBL, Str} read into an empty value, in both byte
// orders, their strings' blocks made slab by slab: values whose strings
// fill a 4 KiB slab to its last byte or one byte past it, strings too long
// to share a slab, empty strings between, and a value holding a handle
// already. Numbers and texts come out right, each string with bytes gets
// one handle of its size, empty ones none, and the zone stays sound.
TEST_F(FlattenStringsTest, RecordsOfStringsIntoEmptyValuesAcrossSlabs) {
  const Bytes td = Array({-1}, Cluster({Scalar(0x03), Str(), Scalar(0x0A), Str()})).Native();
  constexpr int32 kSize = 20;
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const auto text = [](size_t n, char c) { return std::string(n, c); };
  Pairs many;
  for (int32 i = 0; i < 700; ++i)
    many.push_back({text(size_t(i * 7 % 31), char('a' + i % 26)), text(size_t(i * 5 % 23), char('A' + i % 26))});
  Pairs afterLong = {{"a", "b"}, {"c", text(5000, 's')}};
  afterLong.insert(afterLong.end(), many.begin(), many.begin() + 300);
  // A slab's blocks take 4088 bytes; a block is its string's 4 count
  // bytes, an 8-byte header and its letters, rounded up to 8 bytes.
  const struct {
    const char *what;
    Pairs values;
    int32 held = -1;  // a value whose first string's slot holds a handle already
  } rows[] = {
      {"two values filling a slab", {{"a", "b"}, {text(2020, 'p'), text(2012, 'q')}, {"c", "d"}}},
      {"two values one byte over a slab", {{"a", "b"}, {text(2021, 'p'), text(2012, 'q')}, {"c", "d"}}},
      {"one value filling a slab", {{text(2028, 'p'), text(2036, 'q')}, {"a", "b"}, {"c", "d"}}},
      {"one value one byte over a slab", {{text(2029, 'p'), text(2036, 'q')}, {"a", "b"}, {"c", "d"}}},
      {"a string too long to share a slab, then many", afterLong},
      {"empty strings between", {{"", ""}, {"a", ""}, {"", "b"}, {"", ""}, {"cd", "ef"}, {"", "g"}}},
      {"one string with bytes", {{"", ""}, {"a", ""}, {"", ""}}},
      {"only empty strings", {{"", ""}, {"", ""}}},
      {"many across slabs", many},
      {"many, one holding a handle", many, 333},
  };
  for (const bool big : {true, false}) {
    const auto put = [big](flat::Bytes &bytes, uint64_t v, int size) {
      for (int k = 0; k < size; ++k) bytes.push_back(uint8_t(v >> (8 * (big ? size - 1 - k : k))));
    };
    const auto putText = [&](flat::Bytes &bytes, const std::string &t) {
      put(bytes, t.size(), 4);
      bytes.insert(bytes.end(), t.begin(), t.end());
    };
    for (const auto &row : rows) {
      SCOPED_TRACE(std::string(row.what) + (big ? ", big-endian" : ", little-endian"));
      const int32 count = int32(row.values.size());
      flat::Bytes bytes;
      put(bytes, uint32_t(count), 4);
      int32 withBytes = 0;
      for (int32 i = 0; i < count; ++i) {
        const double x = i * 0.75 - 3;
        uint64_t bits = 0;
        std::memcpy(&bits, &x, 8);
        put(bytes, uint32_t(i * 11 - 5), 4);
        putText(bytes, row.values[size_t(i)].first);
        put(bytes, bits, 8);
        putText(bytes, row.values[size_t(i)].second);
        withBytes += !row.values[size_t(i)].first.empty() + !row.values[size_t(i)].second.empty();
      }
      UHandle value = nullptr, kept = nullptr;
      if (row.held >= 0) {
        value = DSNewHClr(size_t(4 + kSize * count));
        Store<int32>(*value, count);
        kept = StringHandle("held at another size");
        Store(*value + 4 + kSize * row.held + 4, kept);
      }
      MemInputBuf source(bytes.data(), int32(bytes.size()));
      ZRDataReader reader(&source, kFlattenVersion, 0, big ? &kBigEndianizer : &kNativeEndianizer);
      const MemCounters before = Counters();
      reader.ReadData(TD(td), &value, 1);
      const MemCounters after = Counters();
      ASSERT_EQ(reader.Error(), kErrNone);
      EXPECT_EQ(source.Position(), int32(bytes.size()));
      const bool heldTakesOne = row.held >= 0 && !row.values[size_t(row.held)].first.empty();
      EXPECT_EQ(after.handlesCreated - before.handlesCreated, (row.held >= 0 ? 0 : 1) + withBytes - heldTakesOne);
      EXPECT_EQ(DSHeapCheck(0), kErrNone);
      ASSERT_NE(value, nullptr);
      ASSERT_EQ(Load<int32>(*value), count);
      for (int32 i = 0; i < count; ++i) {
        const uInt8 *at = *value + 4 + kSize * i;
        ASSERT_EQ(Load<int32>(at), i * 11 - 5) << i;
        ASSERT_EQ(Load<double>(at + 8), i * 0.75 - 3) << i;
        const auto &texts = row.values[size_t(i)];
        for (const auto &[offset, t] : {std::pair{4, texts.first}, {16, texts.second}}) {
          const UHandle h = Load<UHandle>(at + offset);
          ASSERT_EQ(TextOf(h), t) << i << "/" << offset;
          if (i == row.held && offset == 4) {
            EXPECT_EQ(h, kept);
          } else if (t.empty()) {
            ASSERT_EQ(h, nullptr) << i << "/" << offset;
          } else {
            ASSERT_EQ(DSGetHandleSize(h), int32(4 + t.size())) << i << "/" << offset;
          }
        }
      }
      DeflateData(TD(td), &value, &value + 1);
    }
  }
}

// Values of runs and strings that are nearly all empty, into an empty
// value: far more values than the reader notes the places of at once go by
// before a string has bytes. Their numbers and clamped enums come out
// right, and only the strings with bytes get handles.
TEST_F(FlattenStringsTest, ManyValuesOfEmptyStrings) {
  // I16, Str, enum U8 of two items: 7 bytes in memory.
  const Bytes td = Array({-1}, Cluster({Scalar(0x02), Str(), Enum(0x15, {"a", "b"})})).Native();
  constexpr int32 kCount = 5000, kSize = 7;
  const auto text = [](int32 i) { return i % 1500 == 1499 ? std::string(size_t(i % 7 + 1), 'x') : std::string(); };
  flat::Builder flatBytes;
  flatBytes.Dims({kCount});
  for (int32 i = 0; i < kCount; ++i) flatBytes.U16(uInt16(i - 2500)).Str(text(i)).U8(uInt8(i % 3));
  const flat::Bytes stream = flatBytes.Done();
  ExpectNoLeak("many values of empty strings", [&] {
    UHandle value = nullptr;
    const MemCounters before = Counters();
    ASSERT_EQ(Unflatten(stream, TD(td), &value), kErrNone);
    EXPECT_EQ(Counters().handlesCreated - before.handlesCreated, 1 + 3);  // the array and three strings
    ASSERT_EQ(Load<int32>(*value), kCount);
    for (int32 i = 0; i < kCount; ++i) {
      const uInt8 *at = *value + 4 + kSize * i;
      ASSERT_EQ(Load<int16>(at), i - 2500) << i;
      ASSERT_EQ(Load<UHandle>(at + 2) != nullptr, !text(i).empty()) << i;
      ASSERT_EQ(TextOf(Load<UHandle>(at + 2)), text(i)) << i;
      ASSERT_EQ(at[6], std::min(i % 3, 1)) << i;
    }
    DeflateData(TD(td), &value, &value + 1);
  });
}

// A reader given the machine's own byte order reads string arrays and
// clusters of strings as it reads the flat form, over more strings than
// it sizes at once: into an empty value, and again into the value it made,
// whose handles it keeps.
TEST_F(FlattenStringsTest, StreamsInTheMachinesOrder) {
  // Str, I32, DBL, Str, enum U8 of three items: 21 bytes in memory.
  const Bytes stringsTd = Array({-1}, Str()).Native();
  const Bytes clustersTd =
      Array({-1}, Cluster({Str(), Scalar(0x03), Scalar(0x0A), Str(), Enum(0x15, {"a", "b", "c"})})).Native();
  constexpr int32 kCount = 600, kSize = 21;
  const auto text = [](int32 i) { return std::string(size_t(i % 23), char('a' + i % 26)); };
  // Little-endian numbers, written byte by byte.
  const auto put = [](flat::Bytes &bytes, uint64_t v, int size) {
    for (int k = 0; k < size; ++k) bytes.push_back(uint8_t(v >> (8 * k)));
  };
  const auto putText = [&](flat::Bytes &bytes, const std::string &t) {
    put(bytes, t.size(), 4);
    bytes.insert(bytes.end(), t.begin(), t.end());
  };
  flat::Bytes strings, clusters;
  put(strings, kCount, 4);
  put(clusters, kCount, 4);
  for (int32 i = 0; i < kCount; ++i) {
    putText(strings, text(i));
    uint64_t bits = 0;
    const double value = i * 0.25;
    std::memcpy(&bits, &value, 8);
    putText(clusters, text(i));
    put(clusters, uint32_t(i * 3 - 7), 4);
    put(clusters, bits, 8);
    putText(clusters, text(i + 1));
    put(clusters, uint64_t(i % 5), 1);
  }
  const auto read = [](const flat::Bytes &bytes, const Bytes &td, UHandle *value) {
    MemInputBuf source(bytes.data(), int32(bytes.size()));
    ZRDataReader reader(&source, kFlattenVersion, 0, &kNativeEndianizer);
    reader.ReadData(TD(td), value, 1);
    EXPECT_EQ(source.Position(), int32(bytes.size()));
    return reader.Error();
  };
  ExpectNoLeak("streams in the machine's order", [&] {
    UHandle array = nullptr, records = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
      const MemCounters before = Counters();
      ASSERT_EQ(read(strings, stringsTd, &array), kErrNone);
      ASSERT_EQ(read(clusters, clustersTd, &records), kErrNone);
      if (pass == 1) {
        EXPECT_EQ(Counters().handlesCreated, before.handlesCreated);
      }
      ASSERT_EQ(Load<int32>(*array), kCount);
      ASSERT_EQ(Load<int32>(*records), kCount);
      for (int32 i = 0; i < kCount; ++i) {
        ASSERT_EQ(TextOf(Load<UHandle>(*array + 4 + 4 * i)), text(i)) << i;
        const uInt8 *at = *records + 4 + kSize * i;
        ASSERT_EQ(TextOf(Load<UHandle>(at)), text(i)) << i;
        ASSERT_EQ(Load<int32>(at + 4), i * 3 - 7) << i;
        ASSERT_EQ(Load<double>(at + 8), i * 0.25) << i;
        ASSERT_EQ(TextOf(Load<UHandle>(at + 16)), text(i + 1)) << i;
        ASSERT_EQ(at[20], std::min(i % 5, 2)) << i;
      }
    }
    DeflateData(TD(stringsTd), &array, &array + 1);
    DeflateData(TD(clustersTd), &records, &records + 1);
  });
}

// Written in the machine's order, string arrays and clusters holding
// strings (among them a record of named numbers) store every count and
// number little-endian: bytes by hand.
TEST_F(FlattenStringsTest, WritesInTheMachinesOrder) {
  const auto write = [](const Bytes &td, UHandle *value) {
    flat::Bytes out(64, 0xEE);
    StaticOutputBuf sink(out.data(), int32(out.size()));
    ZRDataWriter writer(&sink, kFlattenVersion, &kNativeEndianizer);
    writer.WriteData(TD(td), value, 1);
    EXPECT_EQ(writer.Error(), kErrNone);
    out.resize(size_t(sink.Position()));
    return out;
  };
  UHandle strings = StringArray({"ab", "", "xyz"});
  EXPECT_EQ(write(Array({-1}, Str()).Native(), &strings),
            (flat::Bytes{3, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 3, 0, 0, 0, 'x', 'y', 'z'}));
  DeflateData(TD(Array({-1}, Str()).Native()), &strings, &strings + 1);
  // Two clusters {I16, String, I32}, packed in memory: 10 bytes each.
  const Bytes clustersTd = Array({-1}, Cluster({Scalar(0x02), Str(), Scalar(0x03)})).Native();
  UHandle clusters = DSNewHClr(4 + 2 * 10);
  Store<int32>(*clusters, 2);
  Store<int16>(*clusters + 4, 0x0102);
  Store(*clusters + 6, StringHandle("hi"));
  Store<int32>(*clusters + 10, 0x03040506);
  Store<int16>(*clusters + 14, -2);
  Store<int32>(*clusters + 20, 7);
  EXPECT_EQ(write(clustersTd, &clusters), (flat::Bytes{2, 0,   0,   0,   2, 1, 2, 0, 0, 0, 'h', 'i', 6, 5, 4, 3,
                                                       0xFE, 0xFF, 0, 0, 0, 0, 7, 0, 0, 0}));
  DeflateData(TD(clustersTd), &clusters, &clusters + 1);
  // A cluster {DBL, String, I32, String}: 20 bytes.
  const Bytes recordsTd = Array({-1}, Cluster({Scalar(0x0A), Str(), Scalar(0x03), Str()})).Native();
  UHandle records = DSNewHClr(4 + 20);
  Store<int32>(*records, 1);
  Store(*records + 4, -2.0);
  Store(*records + 12, StringHandle("a"));
  Store<int32>(*records + 16, 0x01020304);
  Store(*records + 20, UHandle(nullptr));
  EXPECT_EQ(write(recordsTd, &records), (flat::Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 1, 0,   0,
                                                     0, 'a', 4, 3, 2, 1, 0, 0, 0, 0}));
  DeflateData(TD(recordsTd), &records, &records + 1);
}

// Arrays of clusters holding strings written over more values than the
// writer takes in one block: strings of every length from 0 to 40 (each
// way of copying them), none for some, inside nested clusters and alone,
// and enums past their last item, which are written as they are; a
// string whose count is negative, past the first block, fails with 1
// having written the values before it and the runs of its own value
// before the string.
TEST_F(FlattenStringsTest, WritingClustersOfStringsAcrossBlocks) {
  constexpr int32 kCount = 600;
  const auto text = [](int32 i, int32 k) { return std::string(size_t((i * 7 + k * 11) % 41), char('a' + (i + k) % 26)); };
  // No handle for some strings: written as empty.
  const auto handle = [&](int32 i, int32 k) { return (i + k) % 9 == 4 ? UHandle(nullptr) : StringHandle(text(i, k)); };
  const auto written = [&](int32 i, int32 k) { return (i + k) % 9 == 4 ? std::string() : text(i, k); };
  const struct {
    const char *what;
    Desc element;
    int32 size;  // of an element in memory
    void (*fill)(uInt8 *, int32, const decltype(handle) &);
    void (*expect)(flat::Builder &, int32, const decltype(written) &);
    int32 badOffset;  // of the second string, whose count is made negative
    int32 flatBeforeBad;  // flat bytes of the bad value before that string, given its first string's
  } rows[] = {
      {"runs, enums and strings",
       Cluster({Str(), Scalar(0x03), Scalar(0x0A), Str(), Scalar(0x05), Enum(0x15, {"a", "b", "c"})}), 22,
       [](uInt8 *at, int32 i, const decltype(handle) &h) {
         Store(at, h(i, 0));
         Store<int32>(at + 4, i * 3 - 7);
         Store(at + 8, i * 0.25);
         Store(at + 16, h(i, 1));
         at[20] = uInt8(i);
         at[21] = uInt8(i % 5);
       },
       [](flat::Builder &b, int32 i, const decltype(written) &w) {
         b.Str(w(i, 0)).I32(i * 3 - 7).F64(i * 0.25).Str(w(i, 1)).U8(uInt8(i)).U8(uInt8(i % 5));
       },
       16, 12},
      {"a string inside a nested cluster",
       Cluster({Scalar(0x06), Cluster({Str(), Scalar(0x03)}), Str()}), 14,
       [](uInt8 *at, int32 i, const decltype(handle) &h) {
         Store<uint16_t>(at, uint16_t(i * 5));
         Store(at + 2, h(i, 0));
         Store<int32>(at + 6, -i);
         Store(at + 10, h(i, 1));
       },
       [](flat::Builder &b, int32 i, const decltype(written) &w) {
         b.U16(uint16_t(i * 5)).Str(w(i, 0)).I32(-i).Str(w(i, 1));
       },
       10, 6},
      {"records of two named numbers", Cluster({Scalar(0x03), Str(), Scalar(0x0A), Str()}), 20,
       [](uInt8 *at, int32 i, const decltype(handle) &h) {
         Store<int32>(at, 1 - i * 13);
         Store(at + 4, h(i, 0));
         Store(at + 8, i * -1.5);
         Store(at + 16, h(i, 1));
       },
       [](flat::Builder &b, int32 i, const decltype(written) &w) {
         b.I32(1 - i * 13).Str(w(i, 0)).F64(i * -1.5).Str(w(i, 1));
       },
       16, 12},
      {"a cluster of one string", Cluster({Str()}), 4,
       [](uInt8 *at, int32 i, const decltype(handle) &h) { Store(at, h(i, 0)); },
       [](flat::Builder &b, int32 i, const decltype(written) &w) { b.Str(w(i, 0)); }, 0, 0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(DataSize(TD(row.element.Native())), row.size) << "the row's memory layout";
    const Bytes td = Array({-1}, row.element).Native();
    UHandle value = DSNewHClr(size_t(4 + kCount * row.size));
    Store<int32>(*value, kCount);
    for (int32 i = 0; i < kCount; ++i) row.fill(*value + 4 + row.size * i, i, handle);
    flat::Builder expected;
    expected.Dims({kCount});
    for (int32 i = 0; i < kCount; ++i) row.expect(expected, i, written);
    EXPECT_EQ(Flatten(TD(td), &value), expected.Done());

    // A negative count in value 450.
    constexpr int32 kBad = 450;
    uInt8 *slot = *value + 4 + row.size * kBad + row.badOffset;
    if (!Load<UHandle>(slot)) Store(slot, StringHandle("xyz"));
    Store<int32>(*Load<UHandle>(slot), -1);
    flat::Builder before;
    before.Dims({kCount});
    for (int32 i = 0; i < kBad; ++i) row.expect(before, i, written);
    const int32 firstString = row.badOffset == 0 ? 0 : 4 + int32(written(kBad, 0).size());
    const size_t prefix = before.Done().size() + size_t(row.flatBeforeBad) + size_t(firstString);
    row.expect(before, kBad, written);
    flat::Bytes block(before.Done().size() + 64, 0xEE);
    StaticOutputBuf fixed(block.data(), int32(block.size()));
    ZRDataWriter writer(&fixed, FlattenVersionOfFlags(0), &kBigEndianizer);
    writer.WriteData(TD(td), &value, 1);
    EXPECT_EQ(writer.Error(), kErrArg);
    ASSERT_EQ(size_t(fixed.Position()), prefix);
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + fixed.Position(), before.Done().begin()));
    LStrHandle flat = nullptr;
    EXPECT_EQ(FlattenToLStr(&flat, TD(td), &value, 0), kErrArg);
    EXPECT_EQ(flat, nullptr);
    Store<int32>(*Load<UHandle>(slot), 0);
    DeflateData(TD(td), &value, &value + 1);
  }
}

// A cluster holding more strings than the writer keeps the places of on
// its stack, each with an I16 after it, written for three values and read
// back.
TEST_F(FlattenStringsTest, ClustersOfVeryManyStrings) {
  constexpr int32 kStrings = 1100, kCount = 3, kSize = 6 * kStrings;
  std::vector<Desc> elements;
  for (int32 k = 0; k < kStrings; ++k) elements.insert(elements.end(), {Str(), Scalar(0x02)});
  const Desc element = Cluster(elements);
  ASSERT_EQ(DataSize(TD(element.Native())), kSize) << "the memory layout";
  const Bytes td = Array({-1}, element).Native();
  const auto text = [](int32 i, int32 k) { return std::string(size_t((i + k) % 5), char('a' + k % 26)); };
  UHandle value = DSNewHClr(size_t(4 + kCount * kSize));
  Store<int32>(*value, kCount);
  flat::Builder expected;
  expected.Dims({kCount});
  for (int32 i = 0; i < kCount; ++i)
    for (int32 k = 0; k < kStrings; ++k) {
      uInt8 *at = *value + 4 + kSize * i + 6 * k;
      Store(at, StringHandle(text(i, k)));
      Store<uint16_t>(at + 4, uint16_t(i * kStrings + k));
      expected.Str(text(i, k)).U16(uint16_t(i * kStrings + k));
    }
  EXPECT_EQ(Flatten(TD(td), &value), expected.Done());
  UHandle read = nullptr;
  ASSERT_EQ(Unflatten(expected.Done(), TD(td), &read), kErrNone);
  EXPECT_EQ(Flatten(TD(td), &read), expected.Done());
  DeflateData(TD(td), &value, &value + 1);
  DeflateData(TD(td), &read, &read + 1);
}

// Where a stream is cut tells the error: 1 with no bytes at all, 74 inside
// a number or a string's count, 116 inside a string's bytes or where an
// array's count claims more elements than the bytes left could hold; and
// a failed read through the entry point leaks nothing.
TEST_F(FlattenStringsTest, TruncatedStreams) {
  // The golden stream and, for each of its bytes, the error of a cut
  // before it.
  struct Stream {
    flat::Bytes bytes;
    std::vector<MgErr> cut;
    void Fixed(const flat::Bytes &b) { Add(b, 74); }
    void Text(const std::string &t) {
      Add(flat::Builder().I32(int32_t(t.size())).Done(), 74);
      Add(flat::Bytes(t.begin(), t.end()), 116);
    }
    void Add(const flat::Bytes &b, MgErr err) {
      bytes.insert(bytes.end(), b.begin(), b.end());
      cut.insert(cut.end(), b.size(), err);
    }
  };
  const auto record = [](Stream &s, int32 n, const std::string &name, double x, const std::string &unit) {
    s.Fixed(flat::Builder().I32(n).Done());
    s.Text(name);
    s.Fixed(flat::Builder().F64(x).Done());
    s.Text(unit);
  };
  Stream one;
  record(one, 1, "ab", 2.5, "xyz");
  Stream two;
  two.Fixed(flat::Builder().I32(2).Done());
  record(two, 1, "ab", 2.5, "xyz");
  record(two, 2, "", -1, "q");
  // Two records need at least 40 bytes after the count.
  for (size_t i = 4; i < 44; ++i) two.cut[i] = 116;
  Stream strings;
  strings.Fixed(flat::Builder().I32(3).Done());
  for (const char *t : {"abc", "", "de"}) strings.Text(t);
  for (size_t i = 4; i < 16; ++i) strings.cut[i] = 116;

  const Desc cluster = Cluster({Scalar(0x03), Str(), Scalar(0x0A), Str()});
  const struct {
    const char *what;
    Desc td;
    const Stream &stream;
  } rows[] = {
      {"one cluster", cluster, one},
      {"an array of two clusters", Array({-1}, cluster), two},
      {"an array of three strings", Array({-1}, Str()), strings},
  };
  for (const auto &row : rows) {
    const Bytes td = row.td.Native();
    const int32 size = DataSize(TD(td));
    for (size_t cut = 0; cut < row.stream.bytes.size(); ++cut) {
      SCOPED_TRACE(std::string(row.what) + ", cut at " + std::to_string(cut));
      const flat::Bytes bytes(row.stream.bytes.begin(), row.stream.bytes.begin() + ptrdiff_t(cut));
      for (bool existing : {false, true}) {
        std::vector<uInt8> value(size_t(size), 0);
        if (existing) {
          ASSERT_EQ(Unflatten(row.stream.bytes, TD(td), value.data()), kErrNone);
        }
        EXPECT_EQ(Unflatten(bytes, TD(td), value.data()), cut == 0 ? 1 : row.stream.cut[cut]);
        DeflateData(TD(td), value.data(), value.data() + size);
      }
      ExpectNoLeak("a failed read", [&] {
        std::vector<uInt8> value(size_t(size), 0);
        EXPECT_EQ(UnflattenDataOrFree(bytes.data(), 0, TD(td), value.data(), int32(cut), 0), int32(cut) + 1);
        DeflateData(TD(td), value.data(), value.data() + size);
      });
    }
  }
}

// A string's count that is negative or reaches past the end fails inside
// arrays of clusters as it does alone.
TEST_F(FlattenStringsTest, BadStringCountsInArrays) {
  const Bytes td = Array({-1}, Cluster({Str(), Scalar(0x03)})).Native();
  const struct {
    const char *what;
    flat::Bytes bytes;
    MgErr expected;
  } rows[] = {
      {"negative", flat::Builder().Dims({2}).Str("a").I32(1).I32(-1).Raw(flat::Bytes(12, 0)).Done(), 116},
      {"past the end", flat::Builder().Dims({2}).Str("a").I32(1).I32(0x7FFFFFF0).Raw(flat::Bytes(12, 0)).Done(), 116},
      {"one byte past the end", flat::Builder().Dims({2}).Str("a").I32(1).I32(5).Raw({1, 2, 3, 4}).Done(), 116},
  };
  for (const auto &row : rows) {
    UHandle value = nullptr;
    EXPECT_EQ(Unflatten(row.bytes, TD(td), &value), row.expected) << row.what;
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(TextOf(Load<UHandle>(*value + 4)), "a") << row.what;
    DeflateData(TD(td), &value, &value + 1);
  }
}

// A sink that shows its room is written in place, each block sized as it
// goes; one that does not is sized first. Both must write the same bytes,
// and a fixed block too small for the value fails with 74 having written
// only whole blocks of values and nothing past its end.
TEST_F(FlattenStringsTest, WritingIntoRoomMatchesSizedWriting) {
  const Bytes strings = Array({-1}, Str()).Native();
  const Bytes records = Array({-1}, Cluster({Scalar(0x03), Str(), Scalar(0x0A), Str()})).Native();
  Texts texts;
  for (int i = 0; i < 600; ++i) texts.push_back(std::string(size_t(i * 7 % 29), char('a' + i % 26)));
  UHandle stringArray = StringArray(texts);
  UHandle recordArray = DSNewHClr(4 + 300 * 20);
  Store(*recordArray, int32(300));
  for (int32 i = 0; i < 300; ++i) {
    uInt8 *record = *recordArray + 4 + 20 * i;
    Store(record, i * 3);
    Store(record + 4, StringHandle(texts[size_t(i)]));
    Store(record + 8, i * 0.5);
    Store(record + 16, i % 3 ? StringHandle(texts[size_t(599 - i)]) : UHandle(nullptr));
  }
  const struct {
    const char *what;
    const Bytes &td;
    UHandle value;
  } rows[] = {{"600 strings", strings, stringArray}, {"300 records holding strings", records, recordArray}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    HandleOutputBuf grown(16);
    ZRDataWriter sized(&grown, FlattenVersionOfFlags(0), &kBigEndianizer);
    sized.WriteData(TD(row.td), &row.value, 1);
    ASSERT_EQ(sized.Error(), kErrNone);
    UHandle reference = grown.GetHandle(false);
    ASSERT_NE(reference, nullptr);
    const flat::Bytes expected(*reference, *reference + grown.Position());
    // The writer that sizes first and the one writing into room agree.
    ASSERT_EQ(Flatten(TD(row.td), &row.value), expected);
    const int32 full = int32(expected.size());
    // Every room that ends within the last values, at each of their runs,
    // counts and letters, as well as rooms far too short.
    std::vector<int32> capacities = {full / 2, 3};
    for (int32 cut = 0; cut <= 64; ++cut) capacities.push_back(full - cut);
    for (const int32 capacity : capacities) {
      SCOPED_TRACE(capacity);
      flat::Bytes block(size_t(full) + 8, 0xEE);
      StaticOutputBuf fixed(block.data(), capacity);
      ZRDataWriter writer(&fixed, FlattenVersionOfFlags(0), &kBigEndianizer);
      writer.WriteData(TD(row.td), &row.value, 1);
      EXPECT_EQ(writer.Error(), capacity == full ? kErrNone : kErrBadData);
      const int32 position = fixed.Position();
      ASSERT_LE(position, capacity);
      EXPECT_TRUE(std::equal(block.begin(), block.begin() + position, expected.begin()));
      EXPECT_TRUE(std::all_of(block.begin() + capacity, block.end(), [](uInt8 b) { return b == 0xEE; }));
    }
  }
  DeflateData(TD(strings), &stringArray, &stringArray + 1);
  DeflateData(TD(records), &recordArray, &recordArray + 1);
}

}  // namespace

namespace {

using FlattenToStringTest = DataTest;

std::vector<uInt8> BytesOf(LStrHandle h) { return std::vector<uInt8>(LStrBuf(*h), LStrBuf(*h) + (*h)->cnt); }

// Flattened into no string, strings too short (sized first) and one long
// enough (written in one pass), against bytes written by hand: the string
// is cut to them, and one given is kept.
TEST_F(FlattenToStringTest, StringArraysIntoAStringOfAnySize) {
  const Bytes td = Array({-1}, Str()).Native();
  UHandle value = StringArray({"ab", "", "xyz"});
  const std::vector<uInt8> expected = {0, 0, 0, 3,  0,   0,   0,   2, 'a', 'b', 0, 0,
                                       0, 0, 0, 0, 0, 3, 'x', 'y', 'z'};
  // Enough strings that the writer writes block after block into the
  // string's room.
  Texts many;
  for (int i = 0; i < 2000; ++i) many.push_back(std::string(size_t(i % 300), char('a' + i % 26)));
  UHandle large = StringArray(many);
  const flat::Bytes largeFlat = FlatOf(many);
  for (const int32 existing : {-1, 0, 5, 70000, 400000}) {
    SCOPED_TRACE(existing);
    for (const bool big : {false, true}) {
      LStrHandle out =
          existing < 0 ? nullptr : reinterpret_cast<LStrHandle>(StringHandle(std::string(size_t(existing), 'q')));
      const LStrHandle given = out;
      ASSERT_EQ(FlattenToLStr(&out, TD(td), big ? &large : &value, 0), kErrNone);
      ASSERT_NE(out, nullptr);
      if (given) {
        EXPECT_EQ(out, given);
      }
      EXPECT_EQ(BytesOf(out), big ? largeFlat : expected);
      EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(out)), 4 + (*out)->cnt);
      DSDisposeHandle(reinterpret_cast<UHandle>(out));
    }
  }
  DeflateData(TD(td), &value, &value + 1);
  DeflateData(TD(td), &large, &large + 1);
}

// Written into a string whose room ends exactly where the bytes end, a
// few bytes past them, or a few bytes short (inside the last string's
// letters or its count, which sizes the value first): the same bytes by
// hand each time. The values hold from one string to a few hundred, so
// that the last strings of a block, which ask nothing of memory ahead,
// come before and after the block's end; the last string's length changes
// the way it is copied.
TEST_F(FlattenToStringTest, StringArraysIntoRoomEndingNearTheirBytes) {
  const Bytes td = Array({-1}, Str()).Native();
  for (const int32 count : {1, 2, 31, 32, 33, 34, 64, 255, 256, 257, 288, 289, 300}) {
    for (const int32 lastLength : {0, 3, 7, 15, 16, 33}) {
      Texts texts;
      for (int32 i = 0; i + 1 < count; ++i) texts.push_back(std::string(size_t((i * 7) % 24), char('a' + i % 26)));
      texts.push_back(std::string(size_t(lastLength), 'z'));
      UHandle value = StringArray(texts);
      const flat::Bytes expected = FlatOf(texts);
      const int32 size = int32(expected.size());
      for (const int32 past : {-6, -5, -4, -3, -1, 0, 1, 4}) {
        SCOPED_TRACE(testing::Message() << count << " strings, the last of " << lastLength << ", room " << past);
        LStrHandle out = reinterpret_cast<LStrHandle>(StringHandle(std::string(size_t(size + past), 'q')));
        const LStrHandle given = out;
        ASSERT_EQ(FlattenToLStr(&out, TD(td), &value, 0), kErrNone);
        EXPECT_EQ(out, given);
        EXPECT_EQ(BytesOf(out), expected);
        EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(out)), 4 + size);
        DSDisposeHandle(reinterpret_cast<UHandle>(out));
      }
      DeflateData(TD(td), &value, &value + 1);
    }
  }
}

// A string whose count is negative fails the flattening with kErrArg: a string
// given is left empty, none given stays none, and nothing is left behind.
TEST_F(FlattenToStringTest, AFailureLeavesTheStringEmpty) {
  const Bytes td = Array({-1}, Str()).Native();
  UHandle value = StringArray({"ab", "cd", "ef"});
  Store<int32>(*Load<UHandle>(*value + 8), -1);
  // Strings too short for the bytes, and long enough to be written in one
  // pass.
  for (const int32 letters : {3, 1000}) {
    SCOPED_TRACE(letters);
    LStrHandle given = reinterpret_cast<LStrHandle>(StringHandle(std::string(size_t(letters), 'q')));
    LStrHandle out = given;
    EXPECT_EQ(FlattenToLStr(&out, TD(td), &value, 0), kErrArg);
    EXPECT_EQ(out, given);
    EXPECT_EQ((*out)->cnt, 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(out));
  }
  ExpectNoLeak("a failed flattening into no string", [&] {
    LStrHandle none = nullptr;
    EXPECT_EQ(FlattenToLStr(&none, TD(td), &value, 0), kErrArg);
    EXPECT_EQ(none, nullptr);
  });
  Store<int32>(*Load<UHandle>(*value + 8), 2);
  DeflateData(TD(td), &value, &value + 1);
}

}  // namespace
