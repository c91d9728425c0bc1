/*
 * Routes the engine's millisecond clock to a counter that tests move.
 */
#include "tests/support/test_clock.h"

#include "manager/time_format/time_format_internal.h"

TestClock::TestClock(uint32_t start) {
  now_ = start;
  MilliSecsSetSource(Now);
}

TestClock::~TestClock() { MilliSecsSetSource(nullptr); }
