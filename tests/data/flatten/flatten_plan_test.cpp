// Plans of clusters: numbers merged into runs across padding and mixed
// widths, checked against memory and flat bytes both written by hand; the
// plan cache following a descriptor's bytes (the same address holding
// another descriptor, a descriptor edited in place, another target
// layout) within its bound; and one cache shared by several threads.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "data/flatten/flatten_internal.h"
#include "fixtures/flat_builder.h"
#include "tests/data/data_fixture.h"
#include "tests/data/flatten/flat_round_trip.h"
#include "zr/codegen_target.h"
#include "zr/flatten.h"
#include "zr/numeric.h"

namespace {

using namespace tdb;

// A value in memory as the engine lays it out on i386 (little-endian),
// padding written out where the target asks for it.
class Memory {
 public:
  template <typename T>
  Memory &Put(T v) {
    const size_t at = bytes_.size();
    bytes_.resize(at + sizeof v);
    std::memcpy(bytes_.data() + at, &v, sizeof v);
    return *this;
  }
  Memory &U8(uint8_t v) { return Put(v); }
  Memory &U16(uint16_t v) { return Put(v); }
  Memory &I32(int32_t v) { return Put(v); }
  Memory &I64(int64_t v) { return Put(v); }
  Memory &F32(float v) { return Put(v); }
  Memory &F64(double v) { return Put(v); }
  Memory &Pad(size_t n) { return Raw(Bytes(n, 0)); }
  Memory &Raw(const Bytes &b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  const Bytes &Done() const { return bytes_; }

 private:
  Bytes bytes_;
};

// A descriptor with a name of its own (element names are part of a
// cluster's body, so they tell clusters apart).
Desc Named(Desc d, const std::string &name) {
  d.Name(name);
  return d;
}

// The 10 bytes of an extended real in memory.
Bytes Extended(double x) {
  Bytes b(10);
  ConvertNum(kNumDouble, &x, 11, b.data());
  return b;
}

class FlattenPlanTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    saved_ = *CurrentCodeGenTarget();
  }
  void TearDown() override { *CurrentCodeGenTarget() = saved_; }
  static void Target(int16 maxAlign, int32 mode) {
    CurrentCodeGenTarget()->maxAlign = maxAlign;
    CurrentCodeGenTarget()->clusterAlignMode = mode;
  }

 private:
  CodeGenTarget saved_;
};

// A 1-D array handle of count copies of one element's bytes (or of the
// elements given), laid out after its header as the target places them.
UHandle ArrayOf(const TypeDesc *element, const std::vector<Bytes> &elements) {
  const int32 header = AlignDatum(element, 4), size = DataSize(element);
  UHandle h = DSNewHClr(size_t(header) + elements.size() * size_t(size));
  const int32 count = int32(elements.size());
  std::memcpy(*h, &count, 4);
  for (size_t i = 0; i < elements.size(); ++i)
    std::memcpy(*h + header + i * size_t(size), elements[i].data(), elements[i].size());
  return h;
}

