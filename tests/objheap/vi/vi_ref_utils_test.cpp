// Application and VI references opened and closed by id, the routine-table
// slots that close them, and the VI-server geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "tests/objheap/vi_record_fixture.h"
#include "zr/run_time_routine_table.h"
#include "zr/vi_refs.h"

namespace {

std::string ViRefUtilsText(ConstPStr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

// ---------------------------------------------------------------------
// References

// A VI-reference class of the test's own: counts its closes and answers
// with closeResult.
struct CountingVIRef {
  ZRVIRef record{};
  int closes = 0;
  MgErr closeResult = kErrNone;
};
MgErr CountingClose(ZRVIRef *ref) {
  auto *self = reinterpret_cast<CountingVIRef *>(ref);
  ++self->closes;
  ZRVIRefUnregister(ref);
  return self->closeResult;
}
constexpr ZRVIRefOps kCountingVIRefOps = {CountingClose};

// An application-reference class whose close answers 5 and whose opens
// must never be reached.
MgErr NeverOpenByName(uInt32, ConstPStr, uInt32, int32, int32, ZRVIRef **, PStr, int32) {
  ADD_FAILURE() << "open by name reached";
  return kErrArg;
}
MgErr NeverOpenByPath(uInt32, Path, uInt32, int32, int32, ZRVIRef **, PStr, int32) {
  ADD_FAILURE() << "open by path reached";
  return kErrArg;
}
int gRemoteCloses = 0;
MgErr RemoteClose(ZRAppRef *) {
  ++gRemoteCloses;
  return 5;
}
constexpr ZRAppRefOps kRemoteAppOps = {NeverOpenByName, NeverOpenByPath, RemoteClose};

class VIRefTest : public VIRecordTest {
 protected:
  void SetUp() override {
    VIRecordTest::SetUp();
    ASSERT_EQ(InitVIRefs(), kErrNone);
  }
  void TearDown() override {
    FinishVIRefs();
    EXPECT_EQ(ThisAppRefId(), 0u);
    VIRecordTest::TearDown();
  }
  // A reference of the counting class, registered.
  CountingVIRef *Counting(uInt32 flags = 0, int32 useCount = 0) {
    auto *ref = &counting_.emplace_back();
    ref->record.ops = &kCountingVIRefOps;
    ref->record.flags = flags;
    ref->record.useCount = useCount;
    EXPECT_EQ(ZRVIRefRegister(&ref->record), kErrNone);
    EXPECT_NE(ref->record.id, 0u);
    return ref;
  }
  // Opens a reference on the VI of that name through "ThisApp".
  uInt32 OpenByName(const std::string &name, MgErr expected = kErrNone) {
    uInt32 id = 0xDEAD;
    uInt8 buffer[256] = {3, 'x', 'y', 'z'};
    EXPECT_EQ(AppOpenVIRefByName(ThisAppRefId(), PName(name).p(), 0, 0, 0, &id, buffer, 0), expected);
    EXPECT_EQ(ViRefUtilsText(buffer), expected == kErrNone ? name : "");
    return id;
  }

 private:
  std::deque<CountingVIRef> counting_;  // records stay put
};

TEST_F(VIRefTest, ThisAppIsTheLocalApplication) {
  ASSERT_NE(ThisAppRefId(), 0u);
  EXPECT_EQ(ResolveZRAppRef(ThisAppRefId()), ThisApp());
  EXPECT_EQ(ViRefUtilsText(ThisApp()->name), "ThisApp");
  EXPECT_EQ(CloseAppRef(ThisAppRefId()), kErrNone);
  EXPECT_EQ(ResolveZRAppRef(ThisAppRefId()), ThisApp()) << "the local application is never closed";
}

TEST_F(VIRefTest, CloseAppRefAnswersWithTheReferencesOwnClose) {
  ZRAppRef remote{&kRemoteAppOps, nullptr, 0, {}};
  ASSERT_EQ(ZRAppRefRegister(&remote), kErrNone);
  gRemoteCloses = 0;
  EXPECT_EQ(CloseAppRef(remote.id), 5);
  EXPECT_EQ(gRemoteCloses, 1);
  const uInt32 id = remote.id;
  ZRAppRefUnregister(&remote);
  EXPECT_EQ(AppRefId(&remote), 0u);
  EXPECT_EQ(CloseAppRef(id), kErrArg) << "an id that names nothing";
  EXPECT_EQ(CloseAppRef(0), kErrArg);
  EXPECT_EQ(gRemoteCloses, 1);
}

TEST_F(VIRefTest, CloseVIRefTwiceGivesInvalidReference) {
  VI *vi = Make(kVIKindSubVI, "Filter.vi");
  ASSERT_NE(vi, nullptr);
  const int32 holds = vi->purgeability;
  const uInt32 id = OpenByName("Filter.vi");
  ASSERT_NE(id, 0u);
  ZRVIRef *ref = ResolveVIRef(id);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->vi, vi);
  EXPECT_EQ(ref->id, id);
  EXPECT_EQ(vi->purgeability, holds + 1) << "an open reference holds its VI";
  EXPECT_EQ(CloseVIRef(id), kErrNone);
  EXPECT_EQ(ResolveVIRef(id), nullptr);
  EXPECT_EQ(vi->purgeability, holds);
  EXPECT_EQ(CloseVIRef(id), kErrBadVIRef);
}

// A VI that goes closes the references open on it; the references on
// other VIs and their holds stay.
TEST_F(VIRefTest, DisposingAVIClosesTheReferencesOnIt) {
  VI *going = Make(kVIKindSubVI, "Going.vi");
  VI *staying = Make(kVIKindSubVI, "Staying.vi");
  ASSERT_NE(going, nullptr);
  ASSERT_NE(staying, nullptr);
  const uInt32 first = OpenByName("Going.vi"), second = OpenByName("Going.vi"), other = OpenByName("Staying.vi");
  const int32 stayingHolds = staying->purgeability;
  ASSERT_TRUE(RemoveFromTestSet(going));
  DisposeInstrument(going, 1);
  EXPECT_EQ(ResolveVIRef(first), nullptr);
  EXPECT_EQ(ResolveVIRef(second), nullptr);
  EXPECT_EQ(CloseVIRef(first), kErrBadVIRef);
  ASSERT_NE(ResolveVIRef(other), nullptr);
  EXPECT_EQ(ResolveVIRef(other)->vi, staying);
  EXPECT_EQ(staying->purgeability, stayingHolds);
  EXPECT_EQ(CloseVIRef(other), kErrNone);
}

TEST_F(VIRefTest, CloseVIRefByFlagsAndUseCount) {
  struct Case {
    const char *what;
    uInt32 flags;
    int32 useCount;
    MgErr first;
    int closesAfterFirst;
    MgErr second;
  };
  const Case cases[] = {
      {"idle", 0, 0, kErrNone, 1, kErrBadVIRef},
      {"in use: marked, closed by its last call", 0, 2, kErrNone, 0, kErrBadVIRef},
      {"already closing", kVIRefClosing, 0, kErrBadVIRef, 0, kErrBadVIRef},
      {"not closed here (0x100000)", 0x100000, 0, kErrNone, 0, kErrNone},
      {"not closed here (0x8000000)", 0x8000000, 0, kErrNone, 0, kErrNone},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CountingVIRef *ref = Counting(c.flags, c.useCount);
    const uInt32 id = ref->record.id;
    EXPECT_EQ(CloseVIRef(id), c.first);
    EXPECT_EQ(ref->closes, c.closesAfterFirst);
    EXPECT_EQ(CloseVIRef(id), c.second);
    EXPECT_LE(ref->closes, 1) << "closed at most once";
    if (c.useCount && !c.first) {
      EXPECT_TRUE(ref->record.flags & kVIRefClosing);
    }
    if (ref->record.id) ZRVIRefUnregister(&ref->record);
  }
}

TEST_F(VIRefTest, CloseVIRefReturnsTheCloseResult) {
  CountingVIRef *ref = Counting();
  ref->closeResult = 42;
  EXPECT_EQ(CloseVIRef(ref->record.id), 42);
  EXPECT_EQ(ref->closes, 1);
  EXPECT_EQ(CloseVIRef(0), kErrBadVIRef);
}

TEST_F(VIRefTest, OpenByNameFailures) {
  uInt32 id = 0xDEAD;
  uInt8 buffer[256] = {3, 'x', 'y', 'z'};
  const uInt8 empty[] = {0};
  EXPECT_EQ(AppOpenVIRefByName(ThisAppRefId(), empty, 0, 0, 0, &id, buffer, 0), kErrArg);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(buffer[0], 0);
  id = 0xDEAD;
  buffer[0] = 3;
  EXPECT_EQ(AppOpenVIRefByName(ThisAppRefId() + 1, PName("a.vi").p(), 0, 0, 0, &id, buffer, 0), kErrBadAppRef);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(AppOpenVIRefByPath(ThisAppRefId() + 1, nullptr, 0, 0, 0, &id, nullptr, 0), kErrArg);
  EXPECT_EQ(OpenByName("Missing.vi", kErrViNotLoaded), 0u);
}

TEST_F(VIRefTest, OpenByNameWithoutNameBufferAndFinishClosesWhatIsOpen) {
  VI *vi = Make(kVIKindSubVI, "Kept.vi");
  ASSERT_NE(vi, nullptr);
  const int32 holds = vi->purgeability;
  uInt32 a = 0, b = 0;
  ASSERT_EQ(AppOpenVIRefByName(ThisAppRefId(), PName("kept.VI").p(), 0, 0, 0, &a, nullptr, 0), kErrNone);
  ASSERT_EQ(AppOpenVIRefByName(ThisAppRefId(), PName("Kept.vi").p(), 0, 0, 0, &b, nullptr, 0), kErrNone);
  EXPECT_NE(a, b) << "each open gives a reference of its own";
  EXPECT_EQ(vi->purgeability, holds + 2);
  FinishVIRefs();
  EXPECT_EQ(vi->purgeability, holds) << "the layer's end closed both";
  ASSERT_EQ(InitVIRefs(), kErrNone);
  EXPECT_EQ(CloseVIRef(a), kErrBadVIRef);
}

TEST_F(VIRefTest, OpenByPathGivesTheVIOpenedFromThePath) {
  VI *vi = Make(kVIKindSubVI, "ByPath.vi");
  ASSERT_NE(vi, nullptr);
  // A VI file of that name on disk, whose VI is the one in memory; the
  // other path names no file.
  const std::string onDisk = VIFileOnDisk("ByPath.vi");
  const std::string gone = onDisk.substr(0, onDisk.rfind('/')) + "/Gone.vi";
  Path found = nullptr, missing = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(onDisk.data()), int32(onDisk.size()), &found), kErrNone);
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(gone.data()), int32(gone.size()), &missing), kErrNone);
  uInt32 id = 0;
  uInt8 buffer[256];
  (void)CaptureDebugOutput([&] {
    EXPECT_EQ(AppOpenVIRefByPath(ThisAppRefId(), found, 0, 0, 0, &id, buffer, 0), kErrNone);
    EXPECT_EQ(AppOpenVIRefByPath(ThisAppRefId(), missing, 0, 0, 0, &id, buffer, 0), kErrViNotLoaded);
  });
  EXPECT_EQ(id, 0u) << "the failed open cleared it";
  EXPECT_EQ(buffer[0], 0);
  ASSERT_NE(found, nullptr) << "the caller's path is left to the caller";
  (void)CaptureDebugOutput(
      [&] { EXPECT_EQ(AppOpenVIRefByPath(ThisAppRefId(), found, 0, 0, 0, &id, buffer, 0), kErrNone); });
  ASSERT_NE(ResolveVIRef(id), nullptr);
  EXPECT_EQ(ResolveVIRef(id)->vi, vi);
  EXPECT_EQ(ViRefUtilsText(buffer), "ByPath.vi");
  EXPECT_EQ(CloseVIRef(id), kErrNone);
  FDisposePath(found);
  FDisposePath(missing);
}

