// Defaults streams of data spaces: built from a live data space and read
// back into a fresh one.
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/flat_builder.h"
#include "tests/data/data_fixture.h"
#include "zr/codegen_target.h"
#include "zr/data_compare.h"
#include "zr/data_size.h"
#include "zr/data_space.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

using namespace tdb;
using DataSpaceTest = DataTest;

// {I32 (own default), String (own default), {DBL (own default), String}}
Desc Space() {
  // The number is at offset 0, the string handle at 4, the nested DBL at 8 and the nested string
  // at 16. That last string lacks flag 0x20, so it never gets a stream entry of its own.
  return Cluster({Scalar(0x03).Flags(0x20), Str().Flags(0x20), Cluster({Scalar(0x0A).Flags(0x20), Str()})});
}

// Owns a live data space from inflate to deflate. The stream handle is not freed by the
// destructor, so a test that builds one calls Release. td_ must stay declared before data_, whose
// size is computed from it.
class Space_ {
 public:
  Space_() : td_(Space().Native()), data_(size_t(DataSize(td_.data())), 0) {
    EXPECT_EQ(InflateDefData(td_.data(), data_.data()), 0);
  }
  ~Space_() { DeflateData(td_.data(), data_.data(), data_.data() + data_.size()); }
  TypeDesc *td() { return td_.data(); }
  uInt8 *data() { return data_.data(); }
  // Returns a copy of the stream's bytes and keeps the handle for rebuilding. A new handle
  // replaces stream_ without freeing the old one, so call Release between builds. If nothing is
  // stored the result is empty and stream_ is left as it was.
  std::vector<uInt8> Stream(int32 flags, MgErr *err = nullptr) {
    UHandle h = nullptr;
    TypeDesc *t = td();
    const uInt8 *d = data();
    const MgErr e = BuildDefaultsFromDS(&t, &d, flags, &h);
    if (err) *err = e;
    std::vector<uInt8> out;
    if (h) {
      out.assign(*h, *h + AZGetHandleSize(h));
      stream_ = h;
    }
    return out;
  }
  UHandle stream() const { return stream_; }
  void Release() {
    if (stream_) AZDisposeHandle(stream_);
    stream_ = nullptr;
  }

 private:
  Bytes td_;
  std::vector<uInt8> data_;
  UHandle stream_ = nullptr;
};

// A data space rebuilt from the stream, compared with the original.
void ExpectRebuildEqual(Space_ &space) {
  // The address of this local serves as the descriptor handle and is kept in the block, so the
  // block must be gone before the function returns.
  TypeDesc *t = space.td();
  DSHdr *block = NewDefaultClusterDataSpace(&t, space.stream(), 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->tdHandle, reinterpret_cast<UHandle>(&t));
  EXPECT_EQ(CompareData(space.td(), space.data(), block->data), 0);
  // The rebuilt block has string handles of its own, which are freed before the header that holds
  // them.
  DeflateData(space.td(), block->data, block->data + block->size);
  (void)DSHdrDispose(block);
}

TEST_F(DataSpaceTest, AllDefaultsStoreNothing) {
  Space_ space;
  // Starting at 1 makes the later 0 proof that the build stored a result.
  MgErr err = 1;
  EXPECT_TRUE(space.Stream(0, &err).empty());
  EXPECT_EQ(err, 0);
  EXPECT_EQ(space.stream(), nullptr);
  // Building also updates the descriptor: flag 0x08 is set when nothing had to be stored and
  // cleared once an entry is written.
  EXPECT_TRUE(TDFlags(space.td()) & 0x08);
  ExpectRebuildEqual(space);
}

