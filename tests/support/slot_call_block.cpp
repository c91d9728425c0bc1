#include "tests/support/slot_call_block.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fixtures/code_block_builder.h"
#include "zr/compiled_code.h"
#include "zr/exec_abi.h"
#include "zr/vi.h"

namespace {
// Data-space words after the 336-byte header: EAX, EDX, ST(0) (8 bytes),
// then the argument words.
constexpr uint32_t kEaxAt = ZR_DS_HEADER_SIZE;
constexpr uint32_t kEdxAt = kEaxAt + 4;
constexpr uint32_t kSt0At = kEdxAt + 4;
constexpr uint32_t kArgsAt = kSt0At + 8;
constexpr uint32_t kDataSpaceSize = kArgsAt + 4 * kSlotCallMaxWords;

Bytes Disp32(uint32_t value) {
  return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

vifix::CodeBuilder CallBlock(int32 slot, size_t wordCount, SlotAnswer answer) {
  // At the clump's entry ESP + 4 is a multiple of 16; the padding keeps the
  // call's argument block aligned to 16 as the routines' ABI wants.
  const uint32_t pushed = uint32_t(4 * wordCount);
  const uint32_t padding = (16 - (4 + pushed) % 16) % 16;
  vifix::CodeBuilder code;
  code.Label("init").Emit({0x31, 0xC0, 0xC3});  // xor eax, eax; ret
  code.Label("clump");
  if (padding) code.Emit({0x83, 0xEC, uint8_t(padding)});  // sub esp, padding
  for (size_t i = wordCount; i-- > 0;)
    code.Emit({0xFF, 0xB5}).Emit(Disp32(kArgsAt + uint32_t(4 * i)));  // push dword [ebp + word i]
  code.Emit({0xB9}).Routine(slot);                                     // mov ecx, the routine's address
  code.Emit({0xFF, 0xD1});                                             // call ecx
  code.Emit({0x81, 0xC4}).Emit(Disp32(pushed + padding));              // add esp, what was pushed
  code.Emit({0x89, 0x85}).Emit(Disp32(kEaxAt));                        // mov [ebp + kEaxAt], eax
  code.Emit({0x89, 0x95}).Emit(Disp32(kEdxAt));                        // mov [ebp + kEdxAt], edx
  if (answer == SlotAnswer::kFloat) code.Emit({0xDD, 0x9D}).Emit(Disp32(kSt0At));  // fstp qword [ebp + kSt0At]
  code.Emit({0x31, 0xC0, 0xC3});                                       // xor eax, eax; ret: finished
  code.Initialiser("init");
  return code;
}
}  // namespace

SlotCallResult CallSlotFromCompiledCode(int32 slot, const std::vector<uint32_t> &words, SlotAnswer answer) {
  SlotCallResult result;
  if (words.size() > kSlotCallMaxWords) {
    ADD_FAILURE() << "too many argument words: " << words.size();
    return result;
  }
  const vifix::CodeBuilder builder = CallBlock(slot, words.size(), answer);
  const Bytes block = builder.Build();
  VICode *code = nullptr;
  if (NewVICode(block.data(), block.size(), &code) != kErrNone || !code) {
    ADD_FAILURE() << "the block calling slot " << slot << " does not load";
    return result;
  }
  VI vi;
  alignas(16) uInt8 ds[kDataSpaceSize] = {};
  VI *viAddress = &vi;
  const uInt32 typeMap = 0;
  std::memcpy(ds + ZR_DS_TYPE_MAP, &typeMap, 4);
  std::memcpy(ds + ZR_DS_VI, &viAddress, 4);
  std::memcpy(ds + ZR_DS_TAG, "DATA", 4);
  if (!words.empty()) std::memcpy(ds + kArgsAt, words.data(), 4 * words.size());
  CodeActivate(code, ds);
  if (vi.viFlags != 0) {
    ADD_FAILURE() << "the block calling slot " << slot << " is not activated (VI flags " << vi.viFlags << ")";
    DisposeVICode(code);
    return result;
  }
  ExecCtx ctx{};
  (void)zr_call_clump(code->address + builder.LabelOffset("clump"), DSRootElement(ds), ds, &ctx, 0);
  std::memcpy(&result.eax, ds + kEaxAt, 4);
  std::memcpy(&result.edx, ds + kEdxAt, 4);
  std::memcpy(&result.st0, ds + kSt0At, 8);
  result.ran = true;
  DisposeVICode(code);
  return result;
}

std::vector<uint32_t> WordsOf(double value) {
  uint32_t words[2];
  std::memcpy(words, &value, 8);
  return {words[0], words[1]};
}
