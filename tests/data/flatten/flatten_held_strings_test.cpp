// Reading strings again into values whose handles are held already, as a
// value read back into the value of the last read holds them: each string
// of a length around every copy size, into a handle of its size, one byte
// larger or smaller, or into no handle, in string arrays and in clusters
// of strings and numbers, long enough that the reader asks memory ahead
// for handles and crosses master-pointer blocks. Every held handle is
// kept at the string's size, and counted as one resize; one handle is
// made for each other string that has bytes.
#include <string>
#include <vector>

#include "fixtures/flat_builder.h"
#include "tests/data/data_fixture.h"
#include "tests/data/flatten/flat_round_trip.h"
#include "tests/support/leak_check.h"
#include "zr/flatten.h"

// A namespace of its own: the tests are built together with other files
// that have helpers of the same names.
namespace held_strings {
namespace {

using namespace tdb;
using FlattenHeldStringsTest = DataTest;

// What the value holds where a string is read: a handle of the string's
// size, one byte larger, one byte smaller, or none.
enum Held { kSame, kLarger, kSmaller, kNone };

// Lengths at and around each size the string copy tells apart.
const int32 kLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 255, 256, 257};
constexpr int32 kLengthCount = int32(sizeof kLengths / sizeof kLengths[0]);

// String k of the value: its length among kLengths, its letters varying
// with k, so that a string left from before shows.
std::string Incoming(int32 k) {
  const int32 length = kLengths[k % kLengthCount];
  std::string text(size_t(length), ' ');
  for (int32 b = 0; b < length; ++b) text[size_t(b)] = char('a' + (k + b) % 26);
  return text;
}

// A handle held for the string of length bytes, of the other letter 'Z'.
UHandle HeldFor(Held held, int32 length) {
  if (held == kNone || (held == kSmaller && length == 0)) return nullptr;
  const int32 size = held == kLarger ? length + 1 : held == kSmaller ? length - 1 : length;
  return StringHandle(std::string(size_t(size), 'Z'));
}

std::string TextOf(UHandle h) {
  return h ? std::string(reinterpret_cast<const char *>(*h + 4), size_t(Load<int32>(*h))) : "";
}

MemCounters Counters() {
  MemCounters c;
  DSGetCounters(&c);
  return c;
}

struct Row {
  const char *what;
  int32 strings;
  Held (*held)(int32 k);
};
const Row kRows[] = {
    {"all of their sizes", 400, [](int32) { return kSame; }},
    {"all of their sizes, across master-pointer blocks", 24000, [](int32) { return kSame; }},
    {"of their sizes but one larger", 400, [](int32 k) { return k == 150 ? kLarger : kSame; }},
    {"of their sizes but one smaller", 400, [](int32 k) { return k == 151 ? kSmaller : kSame; }},
    {"of their sizes but the last larger", 400, [](int32 k) { return k == 399 ? kLarger : kSame; }},
    {"of their sizes but one missing", 400, [](int32 k) { return k == 200 ? kNone : kSame; }},
    {"every fifth larger, every seventh smaller", 400,
     [](int32 k) { return k % 5 == 0 ? kLarger : k % 7 == 0 ? kSmaller : kSame; }},
    {"every third missing", 400, [](int32 k) { return k % 3 == 0 ? kNone : kSame; }},
    {"the first half missing", 400, [](int32 k) { return k < 200 ? kNone : kSame; }},
    {"none", 100, [](int32) { return kNone; }},
};

// Checks the strings read against those flattened, each held handle kept
// and of its string's size, no handle made for an empty string.
void ExpectRead(const std::vector<UHandle> &before, const std::vector<UHandle> &after) {
  for (size_t k = 0; k < after.size(); ++k) {
    const std::string expected = Incoming(int32(k));
    EXPECT_EQ(TextOf(after[k]), expected) << "string " << k;
    if (before[k]) {
      EXPECT_EQ(after[k], before[k]) << "string " << k;
      EXPECT_EQ(DSGetHandleSize(after[k]), int32(expected.size()) + 4) << "string " << k;
    } else if (expected.empty()) {
      EXPECT_EQ(after[k], nullptr) << "string " << k;
    }
  }
}

// Held handles counted as resizes, handles made for the other strings
// with bytes.
void ExpectCounted(const std::vector<UHandle> &held, const MemCounters &before, const MemCounters &after) {
  int32 resizes = 0, made = 0;
  for (size_t k = 0; k < held.size(); ++k) {
    if (held[k]) ++resizes;
    else if (!Incoming(int32(k)).empty()) ++made;
  }
  EXPECT_EQ(after.resizes - before.resizes, resizes);
  EXPECT_EQ(after.handlesCreated - before.handlesCreated, made);
}

TEST_F(FlattenHeldStringsTest, StringArraysIntoHeldHandles) {
  const Bytes td = Array({-1}, Str()).Native();
  for (const Row &row : kRows) {
    SCOPED_TRACE(row.what);
    ExpectNoLeak(row.what, [&] {
      flat::Builder flat;
      flat.I32(row.strings);
      UHandle value = DSNewHClr(size_t(4 + 4 * row.strings));
      Store<int32>(*value, row.strings);
      std::vector<UHandle> held;
      for (int32 k = 0; k < row.strings; ++k) {
        const std::string text = Incoming(k);
        flat.Str(text);
        held.push_back(HeldFor(row.held(k), int32(text.size())));
        Store(*value + 4 + 4 * k, held.back());
      }
      const MemCounters before = Counters();
      ASSERT_EQ(Unflatten(flat.Done(), TD(td), &value), kErrNone);
      const MemCounters after = Counters();
      ASSERT_EQ(Load<int32>(*value), row.strings);
      std::vector<UHandle> read;
      for (int32 k = 0; k < row.strings; ++k) read.push_back(Load<UHandle>(*value + 4 + 4 * k));
      ExpectRead(held, read);
      ExpectCounted(held, before, after);
      DeflateData(TD(td), &value, &value + 1);
    });
  }
}

// Clusters {I32, String, DBL, String}: strings 2i and 2i + 1 of the row
// are value i's; the numbers between them are read too.
TEST_F(FlattenHeldStringsTest, ClustersIntoHeldHandles) {
  const Bytes td = Array({-1}, Cluster({Scalar(0x03), Str(), Scalar(0x0A), Str()})).Native();
  for (const Row &row : kRows) {
    SCOPED_TRACE(row.what);
    ExpectNoLeak(row.what, [&] {
      const int32 values = row.strings / 2;
      flat::Builder flat;
      flat.I32(values);
      UHandle value = DSNewHClr(size_t(4 + 20 * values));
      Store<int32>(*value, values);
      std::vector<UHandle> held;
      for (int32 i = 0; i < values; ++i) {
        const std::string name = Incoming(2 * i), unit = Incoming(2 * i + 1);
        flat.I32(i - 7).Str(name).F64(i * 0.5).Str(unit);
        uInt8 *at = *value + 4 + 20 * i;
        Store<int32>(at, -1);
        held.push_back(HeldFor(row.held(2 * i), int32(name.size())));
        Store(at + 4, held.back());
        held.push_back(HeldFor(row.held(2 * i + 1), int32(unit.size())));
        Store(at + 16, held.back());
      }
      const MemCounters before = Counters();
      ASSERT_EQ(Unflatten(flat.Done(), TD(td), &value), kErrNone);
      const MemCounters after = Counters();
      ASSERT_EQ(Load<int32>(*value), values);
      std::vector<UHandle> read;
      for (int32 i = 0; i < values; ++i) {
        const uInt8 *at = *value + 4 + 20 * i;
        EXPECT_EQ(Load<int32>(at), i - 7) << "value " << i;
        EXPECT_EQ(Load<double>(at + 8), i * 0.5) << "value " << i;
        read.push_back(Load<UHandle>(at + 4));
        read.push_back(Load<UHandle>(at + 16));
      }
      ExpectRead(held, read);
      ExpectCounted(held, before, after);
      DeflateData(TD(td), &value, &value + 1);
    });
  }
}

}  // namespace
}  // namespace held_strings
