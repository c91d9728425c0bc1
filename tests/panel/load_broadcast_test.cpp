// The load broadcast over a panel heap: every object with a load id is
// loaded in heap order with its sub-resources numbered from that id,
// objects without one are skipped; when an object's Load fails, the
// objects up to it and those without a load id are unloaded, the others
// left as they were.
#include <string>
#include <vector>

#include "manager/memory/memory_fault.h"
#include "tests/panel/panel_load_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/text_record.h"

namespace {
using namespace paneltest;

const UHandle kStoredWord = reinterpret_cast<UHandle>(0x5151);

struct Label {
  int32 object;
  int32 loadId;
};

class LoadBroadcastTest : public PanelLoadTest {
 protected:
  void SetUp() override {
    PanelLoadTest::SetUp();
    GiveCode(true);
    GiveFile(RsrcBuilder()
                 .Add("TRec", 11, StoredTextRec("first"))
                 .Add("TRec", 21, StoredTextRec("second"))
                 .Add("TRec", 41, StoredTextRec("third")));
  }
  Label AddLabel(int32 loadId) {
    const int32 object = Place(heap(), kClassSelLabel, 48, panel(), kPartLabel);
    PanelRecord<PanelLabel>(heap(), object)->text = kStoredWord;
    SetLoadId(heap(), object, loadId);
    return {object, loadId};
  }
  int32 AddNumeric(int32 loadId, int32 ds) {
    const int32 object = Place(heap(), kClassNumeric, 52, panel());
    PanelRecord<PanelNumeric>(heap(), object)->priv = {ds, 16};
    SetLoadId(heap(), object, loadId);
    return object;
  }
};

TEST_F(LoadBroadcastTest, EveryObjectWithALoadIdIsLoadedFromItsOwnSubResources) {
  const std::vector<Label> labels = {AddLabel(10), AddLabel(20), AddLabel(40)};
  const Label skipped = AddLabel(0);
  const int32 numeric = AddNumeric(30, 336);
  int32 fence = -1;
  ASSERT_EQ(LoadHeapObjects(heap(), file(), &fence), kErrNone);
  EXPECT_EQ(fence, 0);
  const char *texts[] = {"first", "second", "third"};
  for (size_t i = 0; i < labels.size(); ++i) {
    UHandle text = PanelRecord<PanelLabel>(heap(), labels[i].object)->text;
    ASSERT_NE(text, nullptr);
    LStrHandle own = TGetText(text);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>((**own).str), size_t((**own).cnt)), texts[i]);
  }
  // Skipped, its stored handle word cleared so that nothing releases it.
  EXPECT_EQ(PanelRecord<PanelLabel>(heap(), skipped.object)->text, nullptr);
  EXPECT_EQ(PanelRecord<PanelNumeric>(heap(), numeric)->priv.dsOffset, 336);
  EXPECT_EQ(*PanelRecord<ResRefnum>(heap(), (*heap())->root + kHdrExtLoadingFile), file());
  for (const Label &l : labels) EXPECT_EQ(oUnload(heap(), l.object), 0);
}

TEST_F(LoadBroadcastTest, AFailingLoadUnloadsUpToTheFenceAndWhatNeededNoLoad) {
  const Label before1 = AddLabel(10);
  const Label before2 = AddLabel(20);
  const Label idle = AddLabel(0);
  const int32 failing = AddNumeric(30, 100);  // a kept place inside the header
  const Label after = AddLabel(40);
  const Label idleAfter = AddLabel(0);
  ASSERT_GT(after.object, failing);
  ASSERT_GT(idleAfter.object, failing);
  ASSERT_LT(before2.object, failing);

  int32 fence = -1;
  MgErr err = kErrNone;
  const std::string out = CaptureDebugOutput([&] { err = LoadHeapObjects(heap(), file(), &fence); });
  EXPECT_EQ(err, kErrBadData);
  EXPECT_EQ(fence, failing);
  EXPECT_NE(out.find("load aborted during broadcast, h "), std::string::npos) << out;
  // Loaded, then unloaded: their text records released.
  for (const Label &l : {before1, before2}) EXPECT_EQ(PanelRecord<PanelLabel>(heap(), l.object)->text, nullptr);
  // Never loaded, unloaded with their stored words cleared first.
  for (const Label &l : {idle, idleAfter}) EXPECT_EQ(PanelRecord<PanelLabel>(heap(), l.object)->text, nullptr);
  // Past the fence with a load id: neither loaded nor unloaded.
  EXPECT_EQ(PanelRecord<PanelLabel>(heap(), after.object)->text, kStoredWord);
  PanelRecord<PanelLabel>(heap(), after.object)->text = nullptr;
}

// Without memory for the load's reservation no Load runs and the load
// fails with the memory error; the heap keeps no reservation.
TEST_F(LoadBroadcastTest, NoMemoryForTheReservationFailsBeforeAnyLoad) {
  const Label label = AddLabel(10);
  int32 fence = -1;
  MemFaultArm(1);
  const MgErr err = LoadHeapObjects(heap(), file(), &fence);
  MemFaultDisarm();
  EXPECT_EQ(err, kErrMemFull);
  EXPECT_EQ(fence, 0);
  EXPECT_EQ((*heap())->scratch, nullptr);
  EXPECT_EQ(PanelRecord<PanelLabel>(heap(), label.object)->text, kStoredWord);
  PanelRecord<PanelLabel>(heap(), label.object)->text = nullptr;
}

}  // namespace