TEST_F(FlattenPlanTest, RunsAcrossPaddingAndMixedWidths) {
  struct Row {
    const char *what;
    int16 maxAlign;
    int32 mode;
    Desc td;
    Bytes memory;
    flat::Bytes flat;
  };
  const int64_t big = 0x0102030405060708;
  const std::vector<Row> rows = {
      {"I32 and DBL, packed", 1, 0, Cluster({Scalar(0x03), Scalar(0x0A)}), Memory().I32(-2).F64(1.5).Done(),
       flat::Builder().I32(-2).F64(1.5).Done()},
      {"I32 and DBL, the DBL aligned to 8", 8, 0, Cluster({Scalar(0x03), Scalar(0x0A)}),
       Memory().I32(-2).Pad(4).F64(1.5).Done(), flat::Builder().I32(-2).F64(1.5).Done()},
      {"I8, DBL and U16 aligned to 8", 8, 0, Cluster({Scalar(0x01), Scalar(0x0A), Scalar(0x06)}),
       Memory().U8(0x81).Pad(7).F64(-0.25).U16(0xBEEF).Pad(6).Done(),
       flat::Builder().U8(0x81).F64(-0.25).U16(0xBEEF).Done()},
      {"U8, I16, I32, I64 and SGL aligned to 4", 4, 0,
       Cluster({Scalar(0x05), Scalar(0x02), Scalar(0x03), Scalar(0x04), Scalar(0x09)}),
       Memory().U8(1).Pad(1).U16(0x0203).I32(0x04050607).I64(big).F32(2.5f).Done(),
       flat::Builder().U8(1).U16(0x0203).I32(0x04050607).I64(big).F32(2.5f).Done()},
      {"three I16, a byte and two DBL, packed", 1, 0,
       Cluster({Scalar(0x02), Scalar(0x02), Scalar(0x06), Scalar(0x05), Scalar(0x0A), Scalar(0x0A)}),
       Memory().U16(1).U16(0xFFFE).U16(0x1234).U8(9).F64(1e10).F64(-3).Done(),
       flat::Builder().U16(1).U16(0xFFFE).U16(0x1234).U8(9).F64(1e10).F64(-3).Done()},
      {"complex numbers beside an I32", 1, 0, Cluster({Scalar(0x0C), Scalar(0x03), Scalar(0x0D)}),
       Memory().F32(1).F32(2).I32(7).F64(3).F64(4).Done(),
       flat::Builder().F32(1).F32(2).I32(7).F64(3).F64(4).Done()},
      {"a cluster between I32s, aligned to 8", 8, 0,
       Cluster({Scalar(0x03), Cluster({Scalar(0x02), Scalar(0x0A)}), Scalar(0x03)}),
       Memory().I32(5).Pad(4).U16(6).Pad(6).F64(7.5).I32(8).Pad(4).Done(),
       flat::Builder().I32(5).U16(6).F64(7.5).I32(8).Done()},
      {"I16, then a cluster of I16 and I32, aligned to 4", 4, 0,
       Cluster({Scalar(0x02), Cluster({Scalar(0x02), Scalar(0x03)})}),
       Memory().U16(0x0102).Pad(2).U16(0x0304).Pad(2).I32(0x05060708).Done(),
       flat::Builder().U16(0x0102).U16(0x0304).I32(0x05060708).Done()},
      {"U8, then a cluster of U8 and I16, aligned to 2", 2, 0,
       Cluster({Scalar(0x05), Cluster({Scalar(0x05), Scalar(0x02)})}), Memory().U8(1).Pad(1).U8(2).Pad(1).U16(3).Done(),
       flat::Builder().U8(1).U8(2).U16(3).Done()},
      {"I32s inside and around a cluster, packed", 1, 0,
       Cluster({Scalar(0x03), Cluster({Scalar(0x07), Scalar(0x03)}), Scalar(0x03)}),
       Memory().I32(1).I32(2).I32(3).I32(4).Done(), flat::Builder().I32(1).I32(2).I32(3).I32(4).Done()},
      {"an extended real beside an I32", 1, 0, Cluster({Scalar(0x0B), Scalar(0x03)}),
       Memory().Raw(Extended(1.0)).I32(7).Done(),
       flat::Builder().Raw({0x3F, 0xFF}).Raw(flat::Bytes(14, 0)).I32(7).Done()},
      {"Booleans between bytes", 1, 0, Cluster({Scalar(0x21), Scalar(0x05), Scalar(0x21), Scalar(0x01)}),
       Memory().U8(1).U8(2).U8(0).U8(0xFD).Done(), flat::Builder().U8(1).U8(2).U8(0).U8(0xFD).Done()},
      {"a time stamp and a DBL", 1, 0,
       Cluster({Measure(6, Cluster({Scalar(0x08), Scalar(0x04)})), Scalar(0x0A)}),
       Memory().I64(int64_t(0x8000000000000000ull)).I64(5).F64(2).Done(),
       flat::Builder().I64(5).Raw({0x80, 0, 0, 0, 0, 0, 0, 0}).F64(2).Done()},
      {"an enum among I16s", 1, 0, Cluster({Scalar(0x02), Enum(0x16, {"a", "b", "c"}), Scalar(0x02)}),
       Memory().U16(3).U16(1).U16(4).Done(), flat::Builder().U16(3).U16(1).U16(4).Done()},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    Target(row.maxAlign, row.mode);
    const Bytes td = row.td.Native();
    ASSERT_EQ(DataSize(TD(td)), int32(row.memory.size())) << "the row's memory layout";
    EXPECT_EQ(Flatten(TD(td), row.memory.data()), row.flat);
    Bytes back(row.memory.size(), 0);
    int32 used = 0;
    EXPECT_EQ(Unflatten(row.flat, TD(td), back.data(), 0, &used), kErrNone);
    EXPECT_EQ(used, int32(row.flat.size()));
    EXPECT_EQ(back, row.memory);

    // Three of them in an array go through the runs value block by block.
    const Bytes array = Array({-1}, row.td).Native();
    UHandle h = ArrayOf(TD(td), {row.memory, row.memory, row.memory});
    flat::Builder three;
    three.Dims({3}).Raw(row.flat).Raw(row.flat).Raw(row.flat);
    EXPECT_EQ(Flatten(TD(array), &h), three.Done());
    UHandle read = nullptr;
    EXPECT_EQ(Unflatten(three.Done(), TD(array), &read), kErrNone);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(DSGetHandleSize(read), DSGetHandleSize(h));
    EXPECT_EQ(std::memcmp(*read, *h, size_t(DSGetHandleSize(h))), 0);
    DSDisposeHandle(h);
    DSDisposeHandle(read);
  }
}

