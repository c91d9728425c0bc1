// IsRefNumOfKind over every refnum kind: live refnums of the kinds whose
// tables exist here, values of other kinds, and the kinds never valid.
#include <gtest/gtest.h>

#include "tests/exec/files/file_prims_fixture.h"
#include "zr/occurrences.h"
#include "zr/queues.h"

namespace {
class RefnumKindsTest : public FilePrimsTest {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    (void)OccurInit();  // a second call finds it made
  }
};

TEST_F(RefnumKindsTest, EveryKindAsksItsOwnTable) {
  Write("f", "x");
  const FileRefNum file = Open("f");
  const Occurrence occurrence = AllocOccur();
  ASSERT_NE(occurrence, 0u);
  struct Case {
    uInt32 value;
    int32 kind, objectType;
    int32 answer;
  } cases[] = {
      {file, 1, 0, 1},        {file, 2, 0, 1},          {file + 1, 2, 0, 0},      {0, 2, 0, 0},
      {file, 4, 0, 0},        {occurrence, 4, 0, 1},    {occurrence, 2, 0, 0},    {5, 3, 0, 1},
      {0, 3, 0, 0},           {5, 11, 0, 1},            {file, 0, 0, 0},          {file, 24, 0, 0},
      {file, 5, 0, 0},        {file, 16, 0, 0},         {file, 19, 0, 0},         {file, 31, 0, 0},
      {file, 7, 0, 0},        {file, 9, 0, 0},          {file, 13, 0, 0},         {file, 14, 0, 0},
      {file, 15, 0, 0},       {file, 20, 0, 0},          {file, 17, 0, 0},         {file, 18, 0, 0},
      {file, 23, 0, 0},       {file, 25, 0, 0},         {file, 8, 1, 0},          {file, 8, 2, 0},
      {file, 8, 3, 0},        {file, 8, 45, 0},         {file, 99, 0, 0},         {file, -1, 0, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(IsRefNumOfKind(c.value, c.kind, c.objectType), c.answer)
        << "value " << c.value << " kind " << c.kind << " type " << c.objectType;
  EXPECT_EQ(DeallocOccur(occurrence), kErrNone);
  EXPECT_EQ(IsRefNumOfKind(occurrence, 4, 0), 0);
  EXPECT_EQ(RTFileClose(file), kErrNone);
  EXPECT_EQ(IsRefNumOfKind(file, 2, 0), 0);
  EXPECT_EQ(FIsARefNum(file), 0);
}
}  // namespace

namespace {
TEST_F(RefnumKindsTest, QueuesAndNotifiersAreLiveUntilClosed) {
  ASSERT_EQ(InitMechFactories(), kErrNone);
  const tdb::Bytes i32 = I32Type().Native();
  UHandle type = DSNewHandle(i32.size());
  std::memcpy(*type, i32.data(), i32.size());
  uInt8 created = 0;
  int32 queue = 0, notifier = 0;
  ASSERT_EQ(QueueOpen(nullptr, type, 0, 1, &created, &queue, 0), kErrNone);
  ASSERT_EQ(NotifierOpen(nullptr, type, 0, 1, &created, &notifier), kErrNone);
  // (Each factory has a jar of its own, so a queue and a notifier may
  // share a value: the kinds are not told apart by value.)
  EXPECT_EQ(IsRefNumOfKind(uInt32(queue), 17, 0), 1);
  EXPECT_EQ(IsRefNumOfKind(uInt32(notifier), 18, 0), 1);
  EXPECT_EQ(IsRefNumOfKind(uInt32(queue), 2, 0), 0);
  EXPECT_EQ(QueueClose(queue, 1, nullptr, type, 0, nullptr), kErrNone);
  // A notifier that never sent answers its own warning; it is closed all the same.
  (void)NotifierClose(notifier, 1, nullptr, type, 0, nullptr);
  EXPECT_EQ(IsRefNumOfKind(uInt32(queue), 17, 0), 0);
  EXPECT_EQ(IsRefNumOfKind(uInt32(notifier), 18, 0), 0);
  UninitMechFactories();
  DSDisposeHandle(type);
}
}  // namespace
