/*
 * Loads the x87 stack, calls the routine, and pops its results and the sentinels into memory, so
 * that a routine that pops too much or leaves something behind is noticed. The status word is
 * taken before the pops and the tag word after them. The stack must be empty on entry, and
 * sentinels plus operands must fit its eight registers.
 */
#include "tests/manager/math/x87_stack_call.h"

#include <cstring>

StackCallResult CallOnStack(void *routine, const std::vector<long double> &operands, int32 resultCount,
                            int32 sentinels) {
  // The pushes, in order: sentinels first, then the operands from the last
  // to the first.
  std::vector<long double> pushes;
  for (int32 i = 0; i < sentinels; ++i) pushes.push_back(1000.25L * (i + 1));
  for (auto it = operands.rbegin(); it != operands.rend(); ++it) pushes.push_back(*it);
  // The pops, in order: the results from the top, then the sentinels from
  // the last pushed to the first.
  std::vector<long double> pops(size_t(resultCount + sentinels));
  const int32 pushCount = int32(pushes.size());
  const int32 popCount = resultCount + sentinels;
  uInt16 status = 0;
  uInt16 environment[14] = {};
  // Values are 12 bytes apart, the size of long double here. ECX and EAX are reloaded after the
  // call because the routine may change them, while EDI must survive it. fnstenv masks all
  // exceptions, so fldcw reloads the control word from the first word saved.
  __asm__ __volatile__(
      "fnclex\n\t"
      "movl %[pushCount], %%ecx\n\t"
      "movl %%esi, %%eax\n"
      "1:\n\t"
      "testl %%ecx, %%ecx\n\t"
      "jz 2f\n\t"
      "fldt (%%eax)\n\t"
      "addl $12, %%eax\n\t"
      "decl %%ecx\n\t"
      "jmp 1b\n"
      "2:\n\t"
      "call *%[routine]\n\t"
      "fnstsw %[status]\n\t"
      "movl %[popCount], %%ecx\n\t"
      "movl %%edi, %%eax\n"
      "3:\n\t"
      "testl %%ecx, %%ecx\n\t"
      "jz 4f\n\t"
      "fstpt (%%eax)\n\t"
      "addl $12, %%eax\n\t"
      "decl %%ecx\n\t"
      "jmp 3b\n"
      "4:\n\t"
      "fnstenv %[environment]\n\t"
      "fldcw %[environment]\n\t"
      : [status] "=m"(status), [environment] "=m"(environment)
      : [pushCount] "m"(pushCount), [popCount] "m"(popCount), [routine] "m"(routine), "S"(pushes.data()),
        "D"(pops.data())
      : "eax", "ecx", "edx", "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)",
        "st(7)");
  StackCallResult result;
  result.results.assign(pops.begin(), pops.begin() + resultCount);
  result.statusWord = status;
  result.sentinelsIntact = true;
  for (int32 i = 0; i < sentinels; ++i) {
    // With two sentinels, 2000.5 is popped before 1000.25. Only the 10 value bytes are compared,
    // not the padding.
    const long double expected = 1000.25L * (sentinels - i);
    if (memcmp(&pops[size_t(resultCount + i)], &expected, 10) != 0) result.sentinelsIntact = false;
  }
  // Two bits per register, 11 meaning empty, so all eight empty gives 0xFFFF.
  const uInt16 tagWord = environment[4];
  result.stackEmpty = tagWord == 0xFFFF;
  return result;
}