TEST(VIRefRoutines, SlotsOfTheRoutineTable) {
  void **table = RunTimeRoutineTable();
  EXPECT_EQ(table[627], reinterpret_cast<void *>(&CloseAppRef));
  EXPECT_EQ(table[628], reinterpret_cast<void *>(&CloseVIRef));
}

// ---------------------------------------------------------------------
// Geometry

TEST(VIServerGeometry, RectSwapHVSwapsAndTwiceIsTheIdentity) {
  const Rect rects[] = {{1, 2, 3, 4}, {-5, 7, -32768, 32767}, {0, 0, 0, 0}};
  for (const Rect &r : rects) {
    Rect once, twice;
    RectSwapHV(&r, &once);
    EXPECT_EQ(once.top, r.left);
    EXPECT_EQ(once.left, r.top);
    EXPECT_EQ(once.bottom, r.right);
    EXPECT_EQ(once.right, r.bottom);
    RectSwapHV(&once, &twice);
    EXPECT_EQ(std::memcmp(&twice, &r, sizeof r), 0);
    Rect inPlace = r;
    RectSwapHV(&inPlace, &inPlace);
    EXPECT_EQ(std::memcmp(&inPlace, &once, sizeof r), 0);
  }
  const LRect l{100000, -2, 300000, 4};
  LRect once, twice;
  LRectSwapHV(&l, &once);
  EXPECT_EQ(once.top, -2);
  EXPECT_EQ(once.left, 100000);
  EXPECT_EQ(once.bottom, 4);
  EXPECT_EQ(once.right, 300000);
  LRectSwapHV(&once, &twice);
  EXPECT_EQ(std::memcmp(&twice, &l, sizeof l), 0);
}

TEST(VIServerGeometry, PointToLongPacksVAboveH) {
  const struct {
    Point p;
    uInt32 packed;
  } cases[] = {{{1, 2}, 0x00010002}, {{-1, -2}, 0xFFFFFFFE}, {{0x7FFF, -32768}, 0x7FFF8000}, {{-32768, 0}, 0x80000000}};
  for (const auto &c : cases) {
    EXPECT_EQ(PointToULong(c.p), c.packed);
    EXPECT_EQ(PointToLong(c.p), int32(c.packed));
  }
}

}  // namespace
