// Timed occurrences: the order they fire in when several are due, across
// the wrap of the millisecond clock, with equal times, occurrences set
// again, cancelled and disposed of among the others, and more of them than
// the first room in the timed heap. The order is that of a list sorted by
// time in which an occurrence is put in front of those set to the same time,
// and one set again stays in place when its new time lies between those of
// the occurrences before and after it (from the one before, inclusive, to
// the one after).
#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/manager/occurrences/occurrence_clock_fixture.h"
#include "zr/time.h"

namespace {
// The sorted list that the rules above describe: ids with their times.
class TimedListModel {
 public:
  struct Entry {
    int id;
    uInt32 time;
  };
  void Set(int id, uInt32 time) {
    if (time == 0) time = 1;
    const size_t at = Find(id);
    if (at == entries_.size()) {
      Insert(id, time);
      return;
    }
    if (entries_[at].time == time) return;
    const bool staysBetween = at > 0 && MillisecCmp(entries_[at - 1].time, time) <= 0 && at + 1 < entries_.size() &&
                              MillisecCmp(entries_[at + 1].time, time) > 0;
    if (staysBetween) {
      entries_[at].time = time;
      return;
    }
    entries_.erase(entries_.begin() + long(at));
    Insert(id, time);
  }
  void Remove(int id) {
    const size_t at = Find(id);
    if (at < entries_.size()) entries_.erase(entries_.begin() + long(at));
  }
  // The time of the entry just before the id's, or 0 when it is first or
  // not in the list.
  uInt32 TimeBefore(int id) const {
    const size_t at = Find(id);
    return at > 0 && at < entries_.size() ? entries_[at - 1].time : 0;
  }
  bool Holds(int id) const { return Find(id) < entries_.size(); }
  const std::vector<Entry> &Entries() const { return entries_; }

 private:
  size_t Find(int id) const {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].id == id) return i;
    return entries_.size();
  }
  void Insert(int id, uInt32 time) {
    size_t at = 0;
    while (at < entries_.size() && MillisecCmp(entries_[at].time, time) < 0) ++at;
    entries_.insert(entries_.begin() + long(at), Entry{id, time});
  }
  std::vector<Entry> entries_;
};

