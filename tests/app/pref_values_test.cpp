// Typed preference values: the key table, the flat buffer written from the
// variables (compared with bytes written by hand from the form), read back
// into them, and a hostile table of received buffers, each of which must
// stop at the bad entry without writing any variable it has not reached.
#include "zr/pref_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Big-endian 32-bit words, then bytes, as a buffer is written by hand.
void Put32(Bytes &b, uint32_t v) {
  // The shift runs 24, 16, 8, 0, so the most significant byte goes first: 0x12345678 is pushed as
  // 12 34 56 78. The counter has to be signed, since the loop ends when it reaches -8.
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}
Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes b;
  for (uint32_t w : words) Put32(b, w);
  return b;
}
Bytes operator+(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Raw(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }

// The flat empty path: "PTH0", a body of 4 bytes: kind 0, no components.
const Bytes kFlatEmptyPath = Raw({'P', 'T', 'H', '0'}) + Words({4, 0});

// All bits set marks a variable that holds no value. It is distinct from 0, which is an ordinary
// integer value, so code that treats a variable as a handle must rule out both.
constexpr uintptr_t kNone = uintptr_t(-1);

// Two records of values and the list over them.
struct PrefRecords {
  // Call once per object: a second call would append its entries behind the terminator. The list
  // keeps raw pointers into first_ and second_, so the object must not be copied or moved
  // afterwards.
  void Init() {
    for (int32 i = 0; i < kTargetPrefCount; ++i)
      list_.push_back({TargetPrefKey(i), &first_.value[i], &second_.value[i]});
    // Key 0 ends the list. The calls that take the list get no length, so this entry has to stay
    // last.
    list_.push_back({0, nullptr, nullptr});
    InitPrefValuesOf(list_.data());
  }
  void Dispose() {
    for (int32 i = 0; i < kTargetPrefCount; ++i) {
      // Both variables of a key share one type, so the same disposal choice serves the first and
      // the second value.
      for (uintptr_t *v : {&first_.value[i], &second_.value[i]}) {
        if (*v == 0 || *v == kNone) continue;
        // The key's type decides how the word is released. Integers own nothing and are simply
        // cleared, and the zero stored afterwards keeps a repeated Dispose from releasing a handle
        // twice.
        if (IndexToType(TargetPrefKey(i)) == kPrefTypePath) {
          FDisposePath(reinterpret_cast<Path>(*v));
        } else if (IndexToType(TargetPrefKey(i)) == kPrefTypeStringList) {
          AZDisposeHandle(reinterpret_cast<UHandle>(*v));
        }
        *v = 0;
      }
    }
  }
  // An unknown key fails the test but still yields position 0, so First and Second can return a
  // valid reference and the test runs on to report the failure.
  static int32 Position(int32 key) {
    for (int32 i = 0; i < kTargetPrefCount; ++i)
      if (TargetPrefKey(i) == key) return i;
    ADD_FAILURE() << "no key " << key;
    return 0;
  }
  uintptr_t &First(int32 key) { return first_.value[Position(key)]; }
  uintptr_t &Second(int32 key) { return second_.value[Position(key)]; }
  // A string list handle {count, Pascal strings} of the AZ zone.
  static UHandle List(const std::vector<std::string> &strings) {
    Bytes b;
    const int32 count = int32(strings.size());
    b.resize(4);
    // In memory the count is in the machine's own byte order, unlike the flat form, where it is a
    // big-endian word. The two layouts cannot be compared byte for byte.
    std::memcpy(b.data(), &count, 4);
    for (const std::string &s : strings) {
      // The length is a single byte, so a string passed here may hold at most 255 characters.
      b.push_back(uint8_t(s.size()));
      b.insert(b.end(), s.begin(), s.end());
    }
    // The caller owns the handle. Once it is stored in a variable of the records, Dispose releases
    // it; otherwise the test has to do so itself.
    UHandle h = AZNewHandle(b.size());
    std::memcpy(*h, b.data(), b.size());
    return h;
  }
  static std::vector<std::string> Strings(uintptr_t variable) {
    UHandle h = reinterpret_cast<UHandle>(variable);
    int32 count = 0;
    std::memcpy(&count, *h, 4);
    std::vector<std::string> out;
    // The walk starts behind the 4-byte count and steps over each length byte and its characters.
    // For "ab", "c" the length bytes are at 4 and 7, and the walk ends at 9.
    for (int32 i = 0, at = 4; i < count; ++i) {
      out.emplace_back(reinterpret_cast<const char *>(*h + at + 1), (*h)[at]);
      at += 1 + (*h)[at];
    }
    return out;
  }
  Bytes Flatten(Bool32 withSecond) {
    const int32 size = GetPrefValuesFlatSize(list_.data(), withSecond);
    // The 16 spare bytes give a write pass that runs slightly past the computed size some room, so
    // the check on the end pointer can report it. The 0xEE fill keeps bytes the writer skipped
    // from passing as zeros.
    Bytes out(size_t(size) + 16, 0xEE);
    UPtr end = FlattenPrefValues(out.data(), list_.data(), withSecond);
    EXPECT_EQ(end - out.data(), size) << "the size pass and the write pass agree";
    out.resize(size_t(size));
    return out;
  }
  // The result is the number of bytes consumed, which equals the buffer's size only if every entry
  // was accepted.
  int32 Interp(const Bytes &buffer) { return InterpPrefValues(buffer.data(), int32(buffer.size()), list_.data()); }

  // Both records start as zeros, so the first InitPrefValuesOf finds no path handle to reuse in
  // them.
  TargetPrefs first_{}, second_{};
  std::vector<PrefValueDesc> list_;
};

class PrefValuesTest : public ::testing::Test, public PrefRecords {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    Init();
  }
  void TearDown() override { Dispose(); }
};

