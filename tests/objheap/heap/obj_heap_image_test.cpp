// Stored heap images: a hand-written image loads into a live heap and
// converts back to the same bytes; the hostile table of images written
// with the heap-image builder, each with one kind of damage, is refused
// with 74 by the check, leaving the handle to the caller and the heap list
// alone; words that only mean something in memory (next, scratch, refs,
// flags 0x100, 0x200, 0x2000, the root record's owner, window, data-space,
// block and file words) are cleared, never followed.
#include <functional>

#include "fixtures/heap_image_builder.h"
#include "tests/objheap/objheap_fixture.h"
#include "tests/support/debug_capture.h"

namespace {
using namespace heaptest;

using ObjHeapImageTest = ObjHeapTest;

int gObjectsConverted = 0;
MgErr CountConversion(ObjHeap, int32, int32) {
  ++gObjectsConverted;
  return kErrNone;
}

ObjHeap HandleOf(const Bytes &image) {
  UHandle h = AZNewHandle(image.size());
  if (h && !image.empty()) memcpy(*h, image.data(), image.size());
  return reinterpret_cast<ObjHeap>(h);
}
Bytes BytesOfHeap(ObjHeap heap) { return Bytes(At(heap, 0), At(heap, 0) + HandleSize(heap)); }

// Written by hand from the format: a 'PRHP' heap of 80 bytes with one
// used block (class 5, scratch 7, object 12 34 56 78) and one free block,
// and stale words where only memory values belong.
const Bytes kStoredImage = {
    0x00, 0x00, 0x00, 0x00, 'P',  'R',  'H',  'P',  0x00, 0x00, 0x00, 0x00,  // flags, kind, root
    0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00, 0x38,  // next, first, firstCopy
    0x00, 0x00, 0x00, 0x48, 0x0B, 0xAD, 0x0B, 0xAD, 0x00, 0x00, 0x00, 0x4F,  // freeHead, scratch, last
    0x0B, 0xAD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // refs, 40, 44
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // 48, 52
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x05,  // used block at 56
    0x12, 0x34, 0x56, 0x78,                                                  //   its object
    0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00,                          // free block at 72
};

TEST_F(ObjHeapImageTest, HandWrittenImageLoadsAndConvertsBackToItsBytes) {
  // Other heaps may live in this process; the newest one is the list
  // head, and the loaded heap must be linked in front of it.
  ObjHeap newest = MakeHeap(64);
  ObjHeap heap = HandleOf(kStoredImage);
  gObjectsConverted = 0;
  ASSERT_EQ(ObjHeapLoadImage(heap, CountConversion), kErrNone);
  Adopt(heap);
  EXPECT_TRUE(IsObjHeap(heap));
  EXPECT_EQ(gObjectsConverted, 1);
  EXPECT_EQ((*heap)->next, newest) << "the stale stored word is replaced by the list link";
  EXPECT_EQ((*heap)->scratch, nullptr);
  EXPECT_EQ((*heap)->refs, nullptr);
  EXPECT_EQ((*heap)->freeHead, 72);
  EXPECT_EQ((*heap)->last, 79);
  EXPECT_EQ(Word(heap, 56), 16u);
  EXPECT_EQ(Word(heap, 60), 7u);
  EXPECT_EQ(Word(heap, 64), 5u);
  EXPECT_EQ(GetObjSize(heap, 68), 4);
  EXPECT_TRUE(HeapIsSound(heap));

  // Back to stored order in place: the same bytes, with the memory-only
  // words as they are in memory (the list link untouched, the others 0).
  gObjectsConverted = 0;
  ASSERT_EQ(StandardizeObjHeap(heap, CountConversion, 1), kErrNone);
  EXPECT_EQ(gObjectsConverted, 1);
  Bytes expected = kStoredImage;
  for (size_t at : {28, 36}) PutBig32(expected, at, 0);
  memcpy(expected.data() + 12, &newest, 4);
  EXPECT_EQ(BytesOfHeap(heap), expected);
  ASSERT_EQ(StandardizeObjHeap(heap, CountConversion, 0), kErrNone);
}

// A heap built by the engine goes to stored order and back unchanged; the
// kind tag keeps its bytes in both forms.
TEST_F(ObjHeapImageTest, StoredAndBackIsByteIdentical) {
  ObjHeap heap = MakeHeap(400, kObjHeapFrontPanel, 148, kClassObjHeapHdrExtension);
  int32 a = NewObject(heap, 6, 6);
  const int32 b = NewObject(heap, 0, 201);
  ASSERT_TRUE(a && b);
  *reinterpret_cast<uInt32 *>(At(heap, a - 8)) = 0x01020304;
  ASSERT_EQ(SetObjSize(heap, &a, 2), kErrNone);  // leaves a free tail
  const Bytes machine = BytesOfHeap(heap);
  gObjectsConverted = 0;
  ASSERT_EQ(StandardizeObjHeap(heap, CountConversion, 1), kErrNone);
  EXPECT_EQ(gObjectsConverted, 3);
  EXPECT_EQ(memcmp(At(heap, 4), "FPHP", 4), 0);
  EXPECT_EQ(GetBig32(BytesOfHeap(heap), 16), 56u);
  EXPECT_EQ(GetBig32(BytesOfHeap(heap), 56), 160u);  // the root's block
  EXPECT_EQ(GetBig32(BytesOfHeap(heap), 64), 126u);
  EXPECT_EQ(ObjHeapCheckImage(At(heap, 0), HandleSize(heap)), kErrNone);
  ASSERT_EQ(StandardizeObjHeap(heap, CountConversion, 0), kErrNone);
  EXPECT_EQ(BytesOfHeap(heap), machine);
  EXPECT_EQ(memcmp(At(heap, 4), "FPHP", 4), 0);
}

// The base image of the hostile table: a root record, objects of several
// sizes (an empty one among them), two free blocks and a sliver.
struct BaseImage {
  Bytes bytes;
  uint32_t root, object, empty, free1, middle, sliver, last, free2;
};
BaseImage MakeBase(uint32_t rootLength = 148) {
  heapimg::Builder b("FPHP");
  b.Flags(0x00030000);
  BaseImage base;
  // The stored words 0, 8 and 16, with stale pointers in the memory ones.
  heapimg::Fields rootFields;
  if (rootLength >= 32)
    rootFields.U32(0x100).U32(0xAAAA0001).U32(0x200).U32(0xAAAA0002).U32(0x300).U32(0xAAAA0003).U32(0xAAAA0004)
        .U32(0xAAAA0005).Zeros(rootLength - 32);
  else
    rootFields.Zeros(rootLength);
  base.root = b.Object(126, 1, rootFields.Data());
  b.Root(base.root);
  base.object = b.Object(10, 2, heapimg::Fields().U32(5).U16(1).Data());
  base.empty = b.Object(12, 3, {});
  base.free1 = b.Free(16);
  base.middle = b.Object(11, 4, heapimg::Fields().U32(9).Data());
  base.sliver = b.Sliver();
  base.last = b.Object(13, 5, heapimg::Fields().Zeros(8).Data());
  base.free2 = b.Free(24);
  base.bytes = b.Build();
  return base;
}

TEST_F(ObjHeapImageTest, BuilderImageLoadsWithMemoryWordsCleared) {
  BaseImage base = MakeBase();
  PutBig32(base.bytes, heapimg::kFlagsWord, 0x00032000 | 0x100 | 0x200 | 0x30);
  PutBig32(base.bytes, heapimg::kNextWord, 0x08049000);
  PutBig32(base.bytes, heapimg::kScratchWord, 0x0804A000);
  PutBig32(base.bytes, heapimg::kRefsWord, 0x0804B000);
  // A stored dialog procedure would be code a file names: never kept.
  PutBig32(base.bytes, base.root + kHdrExtDialogProc, 0x0804C000);
  PutBig32(base.bytes, base.root + kHdrExtDialogData, 0x12345678);
  ObjHeap newest = MakeHeap(64);
  ObjHeap heap = HandleOf(base.bytes);
  gObjectsConverted = 0;
  ASSERT_EQ(ObjHeapLoadImage(heap, CountConversion), kErrNone);
  Adopt(heap);
  EXPECT_EQ(gObjectsConverted, 5);
  EXPECT_EQ((*heap)->flags, 0x00030030u);
  EXPECT_EQ((*heap)->next, newest);
  EXPECT_EQ((*heap)->scratch, nullptr);
  EXPECT_EQ((*heap)->refs, nullptr);
  EXPECT_EQ(ObjScratchReason(heap), 0);
  // The root record keeps its stored words (still big-endian: its own
  // conversion is the per-object function's) and loses the memory ones.
  const int32 root = (*heap)->root;
  ASSERT_EQ(root, int32(base.root));
  const uint32_t expectedRoot[] = {0x100, 0, 0x200, 0, 0x300, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(GetBig32(BytesOfHeap(heap), size_t(root + 4 * i)), expectedRoot[i]) << "root word " << 4 * i;
  EXPECT_EQ(ObjHeapOwnerVI(heap), nullptr);
  EXPECT_EQ(Word(heap, root + kHdrExtDialogProc), 0u) << "the dialog procedure";
  EXPECT_EQ(Word(heap, root + kHdrExtDialogData), 0u) << "its user datum";
  // Load ids stay in the block words; bodies are left to the per-object
  // conversion (here none).
  EXPECT_EQ(Word(heap, int32(base.object) - 8), 2u);
  EXPECT_EQ(Word(heap, int32(base.object) - 4), 10u);
  EXPECT_EQ(GetObjSize(heap, int32(base.object)), 6);
  EXPECT_EQ(GetObjSize(heap, int32(base.empty)), 0);
  EXPECT_EQ(At(heap, int32(base.object))[3], 5);
  EXPECT_TRUE(HeapIsSound(heap));
  // The heap works as one the engine built: no stale updating mark, frees
  // go to the list.
  const std::string log = CaptureDebugOutput([&] {
    const int32 c = NewObject(heap, 40, 14);
    EXPECT_NE(c, 0);
    DisposeObject(heap, c);
    DisposeObject(heap, int32(base.middle));
  });
  EXPECT_EQ(log.find("ohUpdatingStructure"), std::string::npos) << log;
  EXPECT_EQ(log.find("stale"), std::string::npos) << log;
  EXPECT_TRUE(HeapIsSound(heap));
}

// Each row damages the base image one way; the check refuses it with 74
// before any byte is converted or the heap joins the list.
TEST_F(ObjHeapImageTest, HostileImagesAreRefused) {
  struct Row {
    const char *what;
    std::function<void(BaseImage &)> damage;
  };
  const auto put = [](uint32_t at, uint32_t value) {
    return [=](BaseImage &b) { PutBig32(b.bytes, at, value); };
  };
  const Row rows[] = {
      {"shorter than a header", [](BaseImage &b) { b.bytes.resize(40); }},
      {"empty", [](BaseImage &b) { b.bytes.clear(); }},
      {"first not 56", put(heapimg::kFirstWord, 60)},
      {"last + 1 beyond the size", [](BaseImage &b) { PutBig32(b.bytes, heapimg::kLastWord, uint32_t(b.bytes.size())); }},
      {"last + 1 short of the size", [](BaseImage &b) { PutBig32(b.bytes, heapimg::kLastWord, uint32_t(b.bytes.size() - 5)); }},
      {"last wraps", put(heapimg::kLastWord, 0xFFFFFFFF)},
      {"image cut inside a block", [](BaseImage &b) {
         b.bytes.resize(b.bytes.size() - 8);
         PutBig32(b.bytes, heapimg::kLastWord, uint32_t(b.bytes.size() - 1));
       }},
      {"block running past the end", [](BaseImage &b) { PutBig32(b.bytes, b.object - 12, 0x00100000); }},
      {"block of length 0", [](BaseImage &b) { PutBig32(b.bytes, b.middle - 12, 0); }},
      {"free block of length 0", [](BaseImage &b) { PutBig32(b.bytes, b.sliver, 1); }},
      {"used block of 8 bytes", [](BaseImage &b) { PutBig32(b.bytes, b.empty - 12, 8); }},
      {"used block of 4 bytes", [](BaseImage &b) { PutBig32(b.bytes, b.sliver, 4); }},
      {"used block with a negative object", [](BaseImage &b) { PutBig32(b.bytes, b.empty - 12, 12 | 2); }},
      {"chain off by 4", [](BaseImage &b) { PutBig32(b.bytes, b.last - 12, GetBig32(b.bytes, b.last - 12) + 4); }},
      {"free head inside a block", [](BaseImage &b) { PutBig32(b.bytes, heapimg::kFreeHeadWord, b.free1 + 4); }},
      {"free head at a used block", [](BaseImage &b) { PutBig32(b.bytes, heapimg::kFreeHeadWord, b.middle - 12); }},
      {"free head at a sliver", [](BaseImage &b) {
         PutBig32(b.bytes, heapimg::kFreeHeadWord, b.sliver);
       }},
      {"free head in the header", put(heapimg::kFreeHeadWord, 8)},
      {"free head beyond the heap", [](BaseImage &b) { PutBig32(b.bytes, heapimg::kFreeHeadWord, uint32_t(b.bytes.size() + 8)); }},
      {"free link to itself", [](BaseImage &b) { PutBig32(b.bytes, b.free1 + 4, b.free1); }},
      {"free link backwards", [](BaseImage &b) {
         PutBig32(b.bytes, b.free1 + 4, b.free2);
         PutBig32(b.bytes, b.free2 + 4, b.free1);
       }},
      {"free link beyond the heap", [](BaseImage &b) { PutBig32(b.bytes, b.free2 + 4, 0x7FFFFFF0); }},
      {"free link into a used block", [](BaseImage &b) { PutBig32(b.bytes, b.free1 + 4, b.middle); }},
      {"listed block marked used", [](BaseImage &b) { PutBig32(b.bytes, b.free1, 16); }},
      {"root inside an object", [](BaseImage &b) { PutBig32(b.bytes, heapimg::kRootWord, b.root + 4); }},
      {"root at a free block", [](BaseImage &b) { PutBig32(b.bytes, heapimg::kRootWord, b.free1 + 12); }},
      {"root beyond the heap", put(heapimg::kRootWord, 0x40000000)},
      {"root record too short", [](BaseImage &b) { b = MakeBase(20); }},
      // Dispatch on every object of a loaded heap must find a class.
      {"used block of an empty class id", [](BaseImage &b) { PutBig32(b.bytes, b.object - 4, 3); }},
      {"used block of class 0", [](BaseImage &b) { PutBig32(b.bytes, b.middle - 4, 0); }},
      {"class id past the table", [](BaseImage &b) { PutBig32(b.bytes, b.last - 4, 307); }},
      {"negative class id", [](BaseImage &b) { PutBig32(b.bytes, b.empty - 4, 0xFFFFFFFF); }},
      {"root of no class", [](BaseImage &b) { PutBig32(b.bytes, b.root - 4, 300); }},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    BaseImage base = MakeBase();
    row.damage(base);
    EXPECT_EQ(ObjHeapCheckImage(base.bytes.data(), int32(base.bytes.size())), kErrBadData);
    ObjHeap heap = HandleOf(base.bytes);
    ASSERT_NE(heap, nullptr);
    gObjectsConverted = 0;
    EXPECT_EQ(ObjHeapLoadImage(heap, CountConversion), kErrBadData);
    EXPECT_EQ(gObjectsConverted, 0);
    EXPECT_FALSE(IsObjHeap(heap));
    EXPECT_EQ(BytesOfHeap(heap), base.bytes);
    if (IsObjHeap(heap))
      EXPECT_EQ(DisposeObjHeap(heap), kErrNone);
    else
      EXPECT_EQ(AZDisposeHandle(reinterpret_cast<UHandle>(heap)), kErrNone);
  }
}

TEST_F(ObjHeapImageTest, AHeapAlreadyOnTheListIsNotLoadedAgain) {
  ObjHeap heap = MakeHeap(100);
  EXPECT_EQ(ObjHeapLoadImage(heap, CountConversion), kErrArg);
  EXPECT_EQ(ObjHeapLoadImage(nullptr, CountConversion), kErrArg);
}

}  // namespace