// Enums read past their last item become the last item, alone and in
// arrays; the numbers beside them are untouched.
TEST_F(FlattenPlanTest, EnumsClampInsideRuns) {
  const Desc cluster = Cluster({Scalar(0x05), Enum(0x15, {"a", "b", "c"}), Scalar(0x05)});
  const Bytes td = cluster.Native(), array = Array({-1}, cluster).Native();
  uInt8 value[3] = {};
  ASSERT_EQ(Unflatten({7, 9, 8}, TD(td), value), kErrNone);
  EXPECT_EQ(Bytes(value, value + 3), (Bytes{7, 2, 8}));
  UHandle h = nullptr;
  ASSERT_EQ(Unflatten(flat::Builder().Dims({3}).Raw({1, 0, 2, 3, 1, 4, 5, 250, 6}).Done(), TD(array), &h), kErrNone);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Bytes(*h + 4, *h + 13), (Bytes{1, 0, 2, 3, 1, 4, 5, 2, 6}));
  DSDisposeHandle(h);
}

// Measurements inside clusters: a waveform is left to the walk whole, a
// time-stamp flavour around another layout is its inner type.
TEST_F(FlattenPlanTest, MeasurementsInClusters) {
  const Desc stamp = Measure(6, Cluster({Scalar(0x08), Scalar(0x04)}));
  const Desc waveform = Measure(3, Cluster({stamp, Scalar(0x0A), Array({-1}, Scalar(0x0A))}));
  const Bytes td = Cluster({Scalar(0x02), waveform, Measure(6, Scalar(0x02))}).Native();
  ASSERT_EQ(DataSize(TD(td)), 2 + 16 + 8 + 4 + 2);
  UHandle y = DSNewHClr(4 + 16);
  Store<int32>(*y, 2);
  Store(*y + 4, 0.5);
  Store(*y + 12, -0.5);
  Bytes value = Memory().U16(9).I64(0).I64(3).F64(0.001).I32(0).U16(7).Done();
  Store(value.data() + 26, y);
  const flat::Bytes expected =
      flat::Builder().U16(9).I64(3).I64(0).F64(0.001).Dims({2}).F64(0.5).F64(-0.5).U16(7).Done();
  EXPECT_EQ(Flatten(TD(td), value.data()), expected);
  Bytes back(value.size(), 0);
  ASSERT_EQ(Unflatten(expected, TD(td), back.data()), kErrNone);
  const UHandle readY = Load<UHandle>(back.data() + 26);
  ASSERT_NE(readY, nullptr);
  EXPECT_EQ(Bytes(*readY, *readY + 20), Bytes(*y, *y + 20));
  Store<UHandle>(back.data() + 26, y);
  EXPECT_EQ(back, value);
  DSDisposeHandle(y);
  DSDisposeHandle(readY);
}

