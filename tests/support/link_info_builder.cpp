/*
 * Serialises sections and their entries into one growing byte vector, in a single pass and with no
 * offsets to patch afterwards. The small helpers append one kind of field each, and those for
 * codes, names and qualifiers throw before appending anything that cannot be stored. Padding looks
 * at the length of the whole vector, so a block has to begin in an empty one, as it does here.
 */
#include "tests/support/link_info_builder.h"

#include <stdexcept>

#include "tests/support/flat_builder.h"

namespace vifix {

namespace {

void Big16(Bytes &out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void Big32(Bytes &out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void PadToEven(Bytes &out) {
  if (out.size() % 2) out.push_back(0);
}

void Code(Bytes &out, const std::string &code) {
  if (code.size() != 4) throw std::invalid_argument("link classes are four characters");
  out.insert(out.end(), code.begin(), code.end());
}

// A Pascal string and its pad byte; the block starts even, so an odd
// length byte plus characters leaves an odd offset to pad.
void Name(Bytes &out, const std::string &name) {
  if (name.size() > 255) throw std::invalid_argument("link names are Pascal strings");
  out.push_back(uint8_t(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  PadToEven(out);
}

void Qualifier(Bytes &out, const Bytes &descriptor) {
  if (descriptor.empty()) {
    Big16(out, 0);
    return;
  }
  if (descriptor.size() < 2 || descriptor.size() % 2) throw std::invalid_argument("stored descriptors are even");
  // The leading size word is dropped and the count of words after it takes its place: a descriptor
  // of 6 bytes stores 2, then its last 4 bytes.
  Big16(out, uint16_t((descriptor.size() - 2) / 2));
  out.insert(out.end(), descriptor.begin() + 2, descriptor.end());
}

}  // namespace

Bytes EmptyFlatPath() { return flat::Builder().Path(0, {}).Done(); }

Bytes LinkInfoBytes(const std::vector<LinkSection> &sections) {
  Bytes out;
  for (const LinkSection &section : sections) {
    Big16(out, 1);
    Code(out, section.publicClass);
    Name(out, section.name);
    Big16(out, uint16_t(section.publicQualifier.size()));
    for (uint16_t word : section.publicQualifier) Big16(out, word);
    Big32(out, uint32_t(section.entries.size()));
    for (const LinkEntry &entry : section.entries) {
      Big16(out, 2);
      Code(out, entry.linkClass);
      Name(out, entry.name);
      Big32(out, uint32_t(entry.offsets.size()));
      for (uint32_t offset : entry.offsets) Big32(out, offset);
      Qualifier(out, entry.qualifier);
      out.insert(out.end(), entry.path.begin(), entry.path.end());
      PadToEven(out);
      // The public's class alone decides whether these bytes follow, so every entry of a section
      // has the same layout.
      if (section.publicClass != "ZRSB") out.insert(out.end(), entry.reserved.begin(), entry.reserved.end());
    }
    Big16(out, 3);
  }
  return out;
}

}  // namespace vifix