TEST_F(PrefValuesTest, TheKeyTableAndTheDescriptorsOfItsTypes) {
  const struct {
    int32 key;
    // The types seen here are 3 for an integer, 0x31 for a string list and 0x32 for a path. Type 0
    // is the answer for a number that is no key, such as 267, 0 or -1.
    uInt8 type;
  } rows[] = {{206, 3},    {212, 3},    {214, 0x31}, {222, 0x31}, {230, 0x32}, {236, 0x32}, {246, 0x31}, {261, 0x31},
              {263, 0x32}, {265, 0x32}, {266, 3},    {192, 3},    {267, 0},    {0, 0},      {-1, 0}};
  for (const auto &r : rows) EXPECT_EQ(IndexToType(r.key), r.type) << r.key;
  EXPECT_EQ(TargetPrefKey(0), 206);
  EXPECT_EQ(TargetPrefKey(kTargetPrefCount - 1), 192) << "the key of the boolean shown by item 267";
  EXPECT_EQ(TargetPrefKey(kTargetPrefCount), 0);

  ASSERT_NE(TypeToTDP(3), nullptr);
  EXPECT_EQ(TDCode(TypeToTDP(3)), 3);
  EXPECT_EQ(TypeToTDP(19), TypeToTDP(3)) << "bit 0x10 is cleared: 17 to 30 share 1 to 14";
  EXPECT_EQ(TDCode(TypeToTDP(30)), 14);
  EXPECT_EQ(TDCode(TypeToTDP(0x31)), 0x31);
  EXPECT_EQ(TDCode(TypeToTDP(0x32)), 0x32);
  // 31 is refused because clearing bit 0x10 leaves 15, one past the last shared type, 14. 0x30 and
  // 0x33 are the direct neighbours of the two accepted special types.
  for (uInt8 bad : {0, 31, 0x30, 0x33, 0x50}) EXPECT_EQ(TypeToTDP(bad), nullptr) << int(bad);
  EXPECT_EQ(IndexToDesc(230, list_.data()), &list_[size_t(Position(230))]);
  EXPECT_EQ(IndexToDesc(231 + 1000, list_.data()), nullptr);
}

TEST_F(PrefValuesTest, AfterInitOnlyTheFourPathEntriesAreWritten) {
  for (int32 i = 0; i < kTargetPrefCount; ++i) {
    if (IndexToType(TargetPrefKey(i)) == kPrefTypePath) {
      EXPECT_TRUE(FIsEmptyPath(reinterpret_cast<Path>(first_.value[i])));
      EXPECT_TRUE(FIsEmptyPath(reinterpret_cast<Path>(second_.value[i])));
    } else {
      EXPECT_EQ(first_.value[i], kNone);
      EXPECT_EQ(second_.value[i], kNone);
    }
  }
  // The leading word counts the entries written, not the keys in the list. Each entry is key,
  // first size, first bytes, second size: 4 + 4 + 12 + 4 = 24 bytes, and 4 + 4 * 24 gives the 100
  // checked below.
  Bytes expected = Words({4});
  for (uint32_t key : {230, 236, 263, 265}) expected = expected + Words({key, 12}) + kFlatEmptyPath + Words({0});
  EXPECT_EQ(Flatten(false), expected);
  EXPECT_EQ(expected.size(), 100u);

  // Init again reuses each path handle.
  const uintptr_t handle = First(230);
  InitPrefValuesOf(list_.data());
  EXPECT_EQ(First(230), handle);
}