// Six hundred different clusters, more than one block of values, packed
// and aligned: every value lands in its own place.
TEST_F(FlattenPlanTest, ArraysOfManyClusters) {
  const Desc cluster = Cluster({Scalar(0x03), Scalar(0x0A), Scalar(0x02)});
  for (int16 maxAlign : {int16(1), int16(8)}) {
    SCOPED_TRACE(maxAlign);
    Target(maxAlign, 0);
    const Bytes td = cluster.Native(), array = Array({-1}, cluster).Native();
    std::vector<Bytes> elements;
    flat::Builder expected;
    expected.Dims({600});
    for (int32 i = 0; i < 600; ++i) {
      Memory m;
      m.I32(i * 1000003);
      if (maxAlign == 8) m.Pad(4);
      m.F64(i * 0.5).U16(uint16_t(-i));
      if (maxAlign == 8) m.Pad(6);
      elements.push_back(m.Done());
      expected.I32(i * 1000003).F64(i * 0.5).U16(uint16_t(-i));
    }
    UHandle h = ArrayOf(TD(td), elements);
    EXPECT_EQ(Flatten(TD(array), &h), expected.Done());
    UHandle read = nullptr;
    EXPECT_EQ(Unflatten(expected.Done(), TD(array), &read), kErrNone);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(DSGetHandleSize(read), DSGetHandleSize(h));
    EXPECT_EQ(std::memcmp(*read, *h, size_t(DSGetHandleSize(h))), 0);
    DSDisposeHandle(h);
    DSDisposeHandle(read);
  }
}

// A plan is never taken from what a descriptor's address held before: the
// same bytes of memory hold one descriptor after another, one is edited in
// place, and the target's layout changes under the same descriptor.
TEST_F(FlattenPlanTest, PlansFollowTheDescriptorNotItsAddress) {
  std::vector<uInt8> place(64, 0);
  const auto hold = [&](const Bytes &td) {
    std::fill(place.begin(), place.end(), 0);
    std::memcpy(place.data(), td.data(), td.size());
    return static_cast<const TypeDesc *>(place.data());
  };
  struct Step {
    const char *what;
    int16 maxAlign;
    Desc td;
    Bytes memory;
    flat::Bytes flat;
  };
  const std::vector<Step> steps = {
      {"I32 and DBL", 1, Cluster({Scalar(0x03), Scalar(0x0A)}), Memory().I32(1).F64(2).Done(),
       flat::Builder().I32(1).F64(2).Done()},
      {"DBL and I32 where it was", 1, Cluster({Scalar(0x0A), Scalar(0x03)}), Memory().F64(2).I32(1).Done(),
       flat::Builder().F64(2).I32(1).Done()},
      {"a longer descriptor where it was", 1, Cluster({Scalar(0x02), Scalar(0x02), Str(), Scalar(0x03)}),
       Memory().U16(1).U16(2).I32(0).I32(3).Done(), flat::Builder().U16(1).U16(2).I32(0).I32(3).Done()},
      {"I32 and DBL again, aligned to 8", 8, Cluster({Scalar(0x03), Scalar(0x0A)}),
       Memory().I32(1).Pad(4).F64(2).Done(), flat::Builder().I32(1).F64(2).Done()},
      {"I32 and DBL again, packed", 1, Cluster({Scalar(0x03), Scalar(0x0A)}), Memory().I32(1).F64(2).Done(),
       flat::Builder().I32(1).F64(2).Done()},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    Target(step.maxAlign, 0);
    const TypeDesc *td = hold(step.td.Native());
    EXPECT_EQ(Flatten(td, step.memory.data()), step.flat);
    Bytes back(step.memory.size(), 0);
    EXPECT_EQ(Unflatten(step.flat, td, back.data()), kErrNone);
    EXPECT_EQ(back, step.memory);
  }

  // Edited in place: the second element's code turns an I32 into a DBL.
  Target(1, 0);
  const TypeDesc *td = hold(Cluster({Scalar(0x03), Scalar(0x03)}).Native());
  EXPECT_EQ(Flatten(td, Memory().I32(1).I32(2).Done().data()), flat::Builder().I32(1).I32(2).Done());
  ASSERT_EQ(place[6 + 4 + 2], 0x03);
  place[6 + 4 + 2] = 0x0A;
  EXPECT_EQ(Flatten(td, Memory().I32(1).F64(2).Done().data()), flat::Builder().I32(1).F64(2).Done());
}

// A top-level cluster past 0xFFFF bytes saturates its size word: its plan
// is keyed on the bytes up to the end of its elements, never on what the
// size word claims.
TEST_F(FlattenPlanTest, SaturatedSizeWord) {
  Bytes td = Cluster({Scalar(0x03), Str(), Scalar(0x0A)}).Native();
  td[0] = td[1] = 0xFF;
  ASSERT_EQ(TDSize(TD(td)), 0xFFFF);
  const Bytes value = Memory().I32(4).I32(0).F64(0.5).Done();
  const flat::Bytes expected = flat::Builder().I32(4).Str("").F64(0.5).Done();
  EXPECT_EQ(Flatten(TD(td), value.data()), expected);
  Bytes back(value.size(), 0);
  EXPECT_EQ(Unflatten(expected, TD(td), back.data()), kErrNone);
  EXPECT_EQ(back, value);
}

