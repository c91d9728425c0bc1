// Writes link-info blocks ('LIvi', 'LIfp', 'LIds', 'LIsb') straight from the
// stored form, independent of the engine's linker. Big-endian throughout;
// every Pascal string (and every flattened path) is followed by one zero
// byte when it has an odd length, so each field starts at an even offset.
//
// A section: {u16 1, class, name, u16 public qualifier length, the words,
// u32 entry count, entries, u16 3}. An entry: {u16 2, class, name, u32 N,
// N offsets, u16 W, qualifier, flattened path, 12 reserved bytes}; sections
// whose public is "ZRSB" have no reserved bytes.
//
// The qualifier is a stored type descriptor whose leading size word is
// replaced by W, the number of 16-bit words after it: W is written in place
// of the size word and the descriptor's other 2 x W bytes follow, so a
// reader restores the size as 2 x W + 2. An entry without a qualifier has
// W = 0 and nothing after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/rsrc_builder.h"

namespace vifix {

// The flattened empty path: "PTH0", length 4, kind 0, count 0.
Bytes EmptyFlatPath();

struct LinkEntry {
  std::string linkClass;          // four characters: "ZRIN", "VIDS", "XFun", ...
  std::string name;               // the linked item's name
  std::vector<uint32_t> offsets;  // positions in the owner
  Bytes qualifier;                // a stored descriptor (even length, at least 2), or empty
  Bytes path = EmptyFlatPath();   // a flattened path; padded to even when written
  Bytes reserved = Bytes(12, 0);  // written unless the public is "ZRSB"
};

struct LinkSection {
  std::string publicClass;                 // "ZRIN", "ZRCC", "FPHP", "VIDS", "ZRSB"
  std::string name;                        // the owner's name
  std::vector<uint16_t> publicQualifier;   // written as they are (0 words as the engine writes)
  std::vector<LinkEntry> entries;
};

// One block of the sections in order. Throws std::invalid_argument for a
// class that is not four characters, a name longer than 255 bytes or a
// qualifier of odd length.
Bytes LinkInfoBytes(const std::vector<LinkSection> &sections);

}  // namespace vifix
