// Loading a VI's types from the 'DTHP' resource of its file: descriptors
// interned once each, the stored list becoming the VI's type list, and
// every damaged heap refused with 29 (or a resource error) leaving the
// VI's types as they were.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixtures/heap_image_builder.h"
#include "fixtures/vi_builder_heaps.h"
#include "manager/memory/memory_fault.h"
#include "tests/data/type_heap/type_heap_fixture.h"
#include "tests/files/resources/rsrc_fixture.h"

namespace {

using tdb::Scalar;

class LoadVITypesTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    EnsureTypeManager();
  }
  // A resource file holding image as 'DTHP' 0, opened read-only.
  ResRefnum FileWith(const Bytes &image) {
    const std::string name = "types" + std::to_string(files_++) + ".rsrc";
    WriteBytes(name, RsrcBuilder().Add("DTHP", 0, image).Build());
    return Open(name, 1);
  }
  int files_ = 0;
};

// A 'DTHP' image written by hand from the heap format: the root, one
// stored I32 (size 4, flags 0, code 3) and a list naming it under IDs 1
// and 2.
Bytes OneDescriptorTwice() {
  heapimg::Builder heap("DTHP");
  const uint32_t root = heap.Object(vifix::kRootClass, 0, Bytes(vifix::kRootSize, 0));
  const uint32_t td = heap.Object(vifix::kTypeDescriptorClass, 0, Bytes{0x00, 0x04, 0x00, 0x03});
  const uint32_t list = heap.Object(vifix::kListClass, 0, heapimg::Fields().U32(2).U32(td).U32(td).Data());
  Bytes image = heap.Root(root).Build();
  PutBig32(image, root + vifix::kRootTypeListWord, list);
  return image;
}

TEST_F(LoadVITypesTest, StoredTypesBecomeTheVIsTypeList) {
  TestVI vi;
  const ResRefnum file =
      FileWith(vifix::TypeHeap({Scalar(0x03).Stored(), Scalar(0x0A).Name("x").Stored(), Scalar(0x03).Stored()}));
  ASSERT_EQ(LoadVITypes(vi.vi(), 0, file), kErrNone);
  EXPECT_EQ(vi.TDBytes(1), Scalar(0x03).Native());
  EXPECT_EQ(vi.TDBytes(2), Scalar(0x0A).Name("x").Native());
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), 3, 0), TypeIDToTDOffset(vi.fp(), 1, 0));
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), 4, 0), 0);
  // The loaded list is the VI's, and new IDs follow it.
  EXPECT_EQ(NewTypeIDForTD(vi.fp(), Scalar(0x05).Native().data()), 4);
}

TEST_F(LoadVITypesTest, OneStoredDescriptorNamedTwiceIsInternedOnce) {
  TestVI vi;
  ASSERT_EQ(LoadVITypes(vi.vi(), 0, FileWith(OneDescriptorTwice())), kErrNone);
  EXPECT_EQ(vi.TDBytes(1), (Bytes{0x04, 0x00, 0x03, 0x00}));
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), 1, 0), TypeIDToTDOffset(vi.fp(), 2, 0));
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), 1, 0), InternTD(Scalar(0x03).Native().data()));
}

TEST_F(LoadVITypesTest, AFailingReadLeavesTheListAsItWas) {
  TestVI vi;
  const TypeID id = NewTypeIDForTD(vi.fp(), Scalar(0x09).Native().data());
  const int32 before = TypeIDToTDOffset(vi.fp(), id, 0);
  const ResRefnum file = FileWith(OneDescriptorTwice());
  EXPECT_EQ(LoadVITypes(vi.vi(), 7, file), kErrNoSuchRes);
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), id, 0), before);
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), id + 1, 0), 0);
}

