// Rounds of a test that must leave both memory zones as it found them.
// The first round may leave one-time records, and so may a later one that
// is the first to run on one of the engine's threads: the thread's own
// records stay with it. A leak leaves bytes behind in every round. So the
// rounds go on until one after the first leaves the zones' bytes as they
// were, kMostRounds at the most, and the test expects the last to have
// left nothing:
//
//   SettlingRounds rounds;
//   while (rounds.Next()) {
//     ...set-up...
//     rounds.Measure();
//     ...the work that must free what it makes...
//     rounds.Measured();
//   }
//   EXPECT_EQ(rounds.BytesLeft(), 0);
#pragma once

#include <cstdint>

#include "zr/types.h"

// The bytes both memory zones have allocated.
int64_t ZoneBytes();

class SettlingRounds {
 public:
  static constexpr int32 kMostRounds = 5;

  // Whether another round is due; the first call starts round 0.
  bool Next();
  int32 Round() const { return round_; }
  // Where the measured part of the round starts, and where it ends.
  void Measure() { before_ = ZoneBytes(); }
  void Measured() { left_ = ZoneBytes() - before_; }
  // What the last round measured left behind.
  int64_t BytesLeft() const { return left_; }

 private:
  int32 round_ = -1;
  int64_t before_ = 0;
  int64_t left_ = 0;
};
