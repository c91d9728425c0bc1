// The flag word of each terminal of a function type (a VI's connectors):
// a u16 at offset 8 + 2i of the descriptor, before the terminal types.
#pragma once

#include "zr/type_desc.h"

enum : uInt16 {
  // The terminal is an input (a control).
  kTerminalInput = 0x100,
  // An output written in place in the caller's buffer: its parameter
  // entry is marked in place, and it keeps the caller's buffer even when
  // nothing is wired to it.
  kTerminalInPlace = 0x200,
  // The terminal is paired in place with the terminal whose index is in
  // the low five bits: the two share one datum.
  kTerminalPaired = 0x400,
  kTerminalPartnerMask = 0x1F,
};

constexpr int32 kTerminalFlagsOffset = 8;

inline uInt16 TerminalFlags(const TypeDesc *fn, int32 i) { return TDGetU16(fn, kTerminalFlagsOffset + 2 * i); }

// Whether a terminal other than i of the count terminals of fn is paired
// with i.
inline bool TerminalPairedByAnother(const TypeDesc *fn, int32 count, int32 i) {
  for (int32 j = 0; j < count; ++j) {
    const uInt16 f = TerminalFlags(fn, j);
    if (j != i && (f & kTerminalPaired) && (f & kTerminalPartnerMask) == i) return true;
  }
  return false;
}