// Damaged 'DTHP' images: each is refused with 29, nothing is read outside
// the image, and the VI keeps its types.
TEST_F(LoadVITypesTest, HostileImagesAreRefused) {
  const Bytes good = OneDescriptorTwice();
  // Offsets in the hand-written image: root object at 68 (block at 56,
  // 160 bytes), the descriptor at 228, the list at 244.
  const uint32_t root = 68, td = 228, list = 244;
  ASSERT_EQ(GetBig32(good, root + vifix::kRootTypeListWord), list);
  ASSERT_EQ(GetBig32(good, list + 4), td);
  struct Case {
    const char *what;
    uint32_t at;
    uint32_t value;
  };
  const Case cases[] = {
      {"kind is not DTHP", heapimg::kKindWord, 0x46504850},
      {"no type list", root + vifix::kRootTypeListWord, 0},
      {"type list past the heap", root + vifix::kRootTypeListWord, 0x10000},
      {"type list inside an object", root + vifix::kRootTypeListWord, list + 4},
      {"type list is the root", root + vifix::kRootTypeListWord, root},
      {"count past the list", list, 3},
      {"negative count", list, 0xFFFFFFFF},
      {"entry past the heap", list + 4, 0x7FFFFFF0},
      {"entry inside the descriptor", list + 4, td + 2},
      {"entry names the root", list + 8, root},
      {"entry names the list", list + 8, list},
      {"descriptor class is a list", td - 4, vifix::kListClass},
      {"descriptor size past its object", td, 0x00080003},
      {"descriptor size below 4", td, 0x00020003},
      {"no root", heapimg::kRootWord, 0},
      {"last word wrong", heapimg::kLastWord, 0x1000},
  };
  for (const Case &c : cases) {
    TestVI vi;
    const TypeID id = NewTypeIDForTD(vi.fp(), Scalar(0x08).Native().data());
    const int32 before = TypeIDToTDOffset(vi.fp(), id, 0);
    Bytes image = good;
    PutBig32(image, c.at, c.value);
    EXPECT_EQ(LoadVITypes(vi.vi(), 0, FileWith(image)), kErrBadTypeList) << c.what;
    EXPECT_EQ(TypeIDToTDOffset(vi.fp(), id, 0), before) << c.what;
    EXPECT_EQ(TypeIDToTDOffset(vi.fp(), id + 1, 0), 0) << c.what;
  }
  // A truncated image.
  TestVI vi;
  Bytes cut(good.begin(), good.end() - 8);
  EXPECT_EQ(LoadVITypes(vi.vi(), 0, FileWith(cut)), kErrBadTypeList);
}

// Memory running out at each allocation of a load in turn (that one and
// every one after it failing), interning into a type heap that must grow
// included: the load either answers 2 and the VI keeps an empty type list,
// or needed nothing more and loads the whole list; a failure is never taken
// for a descriptor's absence (which would free its ID silently). Making
// the scratch stack of the stored heap ends the process when it fails, as
// it must, so each run is a child.
TEST_F(LoadVITypesTest, RunningOutOfMemoryFailsTheLoadWith2) {
  std::vector<Bytes> stored;
  for (int i = 0; i < 20; ++i)  // about 4 KB of distinct descriptors: the type heap grows
    stored.push_back(Scalar(0x03).Name(std::string(200, char('a' + i)) + "-load-fault").Stored());
  const ResRefnum file = FileWith(vifix::TypeHeap(stored));
  enum Outcome { kAborted = 1, kFailedWith2 = 10, kGotPast = 11, kLoadedUnfaulted = 20, kWrong = 30 };
  int failedWith2 = 0, aborted = 0;
  for (int n = 1; n < 400; ++n) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TestVI vi;
      MemFaultArm(n, 1 << 30);
      const MgErr err = LoadVITypes(vi.vi(), 0, file);
      const bool fired = MemFaultDisarm();
      const bool whole = TypeIDToTDOffset(vi.fp(), 20, 0) != 0 && TypeIDToTDOffset(vi.fp(), 21, 0) == 0;
      const bool empty = TypeIDToTDOffset(vi.fp(), 1, 0) == 0;
      if (err == kErrNone && whole) _exit(fired ? kGotPast : kLoadedUnfaulted);
      _exit(fired && err == kErrMemFull && empty ? kFailedWith2 : kWrong + int(err));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "allocation " << n;
    const int outcome = WEXITSTATUS(status);
    ASSERT_LT(outcome, kWrong) << "allocation " << n << ": error " << outcome - kWrong;
    if (outcome == kLoadedUnfaulted) break;
    failedWith2 += outcome == kFailedWith2;
    aborted += outcome == kAborted;
  }
  EXPECT_GT(failedWith2, 0);
  EXPECT_LE(aborted, 2);  // the scratch stack and its first cells only
}

}  // namespace