TEST_F(PrefValuesTest, SecondValuesAndStringListsAsWrittenByHand) {
  First(206) = 5;
  Second(206) = 7;
  First(214) = uintptr_t(List({"ab", "c"}));
  // Second(214) stays -1: no value, size 0. Second(209) is carried by
  // nothing since First(209) is -1.
  Second(209) = 3;
  First(246) = uintptr_t(List({}));
  // Entries follow the order of the key table, and those whose first value is -1 are left out,
  // which leaves seven. The list at 214 takes 13 bytes: a word for n, a word for the count, and n
  // = 5 string bytes (3 for "ab", 2 for "c"). The empty list at 246 is still written, with size 8
  // and both words 0.
  Bytes expected = Words({7}) + Words({206, 4, 5, 4, 7}) + Words({214, 13, 5, 2}) + Raw({2, 'a', 'b', 1, 'c'}) +
                   Words({0}) + Words({230, 12}) + kFlatEmptyPath + Words({12}) + kFlatEmptyPath + Words({236, 12}) +
                   kFlatEmptyPath + Words({12}) + kFlatEmptyPath + Words({246, 8, 0, 0, 0}) + Words({263, 12}) +
                   kFlatEmptyPath + Words({12}) + kFlatEmptyPath + Words({265, 12}) + kFlatEmptyPath + Words({12}) +
                   kFlatEmptyPath;
  EXPECT_EQ(Flatten(true), expected);

  // Without second values each entry carries an i32 0 in their place.
  Bytes firstOnly = Words({7}) + Words({206, 4, 5, 0}) + Words({214, 13, 5, 2}) + Raw({2, 'a', 'b', 1, 'c'}) +
                    Words({0}) + Words({230, 12}) + kFlatEmptyPath + Words({0}) + Words({236, 12}) + kFlatEmptyPath +
                    Words({0}) + Words({246, 8, 0, 0, 0}) + Words({263, 12}) + kFlatEmptyPath + Words({0}) +
                    Words({265, 12}) + kFlatEmptyPath + Words({0});
  EXPECT_EQ(Flatten(false), firstOnly);
}

TEST_F(PrefValuesTest, AReceivedBufferIsReadIntoTheVariables) {
  First(207) = 11;
  UHandle old = List({"old"});
  First(222) = uintptr_t(old);
  // 206: first 9, second size 0 (kept); 222: replaced in place; 238 from
  // -1: a new list; 230: a path "/a" (kind 0, components "C" and "a").
  const Bytes path = Raw({'P', 'T', 'H', '0'}) + Words({8}) + Raw({0, 0, 0, 2, 1, 'C', 1, 'a'});
  // Each size covers the whole value that follows it: 222 has 8 header bytes plus n = 3, giving
  // 11, and 238 has 8 plus 6, giving 14. The path takes 16: tag, body size and a body of 8.
  const Bytes buffer = Words({5}) + Words({206, 4, 9, 0}) + Words({207, 0, 4, 12}) + Words({222, 11, 3, 1}) +
                       Raw({2, 'x', 'y'}) + Words({0}) + Words({238, 14, 6, 2}) + Raw({1, 'p', 3, 'q', 'r', 's'}) +
                       Words({0}) + Words({230, 16}) + path + Words({0});
  EXPECT_EQ(Interp(buffer), int32(buffer.size()));
  EXPECT_EQ(First(206), 9u);
  EXPECT_EQ(Second(206), kNone) << "size 0 leaves the variable";
  EXPECT_EQ(First(207), 11u) << "size 0 leaves the variable";
  // A first size of 0 does not end the entry; its second value is still read.
  EXPECT_EQ(Second(207), 12u);
  EXPECT_EQ(First(222), uintptr_t(old)) << "the handle held is resized in place";
  EXPECT_EQ(AZGetHandleSize(old), 3 + 5) << "n + 5 bytes";
  EXPECT_EQ(Strings(First(222)), (std::vector<std::string>{"xy"}));
  ASSERT_NE(First(238), kNone);
  EXPECT_EQ(Strings(First(238)), (std::vector<std::string>{"p", "qrs"}));
  Path read = reinterpret_cast<Path>(First(230));
  EXPECT_EQ(FDepth(read), 2);

  // What was read is written back the same way.
  const Bytes again = Flatten(false);
  const Bytes list222 = Words({222, 11, 3, 1}) + Raw({2, 'x', 'y'}) + Words({0});
  // The buffer also carries the other variables set above, so the entry is searched for within it
  // instead of comparing the whole.
  EXPECT_NE(std::search(again.begin(), again.end(), list222.begin(), list222.end()), again.end());
}

