// Writes compiled-code blocks ('VICD') straight from the code-block format,
// independent of the engine's loader and patcher. Every word of a code
// block is little-endian (the machine's order); tags are their four bytes.
//
// Layout written here:
//   0   header, eight words: 0 the initialiser's offset, 4 "i386",
//       8 patch-list offset (0 when nothing is patched), 12 self (0),
//       16 zero, 20 "code", 24 VI (0), 28 trailer offset
//   32  the machine code as given, then zero bytes up to a multiple of 8
//       patch list: one routine entry {offset of the word, slot} per routine
//       reference in code order, one relocation block when words are
//       relocated, raw bytes when given, and the terminating entry (eight
//       zero bytes) unless left out
//       trailer, five words: "CODE", VI (0), routine table (0), type map
//       (0), its own offset
// A relocation block is {base 1, -1, u16 page count, for each 64 KB page of
// the header and machine code: u16 n and n u16 offsets in that page},
// padded with zero bytes to 8 + 8 x ceil(w / 4) bytes, w being its number
// of u16 words. A relocated word holds its target's offset in the block, so
// the patcher's "add the code address" makes it the target's address.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/rsrc_builder.h"

namespace vifix {

// Header and trailer words by byte offset.
constexpr uint32_t kCodeInitialiserWord = 0;
constexpr uint32_t kCodePlatformWord = 4;
constexpr uint32_t kCodePatchListWord = 8;
constexpr uint32_t kCodeSelfWord = 12;
constexpr uint32_t kCodeEntryTagWord = 20;
constexpr uint32_t kCodeVIWord = 24;
constexpr uint32_t kCodeTrailerWord = 28;
constexpr uint32_t kCodeHeaderSize = 32;
constexpr uint32_t kCodeTrailerSize = 20;
constexpr int32_t kRoutineSlots = 777;

class CodeBuilder {
 public:
  // Machine-code bytes, appended in order after the header.
  CodeBuilder &Emit(const Bytes &bytes);
  // Names the offset (in the block) of the next byte emitted.
  CodeBuilder &Label(const std::string &name);
  // Four bytes left open for routine slot (0 to 776): the patcher makes them
  // the routine's address after a mov-immediate opcode (0xB8 to 0xBF), else
  // the rel32 displacement to it.
  CodeBuilder &Routine(int32_t slot);
  // A 32-bit word holding the label's block offset plus addend, listed for
  // relocation.
  CodeBuilder &Relocated(const std::string &label, int32_t addend = 0);
  // A rel32 displacement to a label of this code (label - end of the word).
  CodeBuilder &Rel32(const std::string &label);
  // Header word 0: the offset of the code's initialiser.
  CodeBuilder &Initialiser(const std::string &label);
  // Bytes written into the patch list as given, after the routine entries
  // and the relocation block: for blocks with entries the patcher must
  // refuse.
  CodeBuilder &RawPatchBytes(const Bytes &bytes);
  // Leaves out the patch list's terminating entry.
  CodeBuilder &Unterminated();

  // The label's offset in the block; throws std::out_of_range when unknown.
  uint32_t LabelOffset(const std::string &name) const;
  // Throws std::invalid_argument for a slot outside the table or a label
  // that was never placed.
  Bytes Build() const;

 private:
  struct Fixup {
    uint32_t at;  // offset in the block
    std::string label;
    int32_t addend;
    bool relative;
  };
  uint32_t Here() const { return uint32_t(kCodeHeaderSize + code_.size()); }

  Bytes code_;
  std::map<std::string, uint32_t> labels_;
  std::vector<std::pair<uint32_t, int32_t>> routines_;  // {offset, slot}
  std::vector<Fixup> fixups_;
  std::string initialiser_;
  Bytes rawPatch_;
  bool terminated_ = true;
};

// The relocation block for these word offsets (ascending or not) in a code
// area of codeEnd bytes, as the builder lays it out.
Bytes RelocationBlock(const std::vector<uint32_t> &offsets, uint32_t codeEnd);

}  // namespace vifix