// Equal descriptors at different addresses share one plan; the cache keeps
// a bounded number of plans, and a plan it lets go stays whole for those
// still using it.
TEST_F(FlattenPlanTest, CacheSharesPlansWithinItsBound) {
  const Bytes first = Cluster({Scalar(0x03), Named(Scalar(0x0A), "first of the bound")}).Native();
  const Bytes copy = first;
  const std::shared_ptr<const FlatPlan> held = FlatPlanOf(TD(first));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(FlatPlanOf(TD(copy)).get(), held.get());
  EXPECT_EQ(held->fixedFlat, 12);
  for (int i = 0; i < 300; ++i) {
    const Bytes other = Cluster({Named(Scalar(0x03), "other " + std::to_string(i))}).Native();
    ASSERT_NE(FlatPlanOf(TD(other)), nullptr);
  }
  const std::shared_ptr<const FlatPlan> again = FlatPlanOf(TD(first));
  EXPECT_NE(again.get(), held.get()) << "three hundred plans later the first one is still cached";
  EXPECT_EQ(held->fixedFlat, 12);
  ASSERT_EQ(held->steps.size(), again->steps.size());
  EXPECT_EQ(held->steps[1].offset, again->steps[1].offset);
}

// Threads flattening and unflattening many descriptors at once, more
// than the cache holds, each checking its own bytes.
TEST_F(FlattenPlanTest, ThreadsShareTheCache) {
  constexpr int kThreads = 4, kKinds = 320;
  std::vector<Bytes> descs;
  for (int k = 0; k < kKinds; ++k)
    descs.push_back(Cluster({Scalar(0x03), Named(Str(), "shared " + std::to_string(k)), Scalar(0x0A)}).Native());
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int n = 0; n < 400; ++n) {
        const Bytes &td = descs[size_t((n * 7 + t * 13) % kKinds)];
        const std::string text = "t" + std::to_string(t) + "n" + std::to_string(n);
        const flat::Bytes expected = flat::Builder().I32(n).Str(text).F64(t).Done();
        uInt8 value[16] = {};
        if (Unflatten(expected, TD(td), value) != kErrNone || Flatten(TD(td), value) != expected) ++failures[size_t(t)];
        DeflateData(TD(td), value, value + sizeof value);
      }
    });
  for (std::thread &thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[size_t(t)], 0) << "thread " << t;
}

// Number codes 0x0F and 0x10 have no bytes in either form: arrays of
// clusters holding them write and read only the other numbers.
TEST_F(FlattenPlanTest, NumberCodesWithoutBytes) {
  for (uint8_t code : {uint8_t(0x0F), uint8_t(0x10)}) {
    SCOPED_TRACE(int(code));
    const Desc cluster = Cluster({Scalar(0x03), Scalar(code), Scalar(0x03)});
    const Bytes td = cluster.Native(), array = Array({-1}, cluster).Native();
    ASSERT_EQ(DataSize(TD(td)), 8);
    UHandle h = ArrayOf(TD(td), {Memory().I32(1).I32(2).Done(), Memory().I32(3).I32(4).Done()});
    const flat::Bytes expected = flat::Builder().Dims({2}).I32(1).I32(2).I32(3).I32(4).Done();
    EXPECT_EQ(FlatSize(TD(array), &h), int32(expected.size()));
    EXPECT_EQ(Flatten(TD(array), &h), expected);
    UHandle read = nullptr;
    EXPECT_EQ(Unflatten(expected, TD(array), &read), kErrNone);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::memcmp(*read, *h, 20), 0);
    DSDisposeHandle(h);
    DSDisposeHandle(read);
  }
}

// Copies n bytes with copy to a place offset bytes into a target and
// checks that exactly those bytes were written, with the source's bytes:
// none is missed, and none before or after is written.
void ExpectCopiesExactly(void (*copy)(uInt8 *, const uInt8 *, int32), int32 n, int32 offset) {
  const int32 size = n + 32;
  std::vector<uInt8> source(static_cast<size_t>(size)), target(static_cast<size_t>(size), 0xEE);
  for (int32 i = 0; i < size; ++i) source[size_t(i)] = uInt8(i * 7 + 1);
  copy(target.data() + 8 + offset, source.data() + 16 - offset, n);
  for (int32 i = 0; i < size; ++i) {
    const bool copied = i >= 8 + offset && i < 8 + offset + n;
    ASSERT_EQ(target[size_t(i)], copied ? source[size_t(i - (8 + offset) + 16 - offset)] : 0xEE) << "byte " << i;
  }
}

