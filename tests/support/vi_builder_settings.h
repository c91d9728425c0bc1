// The VI settings resources, written from their stored forms: "ZRSR" (the
// current form, 96 bytes) and the older "ZRIN" form that a loader reads only
// when "ZRSR" is absent. Every number is big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tests/support/rsrc_builder.h"
#include "tests/support/vi_library_builder.h"

namespace vifix {

// Presence bits at byte 17 of "ZRSR".
constexpr uint8_t kHasDataSpaceMap = 0x1;   // "DSTM"
constexpr uint8_t kHasCode = 0x2;           // "VICD"
constexpr uint8_t kHasBindingList = 0x4;    // "DsEL"
// instrState bit: the VI needs compiling (it may come without code).
constexpr uint32_t kCompileNeeded = 0x2000;

struct VISettings {
  uint32_t fileVersion = kTestEngineVersion;
  uint32_t viFlags = 0;
  uint32_t viFlags2 = 0;
  uint32_t viFlags4 = 0;
  uint8_t presence = 0;
  uint16_t viWord1 = 0, viWord2 = 0, viWord3 = 0;
  uint32_t instrState = 0;
  uint32_t execState = 1;  // low 4 bits: the execution state
  uint16_t priority = 1;
  uint16_t kind = 4;
  int32_t execSystem = -1;
  std::array<uint32_t, 3> signature{};
  std::array<uint8_t, 16> key1{};
  uint32_t count1 = 1, count2 = 1;
  uint16_t savedRegion = 0xFFFF;
  uint16_t viWord4 = 0;
  std::array<uint8_t, 16> key2{};
};

// Byte offsets of "ZRSR".
constexpr size_t kZRSRPresenceByte = 17;
constexpr size_t kZRSRSize = 96;

// "ZRSR": every field at its offset.
Bytes ZRSRBytes(const VISettings &s);
// The older "ZRIN" form cut (or zero-extended) to length bytes: a reader
// takes defaults for the fields beyond a shorter resource. The presence
// bits become its code word at 16 and its type-map word at 28.
constexpr size_t kOldZRINFullSize = 476;
Bytes OldZRINBytes(const VISettings &s, size_t length = kOldZRINFullSize);

}  // namespace vifix