class OccurrenceTimedTest : public OccurrenceClockTest {
 protected:
  // Handlers for any thread run inside the firing, on whichever thread
  // fires, so the log shows the order in which the occurrences fired.
  struct Tag {
    OccurrenceTimedTest *test;
    int id;
  };
  static void Ran(void *tag) {
    auto *t = static_cast<Tag *>(tag);
    std::lock_guard<std::mutex> lock(t->test->mutex_);
    t->test->fired_.push_back(t->id);
  }
  std::vector<int> Fired() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fired_;
  }

  // Occurrence `id` with an armed handler that logs its firing.
  void Make(int id) {
    if (size_t(id) >= occ_.size()) {
      occ_.resize(size_t(id) + 1);
      hdlr_.resize(size_t(id) + 1);
      tags_.resize(size_t(id) + 1);
    }
    tags_[size_t(id)] = {this, id};
    occ_[size_t(id)] = NewOcc();
    hdlr_[size_t(id)] = Track([&] { return AllocOccurHdlrAnyThread(occ_[size_t(id)], Ran, &tags_[size_t(id)]); });
    ASSERT_EQ(OnOccurrence(hdlr_[size_t(id)], 0), 0);
  }
  void Set(int id, uInt32 time) {
    ASSERT_EQ(OccurAtTime(occ_[size_t(id)], time), 0);
    model_.Set(id, time);
  }
  void Cancel(int id) {
    ASSERT_EQ(OccurCancelTime(occ_[size_t(id)]), 0);
    model_.Remove(id);
  }
  // The handler is disarmed first: disposing of an occurrence fires its
  // armed handlers as timed out.
  void Dispose(int id) {
    ASSERT_EQ(CancelOnOccur(hdlr_[size_t(id)]), 0);
    ASSERT_EQ(DeallocOccur(occ_[size_t(id)]), 0);
    model_.Remove(id);
  }

  // Moves the clock until `count` firings have been logged; another
  // thread may be firing meanwhile.
  void AdvanceUntilFired(uInt32 now, size_t count) {
    now_ = now;
    for (int i = 0; i < 2000 && Fired().size() < count; ++i) {
      OccurTimerRearm();
      if (Fired().size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Steps the clock through the model's times in order: just before each
  // time nothing more has fired, at it the occurrences due then have, and
  // in the end all have fired in the model's order.
  void ExpectFiringInModelOrder(const std::string &what) {
    const std::vector<TimedListModel::Entry> &entries = model_.Entries();
    std::vector<int> expected;
    for (const auto &e : entries) expected.push_back(e.id);
    for (size_t k = 0; k < entries.size();) {
      const uInt32 time = entries[k].time;
      size_t end = k;
      while (end < entries.size() && entries[end].time == time) ++end;
      now_ = time - 1;
      OccurTimerRearm();
      ASSERT_EQ(Fired().size(), k) << what << ": fired before " << std::hex << time;
      AdvanceUntilFired(time, end);
      ASSERT_EQ(Fired().size(), end) << what << ": not all fired at " << std::hex << time;
      k = end;
    }
    EXPECT_EQ(Fired(), expected) << what;
  }

  // Times as offsets from the start of the test clock, 256 ms before its
  // wrap: kPastWrap and later lie past the wrap.
  static uInt32 At(uInt32 offset) { return kStart + offset; }

  std::mutex mutex_;
  std::vector<int> fired_;
  std::vector<Occurrence> occ_;
  std::vector<OccurHdlr> hdlr_;
  std::deque<Tag> tags_;  // the handlers hold their addresses
  TimedListModel model_;
};

constexpr uInt32 kPastWrap = 0x100;

struct Op {
  enum Kind { kSet, kCancel, kDispose } kind;
  char name;
  uInt32 offset = 0;
};
Op SetOp(char name, uInt32 offset) { return {Op::kSet, name, offset}; }
Op CancelOp(char name) { return {Op::kCancel, name, 0}; }
Op DisposeOp(char name) { return {Op::kDispose, name, 0}; }

TEST_F(OccurrenceTimedTest, CasesFireInTheListOrder) {
  struct Case {
    const char *name;
    std::vector<Op> ops;
    const char *fired;  // the names in firing order
  } cases[] = {
      {"across the wrap",
       {SetOp('A', kPastWrap + 5), SetOp('B', 200), SetOp('C', kPastWrap - 1), SetOp('D', 1)},
       "DBCA"},
      {"the last set at a time fires first", {SetOp('A', 50), SetOp('B', 50), SetOp('C', 50)}, "CBA"},
      {"equal times past the wrap", {SetOp('A', kPastWrap + 1), SetOp('B', 10), SetOp('C', kPastWrap + 1)}, "BCA"},
      // B moved to A's time stays behind A: its new time still lies
      // between its neighbours'.
      {"set again to the time before it, between neighbours",
       {SetOp('A', 10), SetOp('B', 20), SetOp('C', 30), SetOp('B', 10)},
       "ABC"},
      // Without an occurrence after it, B goes in front of A.
      {"set again to the time before it, as the last", {SetOp('A', 10), SetOp('B', 20), SetOp('B', 10)}, "BA"},
      // A at the head has no occurrence before it: it goes in front of
      // those at its new time.
      {"set again later, to a time others have",
       {SetOp('A', 10), SetOp('B', 20), SetOp('C', 20), SetOp('A', 20)},
       "ACB"},
      {"set again earlier, past others", {SetOp('A', 10), SetOp('B', 20), SetOp('C', 30), SetOp('C', 10)}, "CAB"},
      // The list is A, C, B, D. B's neighbour before it is C at 20, later
      // than 10: B goes in front of A. C's neighbours are then A (10) and
      // D (30): it stays between them, behind A.
      {"set again among equal times",
       {SetOp('A', 10), SetOp('B', 20), SetOp('C', 20), SetOp('D', 30), SetOp('B', 10), SetOp('C', 10)},
       "BACD"},
      // The other way round both stay: C between A (10) and B (20), then B
      // between C (10) and D (30).
      {"set again among equal times, staying",
       {SetOp('A', 10), SetOp('B', 20), SetOp('C', 20), SetOp('D', 30), SetOp('C', 10), SetOp('B', 10)},
       "ACBD"},
      {"set again across the wrap, between neighbours",
       {SetOp('A', kPastWrap - 10), SetOp('B', kPastWrap + 10), SetOp('C', kPastWrap + 20), SetOp('B', kPastWrap - 10)},
       "ABC"},
      {"set again to its own time keeps its place",
       {SetOp('A', 10), SetOp('B', 10), SetOp('B', 10), SetOp('A', 10)},
       "BA"},
      {"cancelled and disposed of in the middle",
       {SetOp('A', 10), SetOp('B', 20), SetOp('C', 30), SetOp('D', 40), SetOp('E', 50), CancelOp('B'), DisposeOp('D')},
       "ACE"},
      {"cancelled, then set again, goes in front",
       {SetOp('A', 10), SetOp('B', 10), SetOp('C', 10), CancelOp('C'), SetOp('C', 10)},
       "CBA"},
      {"the head cancelled", {SetOp('A', 10), SetOp('B', 20), CancelOp('A')}, "B"},
  };
  for (const Case &c : cases) {
    fired_.clear();
    model_ = TimedListModel{};
    now_ = kStart;
    const int first = int(occ_.size());
    for (const Op &op : c.ops) {
      const int id = first + (op.name - 'A');
      if (size_t(id) >= occ_.size() || !occ_[size_t(id)]) Make(id);
      switch (op.kind) {
        case Op::kSet: Set(id, At(op.offset)); break;
        case Op::kCancel: Cancel(id); break;
        case Op::kDispose: Dispose(id); break;
      }
    }
    ExpectFiringInModelOrder(c.name);
    std::string names;
    for (int id : Fired()) names += char('A' + id - first);
    EXPECT_EQ(names, c.fired) << c.name;
  }
}

// A long script from a fixed seed: occurrences made while others are set
// (so the heap grows with times in it), set, set again (often to the time
// of the occurrence before them), cancelled and disposed of, with times on
// both sides of the wrap and many equal.
TEST_F(OccurrenceTimedTest, ScriptFiresInTheListOrder) {
  uint32_t seed = 2024;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  auto randomTime = [&] { return At(1 + 5 * next(100)); };
  constexpr int kOccurrences = 150;
  int made = 0;
  std::vector<bool> gone(kOccurrences, false);
  for (int step = 0; step < 1500; ++step) {
    if (made < kOccurrences && (made == 0 || next(6) == 0)) {
      Make(made);
      Set(made, randomTime());
      ++made;
      continue;
    }
    const int id = int(next(uint32_t(made)));
    if (gone[size_t(id)]) continue;
    switch (next(10)) {
      case 0: Cancel(id); break;
      case 1:
        if (next(4) == 0) {
          Dispose(id);
          gone[size_t(id)] = true;
        }
        break;
      case 2:
      case 3:
      case 4:
        if (const uInt32 before = model_.TimeBefore(id)) {
          Set(id, before);
          break;
        }
        [[fallthrough]];
      default: Set(id, randomTime()); break;
    }
    if (HasFatalFailure()) return;
  }
  ASSERT_GT(model_.Entries().size(), 64u) << "the script left too few to fire";
  ExpectFiringInModelOrder("script");
}
}  // namespace