TEST_F(DataSpaceTest, OnlyElementsThatDifferAreStored) {
  Space_ space;
  UHandle old;
  // The slot's previous handle is released before it is overwritten. The new string belongs to the
  // data space, whose destructor frees it.
  std::memcpy(&old, space.data() + 4, 4);
  DSDisposeHandle(old);
  UHandle text = StringHandle("abc");
  std::memcpy(space.data() + 4, &text, 4);
  EXPECT_EQ(space.Stream(0), flat::Builder().Str("abc").Done());
  EXPECT_FALSE(TDFlags(space.td()) & 0x08);
  ExpectRebuildEqual(space);
  space.Release();
  // The nested DBL has a default of its own; its entry follows in
  // depth-first order.
  const double x = 2.5;
  std::memcpy(space.data() + 8, &x, 8);
  EXPECT_EQ(space.Stream(0), flat::Builder().Str("abc").F64(2.5).Done());
  ExpectRebuildEqual(space);
  space.Release();
}

TEST_F(DataSpaceTest, StoreEveryFlaggedElement) {
  Space_ space;
  // Flag 0x04 stores elements even at their defaults. The second I32(0) is the zero length of the
  // empty string, so the stream is 4 + 4 + 8 bytes.
  EXPECT_EQ(space.Stream(0x04), flat::Builder().I32(0).I32(0).F64(0).Done());
  ExpectRebuildEqual(space);
  space.Release();
}

TEST_F(DataSpaceTest, ShortStreamIsReportedAndBuildGoesOn) {
  Space_ space;
  // A non-default number gives the stream a 4-byte entry that can then be cut short.
  const int32 seven = 7;
  std::memcpy(space.data(), &seven, 4);
  space.Stream(0);
  // Cut the stream to three bytes: the I32 cannot be read.
  EXPECT_EQ(AZSetHandleSize(space.stream(), 3), kErrNone);
  TypeDesc *t = space.td();
  std::string text;
  DSHdr *block = nullptr;
  // The short read is only reported as debug output; a block still comes back and has to be
  // deflated and disposed as usual.
  text = CaptureDebugOutput([&] { block = NewDefaultClusterDataSpace(&t, space.stream(), 0); });
  EXPECT_NE(text.find("BuildDefClustData: sz="), std::string::npos);
  ASSERT_NE(block, nullptr);
  DeflateData(space.td(), block->data, block->data + block->size);
  (void)DSHdrDispose(block);
  space.Release();
}

TEST_F(DataSpaceTest, ElementsNeedingDefaults) {
  const Bytes plain = Cluster({Scalar(0x03), Str()}).Native();
  const Bytes flagged = Cluster({Scalar(0x03), Str().Flags(0x20)}).Native();
  const Bytes built = Cluster({Str().Flags(0x10), Cluster({Str().Flags(0x20)})}).Native();
  const Bytes nested = Cluster({Cluster({Array({-1}, Scalar(0x03))}).Flags(0x20)}).Native();
  // Only the cluster without flags gives 1. A flag 0x20 or 0x10 inside gives 0, even when 0x20
  // sits on the nested cluster itself and not on a leaf.
  EXPECT_EQ(ClusterNeedsElementDefaults(plain.data()), 1);
  EXPECT_EQ(ClusterNeedsElementDefaults(flagged.data()), 0);
  EXPECT_EQ(ClusterNeedsElementDefaults(built.data()), 0);
  EXPECT_EQ(ClusterNeedsElementDefaults(nested.data()), 0);
}

TEST_F(DataSpaceTest, HeaderBuffersAreAlignedAndResizable) {
  DSHdr *h = NewDSHdrHandle(100);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(h->data) % uintptr_t(CurrentCodeGenTarget()->cacheAlign), 0u);
  // Byte 10 lies inside the new size of 20, so shrinking from 100 must preserve it.
  h->data[10] = 5;
  ASSERT_EQ(DSHdrSetSize(h, 20), 0);
  EXPECT_EQ(h->data[10], 5);
  EXPECT_EQ(h->size, 20);
  // A stack copy with its tag cleared is refused with 1. Only h is disposed, since the copy was
  // never allocated.
  DSHdr other = *h;
  other.tag = 0;
  EXPECT_EQ(DSHdrSetSize(&other, 10), 1);
  (void)DSHdrDispose(h);
}

}  // namespace
