// The guard over outside code: the signal that ended a guarded call,
// nesting, the state a guarded call leaves behind, and faults outside any
// guarded call taking their earlier action.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "platform/threads/fault_guard.h"

namespace {
void Fine(void *argument) { *static_cast<int *>(argument) = 5; }
// In assembly, so that the undefined-behaviour checks of a sanitizer build
// leave the fault to the processor.
void NullWrite(void *) { __asm__ __volatile__("movl $1, (%0)" : : "r"(0) : "memory"); }
void IllegalInstruction(void *) { __asm__ __volatile__("ud2"); }
void DivideByZero(void *) { __asm__ __volatile__("xorl %%ecx, %%ecx\n\tmovl $1, %%eax\n\tcltd\n\tidivl %%ecx" ::: "eax", "ecx", "edx"); }
void RaiseBus(void *) { raise(SIGBUS); }
// A guarded call inside a guarded call; the inner one faults.
void Nested(void *argument) {
  int *inner = static_cast<int *>(argument);
  *inner = platform::RunGuarded(NullWrite, nullptr);
  inner[1] = platform::InsideGuardedCall();
}

TEST(FaultGuardTest, TheSignalThatEndedTheCallIsAnswered) {
  const struct {
    void (*body)(void *);
    int signal;
  } cases[] = {{NullWrite, SIGSEGV}, {IllegalInstruction, SIGILL}, {DivideByZero, SIGFPE}, {RaiseBus, SIGBUS}};
  for (const auto &c : cases) {
    EXPECT_EQ(platform::RunGuarded(c.body, nullptr), c.signal);
    EXPECT_FALSE(platform::InsideGuardedCall());
  }
  int value = 0;
  EXPECT_EQ(platform::RunGuarded(Fine, &value), 0);
  EXPECT_EQ(value, 5);
}

TEST(FaultGuardTest, AFaultEndsOnlyTheInnermostCall) {
  int inner[2] = {-1, -1};
  EXPECT_EQ(platform::RunGuarded(Nested, inner), 0);
  EXPECT_EQ(inner[0], SIGSEGV);
  EXPECT_EQ(inner[1], 1) << "still inside the outer call";
}

TEST(FaultGuardTest, EachThreadHasItsOwnGuard) {
  int result = -1;
  std::thread other([&] { result = platform::RunGuarded(NullWrite, nullptr); });
  other.join();
  EXPECT_EQ(result, SIGSEGV);
  EXPECT_FALSE(platform::InsideGuardedCall());
}

TEST(FaultGuardTest, AFaultOutsideAGuardedCallStillEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "fast");
  int value = 0;
  ASSERT_EQ(platform::RunGuarded(Fine, &value), 0);  // the handlers are in place
  EXPECT_DEATH(NullWrite(nullptr), "");
  EXPECT_DEATH(IllegalInstruction(nullptr), "");
}
}  // namespace