// Strings are copied by CopyBytes, which takes short ones in pieces of
// 16, 8 and 4 bytes, overlapping in the middle, longer ones by a loop of
// blocks and the longest through memcpy. Every length on either side of
// where its way of copying changes, at every offset within 8 bytes on
// both sides, copies exactly its bytes.
TEST_F(FlattenPlanTest, CopyBytesCopiesExactlyItsBytes) {
  const struct {
    const char *way;
    int32 from, to;  // lengths
  } rows[] = {
      {"nothing, or the first, middle and last byte", 0, 3},
      {"two 4-byte pieces", 4, 7},
      {"two 8-byte pieces", 8, 15},
      {"two 16-byte pieces", 16, 32},
      {"a loop of blocks", 33, 130},
      {"a loop of blocks, the longest", kLongCopy - 33, kLongCopy},
      {"through memcpy", kLongCopy + 1, kLongCopy + 33},
  };
  for (const auto &row : rows) {
    for (int32 n = row.from; n <= row.to; ++n) {
      for (int32 offset = 0; offset < 8; ++offset) {
        SCOPED_TRACE(std::string(row.way) + ", " + std::to_string(n) + " bytes at offset " + std::to_string(offset));
        ExpectCopiesExactly(CopyBytes, n, offset);
      }
    }
  }
}

// CopyBytes built into a function for SSE2, as the loop that copies a
// batch of strings into fresh handles is where the processor has it,
// takes its pieces of 8 and 16 bytes in one move each: every length from
// none to past the longest piece, at every offset within 8 bytes on both
// sides, copies exactly its bytes.
[[gnu::target("sse2")]] void CopyBytesForSse2(uInt8 *to, const uInt8 *from, int32 n) { CopyBytes(to, from, n); }
TEST_F(FlattenPlanTest, CopyBytesBuiltForSse2CopiesExactlyItsBytes) {
  if (!__builtin_cpu_supports("sse2")) GTEST_SKIP() << "the processor has no SSE2";
  for (int32 n = 0; n <= 40; ++n) {
    for (int32 offset = 0; offset < 8; ++offset) {
      SCOPED_TRACE(std::to_string(n) + " bytes at offset " + std::to_string(offset));
      ExpectCopiesExactly(CopyBytesForSse2, n, offset);
    }
  }
}

// Both loops of blocks, whichever of them this machine takes, copy
// exactly their bytes at every length from one block to several, the
// last block crossing the ones before by every amount.
TEST_F(FlattenPlanTest, BothBlockCopyLoopsCopyExactlyTheirBytes) {
  const struct {
    const char *loop;
    void (*copy)(uInt8 *, const uInt8 *, int32);
    bool runs;
  } loops[] = {
      {"32-byte blocks", CopyThirtyTwos, __builtin_cpu_supports("avx") != 0},
      {"16-byte blocks", CopySixteens, __builtin_cpu_supports("sse2") != 0},
  };
  for (const auto &loop : loops) {
    if (!loop.runs) continue;
    for (int32 n = 32; n <= 200; ++n) {
      for (int32 offset = 0; offset < 8; ++offset) {
        SCOPED_TRACE(std::string(loop.loop) + ", " + std::to_string(n) + " bytes at offset " + std::to_string(offset));
        ExpectCopiesExactly(loop.copy, n, offset);
      }
    }
  }
}

