// A seeded run of random allocations, resizes and disposals, checked after
// every step against a model of what each live object must hold: its
// length and class, its bytes (the kept ones unchanged, the gained ones
// zero), and a heap that keeps its rules.
#include <random>
#include <vector>

#include "tests/objheap/objheap_fixture.h"

namespace {
using namespace heaptest;

using ObjHeapRandomTest = ObjHeapTest;

// The model's record of one live object. Here `object` is its current offset in the heap, `length`
// its size after rounding to even, and `bytes` the contents expected there.
struct Live {
  int32 object;
  int32 length;
  int32 classId;
  std::vector<uInt8> bytes;
};

// Writes each random byte to both the heap and the model, so `bytes` must already hold `length`
// elements.
void Scribble(ObjHeap heap, Live &live, std::mt19937 &random) {
  for (int32 i = 0; i < live.length; ++i) live.bytes[size_t(i)] = At(heap, live.object)[i] = uInt8(random());
}

// Soundness is tested first because the later checks walk the blocks. Comparing the used-block
// count with the model catches a block left behind by a disposal or a move, which the per-object
// checks would miss.
testing::AssertionResult Matches(ObjHeap heap, const std::vector<Live> &model) {
  if (testing::AssertionResult sound = HeapIsSound(heap); !sound) return sound;
  int32 used = 0;
  for (const Block &b : Blocks(heap)) used += b.free ? 0 : 1;
  if (used != int32(model.size())) return testing::AssertionFailure() << used << " used blocks, model " << model.size();
  for (const Live &live : model) {
    if (GetObjSize(heap, live.object) != live.length)
      return testing::AssertionFailure() << "object " << live.object << " length " << GetObjSize(heap, live.object);
    if (int32(Word(heap, live.object - 4)) != live.classId)
      return testing::AssertionFailure() << "object " << live.object << " class";
    if (!live.bytes.empty() && memcmp(At(heap, live.object), live.bytes.data(), live.bytes.size()) != 0)
      return testing::AssertionFailure() << "object " << live.object << " bytes";
  }
  return testing::AssertionSuccess();
}

TEST_F(ObjHeapRandomTest, RandomOperationsKeepEveryObject) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    ObjHeap heap = MakeHeap(256);
    std::vector<Live> model;
    for (int step = 0; step < 1500; ++step) {
      // 0 to 3 allocates, 4 to 6 disposes, 7 to 9 resizes; an empty model forces an allocation
      // whatever was drawn.
      const int op = int(random() % 10);
      if (model.empty() || op < 4) {
        Live live{0, int32(random() % 300), int32(1 + random() % 200), {}};
        live.object = NewObject(heap, live.length, live.classId);
        ASSERT_NE(live.object, 0);
        // Requests round up to even: 5 becomes 6, while 6 stays.
        live.length += live.length & 1;
        live.bytes.assign(size_t(live.length), 0);
        Scribble(heap, live, random);
        model.push_back(live);
      } else if (op < 7) {
        const size_t i = random() % model.size();
        DisposeObject(heap, model[i].object);
        model.erase(model.begin() + long(i));
      } else {
        Live &live = model[random() % model.size()];
        const int32 newSize = int32(random() % 400);
        // The offset is passed by address, so a moved object's new place lands in the model.
        ASSERT_EQ(SetObjSize(heap, &live.object, newSize), kErrNone);
        live.length = newSize + (newSize & 1);
        // Shrinking drops the tail for good: going from 10 to 4 and later to 8 expects zeros in
        // bytes 4 to 7, not the old values.
        live.bytes.resize(size_t(live.length), 0);
      }
      ASSERT_TRUE(Matches(heap, model)) << "after step " << step << " (operation " << op << ")";
    }
  }
}

}  // namespace
