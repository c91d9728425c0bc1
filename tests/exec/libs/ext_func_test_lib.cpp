// Call-library wrappers for the tests of the guard around outside code:
// each takes the data space, as compiled wrappers do. Three fault the way
// outside code does; one divides by zero on the x87 unit and keeps the
// control words it ran with; one hands the data space to a procedure the
// test left in it, as outside code that calls back into the engine does.
#include <cstdint>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Where the test's data lies in the data space: after the 336-byte header.
constexpr int kData = 336;
}  // namespace

// The store is written in assembly so that no checking build turns it
// into a report of its own.
EXPORT void WrapNullWrite(uint8_t *ds) {
  (void)ds;
  __asm__ __volatile__("movl $1, (%0)" : : "r"(0) : "memory");
}

EXPORT void WrapIllegalInstruction(uint8_t *ds) {
  (void)ds;
  __asm__ __volatile__("ud2");
}

// The processor's own division, which the compiler may not rewrite.
EXPORT void WrapIntegerDivideByZero(uint8_t *ds) {
  int quotient;
  __asm__ __volatile__("xorl %%ecx, %%ecx\n\tcltd\n\tidivl %%ecx" : "=a"(quotient) : "a"(1) : "ecx", "edx");
  __builtin_memcpy(ds + kData, &quotient, 4);
}

// Stores 1.0 / 0.0 computed on the x87 unit at data + 0 (10 bytes), the
// control word at data + 12 and the status word at data + 14 as they were
// after the division.
EXPORT void WrapX87DivideByZero(uint8_t *ds) {
  volatile long double one = 1.0L, zero = 0.0L;
  long double result = one / zero;
  uint16_t control, status;
  __asm__ __volatile__("fnstcw %0\n\tfnstsw %1" : "=m"(control), "=m"(status));
  __builtin_memcpy(ds + kData, &result, 10);
  __builtin_memcpy(ds + kData + 12, &control, 2);
  __builtin_memcpy(ds + kData + 14, &status, 2);
}

// Calls the procedure whose address the test stored at data + 0.
EXPORT void WrapCallBack(uint8_t *ds) {
  void (*procedure)(uint8_t *);
  __builtin_memcpy(&procedure, ds + kData, sizeof procedure);
  procedure(ds);
}
