// Patching a compiled-code block. Compiled code leaves two kinds of word
// open: references to engine routines, named by their routine-table slot,
// and absolute addresses inside the block itself. The block's patch list
// says where they are, as a run of entries that starts at the header's
// patch-list offset and ends with an entry whose first word is 0:
//
//   routine entry     {i32 offset of the word, i32 slot 0 to 776}
//   relocation block  {i32 base, i32 -1, u16 page count, then per 64 KB
//                      page of the block: u16 n and n u16 offsets in the
//                      page}, padded to 8 + 8 x ceil(w / 4) bytes, w being
//                      the number of u16 words after the two i32s
//
// A routine word after a mov-immediate opcode (0xB8 to 0xBF) gets the
// routine's address, any other the rel32 displacement from the word's end
// to the routine. Relocated words get the distance the code moved since the
// base was written (a base of 1: never relocated, so the full address), and
// the base then records where the code now runs.
//
// The block comes from a file: every entry, every relocated word and the
// walk over the list itself are checked against the block's length before
// anything is read or written, and a slot must hold a routine the engine has built.
// A bad entry is reported and skipped; a list that runs out of the block
// ends the walk. Either makes the result 1, which marks the VI not runnable.
//
// The words are written through the writable view; every address written
// is one of the view the code runs from.
#include <cstring>

#include "zr/codegen_target.h"
#include "zr/compiled_code.h"
#include "zr/exec_abi.h"
#include "zr/run_time_routine_table.h"

namespace {

constexpr uInt32 kPageBytes = 65536;
constexpr uInt8 kMovImmediateMask = 0xF8;
constexpr uInt8 kMovImmediate = 0xB8;

class Patcher {
 public:
  Patcher(UPtr writable, uintptr_t address, uInt32 length)
      : code_(writable), address_(uInt32(address)), length_(length), routines_(RunTimeRoutineTable()) {}

  int32 Run(uInt32 at) {
    for (;;) {
      if (!Holds(at, ZR_PATCH_ENTRY_SIZE)) return ListOutside(at);
      const uInt32 first = Word(at);
      const int32 second = int32(Word(at + 4));
      if (first == 0) return bad_;
      if (second == ZR_PATCH_RELOCATION_MARK) {
        const uInt32 next = Relocate(at);
        if (next == 0) return ListOutside(at);
        at = next;
      } else {
        PatchRoutine(first, second);
        at += ZR_PATCH_ENTRY_SIZE;
      }
    }
  }

 private:
  // Whether bytes [at, at + size) lie inside the block.
  bool Holds(uint64_t at, uint64_t size) const { return at + size <= length_; }
  uInt32 Word(uInt32 at) const {
    uInt32 w;
    std::memcpy(&w, code_ + at, 4);
    return w;
  }
  uInt16 Half(uInt32 at) const {
    uInt16 h;
    std::memcpy(&h, code_ + at, 2);
    return h;
  }
  void Put(uInt32 at, uInt32 w) { std::memcpy(code_ + at, &w, 4); }

  void Bad(const char *format, long value) {
    CompilerErrorAlert(format, value);
    bad_ = 1;
  }
  int32 ListOutside(uInt32 at) {
    Bad("zrcore patch list out of range: ofst=0x%lx", long(at));
    return bad_;
  }

  void PatchRoutine(uInt32 offset, int32 slot) {
    // offset is not 0 (0 ends the list), so the opcode byte before the
    // word lies in the block too.
    if (!Holds(offset, 4)) return Bad("zrcore patch out of range: ofst=0x%lx", long(offset));
    if (slot < 0 || slot >= kRunTimeRoutineCount) return Bad("zrcore index out of range: idx=%ld", long(slot));
    if (!RunTimeRoutineBuilt(slot)) return Bad("zrcore no routine in slot: idx=%ld", long(slot));
    const uInt32 routine = uInt32(uintptr_t(routines_[slot]));
    if ((code_[offset - 1] & kMovImmediateMask) == kMovImmediate)
      Put(offset, routine);
    else
      Put(offset, routine - (address_ + offset + 4));
  }

  // Applies the relocation block at `at`; the offset of the entry after
  // it, or 0 when the block runs out of the code block.
  uInt32 Relocate(uInt32 at) {
    if (!Holds(at, ZR_PATCH_ENTRY_SIZE + 2)) return 0;
    const uInt32 pages = Half(at + 8);
    // The walk over the u16 area first, so that nothing is changed for a
    // block whose area does not fit.
    uint64_t pos = uint64_t(at) + 10;
    uint64_t halves = 1;
    for (uInt32 page = 0; page < pages; ++page) {
      if (!Holds(pos, 2)) return 0;
      const uInt32 n = Half(uInt32(pos));
      pos += 2 + 2 * uint64_t(n);
      halves += 1 + n;
      if (pos > length_) return 0;
    }
    const uint64_t end = uint64_t(at) + 8 + 8 * ((halves + 3) / 4);
    if (end > length_) return 0;

    const uInt32 base = Word(at);
    const uInt32 delta = address_ - (base == 1 ? 0 : base);
    Put(at, address_);
    pos = uint64_t(at) + 10;
    for (uInt32 page = 0; page < pages; ++page) {
      const uInt32 n = Half(uInt32(pos));
      pos += 2;
      for (uInt32 i = 0; i < n; ++i, pos += 2) {
        const uint64_t word = uint64_t(page) * kPageBytes + Half(uInt32(pos));
        if (!Holds(word, 4)) {
          Bad("zrcore patch out of range: ofst=0x%lx", long(word));
          continue;
        }
        Put(uInt32(word), Word(uInt32(word)) + delta);
      }
    }
    return uInt32(end);
  }

  UPtr code_;
  uInt32 address_;
  uInt32 length_;
  void **routines_;
  int32 bad_ = 0;
};

}  // namespace

int32 PatchCodeViews(UPtr writable, uintptr_t address, uInt32 length, uInt32 patchListOffset) {
  return Patcher(writable, address, length).Run(patchListOffset);
}

int32 PatchCode(UPtr patchList, UPtr code, int32 codeLength) {
  if (codeLength < 0 || patchList < code || uintptr_t(patchList - code) >= uInt32(codeLength)) {
    CompilerErrorAlert("zrcore patch list out of range: ofst=0x%lx", long(patchList - code));
    return 1;
  }
  return PatchCodeViews(code, uintptr_t(code), uInt32(codeLength), uInt32(patchList - code));
}
