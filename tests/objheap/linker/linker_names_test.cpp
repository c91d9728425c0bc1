// Linker names: one shared record per name whatever its letter case
// (upper-cased with the engine's code page), chains in case-insensitive
// order, and records freed by the posted sweep, not by their last holder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/objheap/vi_record_fixture.h"
#include "zr/events.h"
#include "zr/linker.h"

namespace {

class LinkerNameTest : public VIRecordTest {
 protected:
  void SetUp() override {
    VIRecordTest::SetUp();
    SweepLinkerNames();  // what earlier tests let go
    DrainEvents();
  }
  // Takes a holder's reference, as publics and VI records do.
  LinkerName *Hold(const std::string &name, int32 *bucket = nullptr) {
    LinkerName *record = FindOrCreateLinkerName(PName(name).p(), bucket);
    EXPECT_NE(record, nullptr) << name;
    if (record) {
      ++record->count;
      held_.push_back(record);
    }
    return record;
  }
  // Gives a holder's reference back, as its holder's disposal does.
  void Release(LinkerName *record) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (*it != record) continue;
      held_.erase(it);
      break;
    }
    ReleaseLinkerName(record);
  }
  // Later tests see no name held or waiting from this one.
  void TearDown() override {
    for (LinkerName *record : held_) ReleaseLinkerName(record);
    held_.clear();
    SweepLinkerNames();
    DrainEvents();
    VIRecordTest::TearDown();
  }
  static int32 PostedCalls() {
    int32 calls = 0;
    WEventRec event;
    while (WGetNextEvent(&event)) calls += event.kind == kEvtCall;
    return calls;
  }
  static void DrainEvents() { (void)PostedCalls(); }
  std::vector<LinkerName *> held_;
  static std::vector<std::string> Chain(int32 chain) {
    std::vector<std::string> names;
    for (LinkerName *r = LinkerNameChainHead(chain); r; r = r->next)
      names.emplace_back(reinterpret_cast<const char *>(r->name + 1), r->name[0]);
    return names;
  }
};

// Bucket indexes written out from the ELF hash by hand: "A" is 0x41;
// "AB" is 0x41 * 16 + 0x42 = 0x452 = 1106, 1106 mod 751 = 355;
// "ABCDEFGH" folds its top bits twice (after G: 0x456789A7 becomes
// 0x056789E7; after H: 0x56789EB8 becomes 0x06789EE8 = 108568296), and
// 108568296 mod 751 = 732. Lower case hashes as upper case, with the
// engine's code page: 0xE4 (a umlaut) as 0xC4.
TEST_F(LinkerNameTest, BucketsAreTheHashOfTheUpperCasedName) {
  const struct {
    std::string name;
    int32 bucket;
  } cases[] = {{"", 0}, {"A", 65}, {"a", 65}, {"AB", 355}, {"ab", 355}, {"ABCDEFGH", 732}, {"abcdefgh", 732},
               {"\xC4", 196}, {"\xE4", 196}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinkerNameBucket(PName(c.name).p()), c.bucket);
    int32 bucket = -1;
    (void)FindOrCreateLinkerName(PName(c.name).p(), &bucket);
    EXPECT_EQ(bucket, c.bucket);
  }
}

TEST_F(LinkerNameTest, NamesThatDifferOnlyInCaseShareOneRecord) {
  LinkerName *upper = Hold("FILTER.VI");
  LinkerName *lower = Hold("filter.vi");
  LinkerName *umlaut = Hold("\xC4rger.vi");
  EXPECT_EQ(upper, lower);
  EXPECT_EQ(upper->count, 2);
  EXPECT_EQ(Hold("\xE4RGER.VI"), umlaut) << "a code-page letter shares its record too";
  EXPECT_NE(Hold("Filter.vii"), upper);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(upper->name + 1), upper->name[0]), "FILTER.VI")
      << "the record keeps the spelling it was made with";
}

// "00", "A", "AVI" and "BEY" all fall into chain 65 (hashes 816, 65, 21844
// and 17185 before the modulo).
TEST_F(LinkerNameTest, ChainsKeepCaseInsensitiveOrder) {
  for (const char *name : {"BEY", "a", "avi", "00"}) (void)Hold(name);
  EXPECT_EQ(Chain(65), (std::vector<std::string>{"00", "a", "avi", "BEY"}));
}

TEST_F(LinkerNameTest, AReleasedNameGoesAtTheSweepNotAtOnce) {
  LinkerName *record = Hold("Released.vi");
  EXPECT_GE(PostedCalls(), 1) << "making a record posts the sweep";
  Release(record);
  EXPECT_TRUE(LinkerNameExists(PName("Released.vi").p())) << "a caller may still hold the pointer";
  EXPECT_EQ(PostedCalls(), 1) << "the last release posts the sweep";
  SweepLinkerNames();
  EXPECT_FALSE(LinkerNameExists(PName("Released.vi").p()));
}

TEST_F(LinkerNameTest, ANameHeldAgainBeforeTheSweepSurvivesIt) {
  LinkerName *record = Hold("Again.vi");
  Release(record);
  EXPECT_EQ(Hold("again.VI"), record);
  SweepLinkerNames();
  ASSERT_TRUE(LinkerNameExists(PName("Again.vi").p()));
  EXPECT_EQ(record->count, 1);
  Release(record);
}

// The posted sweep is queued once however many records wait for it.
TEST_F(LinkerNameTest, TheSweepIsPostedOnceForManyRecords) {
  for (int i = 0; i < 20; ++i) Release(Hold("Many " + std::to_string(i)));
  EXPECT_EQ(PostedCalls(), 1);
}

TEST_F(LinkerNameTest, ReleasingAnUnheldNameIsReportedAndChangesNothing) {
  LinkerName *record = FindOrCreateLinkerName(PName("Unheld.vi").p(), nullptr);
  const std::string log = CaptureDebugOutput([&] { Release(record); });
  EXPECT_NE(log.find("has no holder"), std::string::npos) << log;
  EXPECT_EQ(record->count, 0);
}

TEST_F(LinkerNameTest, SetNameChangesOnlyTheLetterCase) {
  LinkerName *record = Hold("Mixed.vi");
  ASSERT_EQ(SetLinkerName(record, PName("MIXED.VI").p()), kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(record->name + 1), record->name[0]), "MIXED.VI");
  EXPECT_EQ(SetLinkerName(record, PName("Other.vi").p()), kErrArg) << "another name would lose its chain";
  EXPECT_EQ(FindOrCreateLinkerName(PName("mixed.vi").p(), nullptr), record);
  Release(record);
}

}  // namespace