TEST_F(PrefValuesTest, ReadingAWrittenBufferGivesTheSameValues) {
  First(210) = 0x12345678;
  // A negative value shows that the 32-bit word is sign-extended when it is read back, wherever
  // uintptr_t is wider than 32 bits.
  Second(210) = uintptr_t(-5);
  // The empty string in the middle is a lone zero length byte, which must not be taken for the end
  // of the list.
  First(254) = uintptr_t(List({"one", "", "three"}));
  Second(254) = uintptr_t(List({"d"}));
  const Bytes written = Flatten(true);
  // This second set of records is not the fixture's, so TearDown does not reach it and the test
  // disposes of it by hand.
  PrefRecords other;
  other.Init();
  EXPECT_EQ(other.Interp(written), int32(written.size()));
  EXPECT_EQ(other.First(210), 0x12345678u);
  EXPECT_EQ(other.Second(210), uintptr_t(-5));
  EXPECT_EQ(Strings(other.First(254)), (std::vector<std::string>{"one", "", "three"}));
  EXPECT_EQ(Strings(other.Second(254)), (std::vector<std::string>{"d"}));
  EXPECT_EQ(other.Flatten(true), written);
  other.Dispose();
}

// Every row must be read up to its bad entry and no further: the variables
// of the bad entry and of every entry after it keep their values.
TEST_F(PrefValuesTest, HostileBuffers) {
  // A complete entry of 16 bytes. With the count word before it, a reader that stops at the
  // following entry has consumed 4 + 16 = 20.
  const Bytes good206 = Words({206, 4, 1, 0});
  const struct {
    const char *what;
    Bytes buffer;
    // Consumption ends at the start of the bad entry, even when the fault lies in its second
    // value. It is 0 if the count itself cannot be read. The skipped row gives 4 + 16 + 18 + 16 =
    // 54, the unknown entry being three words plus 4 and 2 bytes of values.
    int32 consumed;
  } rows[] = {
      {"shorter than its count", Raw({0, 0, 1}), 0},
      {"a negative count reads nothing", Words({0x80000000u}), 4},
      {"the count claims more entries than there are", Words({2}) + good206, 20},
      {"a key cut short", Words({2}) + good206 + Raw({0, 0}), 20},
      {"a first size past the end", Words({2}) + good206 + Words({207, 8, 1}), 20},
      {"a negative first size", Words({2}) + good206 + Words({207, 0xFFFFFFFCu, 1, 0}), 20},
      {"a second size past the end", Words({2}) + good206 + Words({207, 4, 2, 8, 1}), 20},
      {"an integer of two bytes", Words({2}) + good206 + Words({207, 2}) + Raw({0, 1}) + Words({0}), 20},
      {"a list whose n passes its size", Words({2}) + good206 + Words({214, 8, 4, 0, 0}), 20},
      {"a list whose count passes its strings",
       Words({2}) + good206 + Words({214, 10, 2, 2}) + Raw({1, 'a'}) + Words({0}), 20},
      {"a list whose string runs past n", Words({2}) + good206 + Words({214, 10, 2, 1}) + Raw({5, 'a'}) + Words({0}),
       20},
      {"a list with a negative count", Words({2}) + good206 + Words({214, 8, 0, 0x80000000u, 0}), 20},
      {"a list shorter than its header", Words({2}) + good206 + Words({214, 4, 0, 0}), 20},
      {"a path that is no flat path",
       Words({2}) + good206 + Words({230, 12}) + Raw({'X', 'T', 'H', '0'}) + Words({4, 0, 0}), 20},
      {"a path whose body passes its size",
       Words({2}) + good206 + Words({230, 12}) + Raw({'P', 'T', 'H', '0'}) + Words({40, 0, 0}), 20},
      {"an unknown key with a size past the end", Words({2}) + good206 + Words({999, 64, 1}), 20},
      {"an unknown key is skipped by its two sizes",
       Words({3}) + good206 + Words({999, 4, 1, 2}) + Raw({7, 7}) + Words({207, 4, 3, 0}), 54},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    InitPrefValuesOf(list_.data());
    EXPECT_EQ(Interp(row.buffer), row.consumed);
    const bool readFirst = row.consumed >= 20;
    EXPECT_EQ(First(206), readFirst ? 1u : kNone);
    // Only the row with "skipped" in its label gets as far as a good entry for 207, so rewording
    // that label changes what is expected here.
    EXPECT_EQ(First(207), std::string(row.what).find("skipped") != std::string::npos ? 3u : kNone);
    EXPECT_EQ(Second(207), kNone);
    EXPECT_EQ(First(214), kNone);
    // A refused path must leave the empty path of the initialisation in place.
    EXPECT_TRUE(FIsEmptyPath(reinterpret_cast<Path>(First(230))));
  }
  EXPECT_EQ(InterpPrefValues(nullptr, 8, list_.data()), 0);
}