// Both loops that reverse runs of numbers, whichever of them this
// machine takes, reverse each item of 2, 4 or 8 bytes and nothing else:
// 16-byte blocks for the SSSE3 loop, item by item for the plain one.
TEST_F(FlattenPlanTest, BothReversingLoopsReverseEachItem) {
  uInt8 from[32];
  for (int32 i = 0; i < 32; ++i) from[i] = uInt8(i);
  const struct {
    int32 size;
    uInt8 head[8];  // the first 8 bytes reversed
  } rows[] = {
      {2, {1, 0, 3, 2, 5, 4, 7, 6}},
      {4, {3, 2, 1, 0, 7, 6, 5, 4}},
      {8, {7, 6, 5, 4, 3, 2, 1, 0}},
  };
  const bool ssse3 = __builtin_cpu_supports("ssse3");
  for (const auto &row : rows) {
    for (bool block : {false, true}) {
      if (block && !ssse3) continue;
      SCOPED_TRACE(std::to_string(row.size) + (block ? "-byte items, SSSE3 loop" : "-byte items, plain loop"));
      uInt8 to[40];
      std::memset(to, 0xEE, sizeof to);
      if (block)
        SwapRunSSSE3(from, to, 2, row.size);
      else
        SwapItems(from, to, 32 / row.size, row.size);
      EXPECT_EQ(0, std::memcmp(to, row.head, 8));
      for (int32 i = 0; i < 32; ++i)
        ASSERT_EQ(to[i], from[i / row.size * row.size + row.size - 1 - i % row.size]) << "byte " << i;
      for (int32 i = 32; i < 40; ++i) ASSERT_EQ(to[i], 0xEE) << "byte " << i;
    }
  }
}

// Packed clusters of at most 16 bytes convert a value at a time by one
// 16-byte shuffle, the last values, whose 16 bytes would reach past the
// array, by the runs. From one value to several, both ways, every value
// is converted and not one byte past the values is written.
TEST_F(FlattenPlanTest, ValuesConvertedByOneShuffle) {
  struct Row {
    const char *what;
    Desc td;
    Memory memory;
    flat::Builder flat;
  };
  const std::vector<Row> rows = {
      {"I16, two U8", Cluster({Scalar(0x02), Scalar(0x05), Scalar(0x05)}), Memory().U16(0x0102).U8(3).U8(4),
       flat::Builder().U16(0x0102).U8(3).U8(4)},
      {"I32 and DBL", Cluster({Scalar(0x03), Scalar(0x0A)}), Memory().I32(-2).F64(1.5),
       flat::Builder().I32(-2).F64(1.5)},
      {"two DBL", Cluster({Scalar(0x0A), Scalar(0x0A)}), Memory().F64(0.1).F64(-7), flat::Builder().F64(0.1).F64(-7)},
      {"I64, I32, I16, U8 and a Boolean", Cluster({Scalar(0x04), Scalar(0x03), Scalar(0x02), Scalar(0x05), Scalar(0x21)}),
       Memory().I64(0x0102030405060708).I32(0x090A0B0C).U16(0x0D0E).U8(0x0F).U8(1),
       flat::Builder().I64(0x0102030405060708).I32(0x090A0B0C).U16(0x0D0E).U8(0x0F).U8(1)},
  };
  Target(1, 0);
  for (const Row &row : rows) {
    const Bytes td = row.td.Native();
    const auto plan = CompileFlatPlan(TD(td));
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(plan->byValueOrder) << row.what;
    const Bytes &memory = row.memory.Done();
    const flat::Bytes &flat = row.flat.Done();
    ASSERT_EQ(plan->size, int32(memory.size()));
    for (int32 count = 0; count <= 6; ++count) {
      SCOPED_TRACE(std::string(row.what) + ", " + std::to_string(count) + " values");
      // Each value its own: byte b of value v is the row's byte plus v.
      Bytes values, flats;
      for (int32 v = 0; v < count; ++v)
        for (size_t b = 0; b < memory.size(); ++b) {
          values.push_back(uInt8(memory[b] + v));
          flats.push_back(uInt8(flat[b] + v));
        }
      const size_t n = values.size();
      Bytes out(n + 16, 0xEE);
      ConvertPlanRuns(*plan, values.data(), out.data(), count, true, &kBigEndianizer);
      ASSERT_EQ(Bytes(out.begin(), out.begin() + n), Bytes(flats.begin(), flats.end())) << "flattened";
      ASSERT_EQ(Bytes(out.begin() + n, out.end()), Bytes(16, 0xEE)) << "past the flattened values";
      out.assign(n + 16, 0xEE);
      ConvertPlanRuns(*plan, flats.data(), out.data(), count, false, &kBigEndianizer);
      ASSERT_EQ(Bytes(out.begin(), out.begin() + n), values) << "read back";
      ASSERT_EQ(Bytes(out.begin() + n, out.end()), Bytes(16, 0xEE)) << "past the values read back";
    }
  }
}

}  // namespace
