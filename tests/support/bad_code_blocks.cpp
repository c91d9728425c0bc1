/*
 * Makes a list of named code blocks, all grown from one tiny routine and each spoiled in one way.
 * Faults in the patch bytes are given to the builder, faults in header words are written over a
 * finished block, and the rest come from leaving out the patch list's end or cutting the block
 * short. Faults near the end of a block depend on its length, so the helpers measure the block
 * first and hand the length to a function that works out the bad value.
 */
#include "tests/support/bad_code_blocks.h"

#include <functional>

#include "fixtures/code_block_builder.h"

namespace vifix {

namespace {

constexpr int32_t kSupportedSlot = 631;  // a slot that holds a routine

// Least significant byte first: 0x12345678 is stored as 78 56 34 12. The four bytes must already
// exist in the buffer, since nothing is grown or checked.
void Put32(Bytes &out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

Bytes Le32(uint32_t a, uint32_t b) {
  Bytes out(8);
  Put32(out, 0, a);
  Put32(out, 4, b);
  return out;
}

CodeBuilder Base() {
  CodeBuilder code;
  code.Label("clump").Emit({0x90, 0x90, 0x90, 0x90, 0x31, 0xC0, 0xC3});  // nop x4; xor eax, eax; ret
  return code;
}

// A block whose raw patch bytes depend on the block's length: built once
// to learn the length, then again. The bytes' size does not depend on the
// length (the blocks are all shorter than one 64 KB page).
Bytes WithRawEntry(const std::function<Bytes(uint32_t length)> &entry) {
  constexpr uint32_t kSomeLength = 4096;
  // Only the size of this first build is used; its patch bytes are thrown away.
  const uint32_t length = uint32_t(Base().RawPatchBytes(entry(kSomeLength)).Build().size());
  return Base().RawPatchBytes(entry(length)).Build();
}

// A negative slot keeps its bit pattern through the cast, so -2 is stored as 0xFFFFFFFE.
Bytes RoutineEntry(uint32_t offset, int32_t slot) { return Le32(offset, uint32_t(slot)); }

// A well-formed block with one header word replaced.
Bytes WithHeaderWord(uint32_t word, const std::function<uint32_t(uint32_t length)> &value) {
  Bytes block = Base().Routine(kSupportedSlot).Build();
  // Overwrites four bytes in place, so the length handed to the function stays true for the
  // result.
  Put32(block, word, value(uint32_t(block.size())));
  return block;
}

}  // namespace

std::vector<BadCodeBlock> BadCodeBlocks() {
  // Offsets are chosen at the edges: a four-byte word at n - 3 has just its last byte outside, and
  // one at n lies wholly outside. Cases about the slot use an offset inside the block, so that the
  // slot is the only fault.
  std::vector<BadCodeBlock> blocks = {
      {"routine word straddling the block's end",
       WithRawEntry([](uint32_t n) { return RoutineEntry(n - 3, kSupportedSlot); })},
      {"routine word just past the block", WithRawEntry([](uint32_t n) { return RoutineEntry(n, kSupportedSlot); })},
      {"routine word at a negative offset",
       WithRawEntry([](uint32_t) { return RoutineEntry(0xFFFFFFFC, kSupportedSlot); })},
      {"routine word at the largest offset",
       WithRawEntry([](uint32_t) { return RoutineEntry(0x7FFFFFFF, kSupportedSlot); })},
      {"slot 777, one past the table", WithRawEntry([](uint32_t) { return RoutineEntry(kCodeHeaderSize + 1, 777); })},
      {"slot -2", WithRawEntry([](uint32_t) { return RoutineEntry(kCodeHeaderSize + 1, -2); })},
      {"the most negative slot", WithRawEntry([](uint32_t) { return RoutineEntry(kCodeHeaderSize + 1, INT32_MIN); })},
      {"empty slot 30", WithRawEntry([](uint32_t) { return RoutineEntry(kCodeHeaderSize + 1, 30); })},
      {"empty slot 692", WithRawEntry([](uint32_t) { return RoutineEntry(kCodeHeaderSize + 1, 692); })},
      {"slot 702, not built yet", WithRawEntry([](uint32_t) { return RoutineEntry(kCodeHeaderSize + 1, 702); })},
      {"relocated word straddling the block's end",
       WithRawEntry([](uint32_t n) { return RelocationBlock({n - 2}, n); })},
      {"relocated word in a page past the block",
       WithRawEntry([](uint32_t) { return RelocationBlock({65536 + kCodeHeaderSize}, 2 * 65536); })},
      // {1, -1, 65535 pages} and nothing of the pages.
      {"relocation pages past the block", WithRawEntry([](uint32_t) {
         Bytes b = Le32(1, 0xFFFFFFFF);
         b.insert(b.end(), {0xFF, 0xFF, 0, 0, 0, 0, 0, 0});
         return b;
       })},
      // {1, -1, one page of 0x7FFF offsets}.
      {"relocation offsets past the block", WithRawEntry([](uint32_t) {
         // Low bytes first, 01 00 is one page and FF 7F is 0x7FFF, or 32767, offsets, while only
         // four more bytes follow.
         Bytes b = Le32(1, 0xFFFFFFFF);
         b.insert(b.end(), {0x01, 0x00, 0xFF, 0x7F, 0, 0, 0, 0});
         return b;
       })},
      {"patch list past the block", WithHeaderWord(kCodePatchListWord, [](uint32_t n) { return n + 8; })},
      {"patch list straddling the block's end", WithHeaderWord(kCodePatchListWord, [](uint32_t n) { return n - 4; })},
      {"patch list without its end", Base().Routine(kSupportedSlot).Unterminated().Build()},
      {"trailer past the block", WithHeaderWord(kCodeTrailerWord, [](uint32_t n) { return n; })},
      {"trailer straddling the block's end", WithHeaderWord(kCodeTrailerWord, [](uint32_t n) { return n - 10; })},
      {"trailer at an offset that wraps", WithHeaderWord(kCodeTrailerWord, [](uint32_t) { return 0xFFFFFFF0u; })},
  };
  Bytes shortBlock = Base().Build();
  shortBlock.resize(16);
  blocks.push_back({"block shorter than its header", shortBlock});
  return blocks;
}

}  // namespace vifix