TEST_F(PrefValuesTest, TheStringListFormsRefuseWhatTheyCannotHold) {
  UHandle none = nullptr;
  EXPECT_EQ(FlatCPStrHandleSize(nullptr), 0);
  // The size call takes the address of the handle, while the flatten call takes the handle itself.
  // A null address and a null handle both count as size 0.
  EXPECT_EQ(FlatCPStrHandleSize(&none), 0);
  uint8_t buffer[32];
  EXPECT_EQ(FlattenCPStrHandle(buffer, nullptr), nullptr);
  UHandle list = List({"ab"});
  EXPECT_EQ(FlattenCPStrHandle(nullptr, list), nullptr);
  EXPECT_EQ(FlatCPStrHandleSize(&list), 3 + 8);
  // The end pointer lies 11 bytes on: two header words and n = 3 for the length byte and "ab".
  EXPECT_EQ(FlattenCPStrHandle(buffer, list), buffer + 11);
  EXPECT_EQ(Bytes(buffer, buffer + 11), Words({3, 1}) + Raw({2, 'a', 'b'}));
  EXPECT_EQ(UnFlattenCPStrHandle(buffer, 11, nullptr), 0);
  EXPECT_EQ(WritePrefValue(buffer, TypeToTDP(3), nullptr), nullptr);
  EXPECT_EQ(WritePrefValue(nullptr, TypeToTDP(3), &list), nullptr);
  // This list was never stored in the records, so Dispose would not release it.
  AZDisposeHandle(list);
}

// The engine's own list binds the target preferences record (first values)
// and the target defaults record (second values).
TEST_F(PrefValuesTest, TheEnginesListBindsItsTwoRecords) {
  const PrefValueDesc *list = EnginePrefValueList();
  // The engine's entries stand in key table order, which is why Position can index the engine's
  // records further down.
  for (int32 i = 0; i < kTargetPrefCount; ++i) {
    EXPECT_EQ(list[i].key, TargetPrefKey(i));
    EXPECT_EQ(list[i].first, &TheTargetPrefs()->value[i]);
    EXPECT_EQ(list[i].second, &TheTargetPrefDefaults()->value[i]);
  }
  EXPECT_EQ(list[kTargetPrefCount].key, 0);
  InitPrefValues();
  // Only the four path entries are written after initialisation, so the size is the same 4 + 4 *
  // 24 as for the fixture's own records.
  EXPECT_EQ(GetEnginePrefValuesFlatSize(), 100);
  Bytes out(100);
  EXPECT_EQ(FlattenEnginePrefValues(out.data()), out.data() + 100);
  const Bytes buffer = Words({1}) + Words({264, 4, 42, 0});
  EXPECT_EQ(InterpEnginePrefValues(buffer.data(), int32(buffer.size())), int32(buffer.size()));
  EXPECT_EQ(TheTargetPrefs()->value[Position(264)], 42u);
  // The engine's record outlives this test, so the value is put back to -1; left at 42 it would
  // add an entry to later flat buffers.
  TheTargetPrefs()->value[Position(264)] = kNone;
}

}  // namespace
