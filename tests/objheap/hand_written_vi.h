// VI files written byte by byte in the tests themselves: a writer that puts
// each field at the end of a byte string in the order it is stored, and
// the resource-file container around a VI's resources. Nothing here knows
// what a VI holds; the tests spell out every field of every resource.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace handvi {

using Bytes = std::vector<uint8_t>;

// Appends fields: big-endian numbers (stored forms), little-endian words
// (the machine-order words of a code block), four-character tags, Pascal
// strings.
class Writer {
 public:
  Writer &U8(uint8_t v);
  Writer &Be16(uint16_t v);
  Writer &Be32(uint32_t v);
  Writer &Le32(uint32_t v);
  Writer &Tag(const char (&tag)[5]);
  // A length byte and the characters.
  Writer &PStr(const std::string &text);
  // A Pascal string followed by one zero byte when length byte plus
  // characters make an odd count.
  Writer &PStrEven(const std::string &text);
  Writer &Raw(const Bytes &bytes);
  Writer &Zeros(size_t count);
  // Zero bytes up to the next multiple of n.
  Writer &AlignTo(size_t n);
  // Overwrites a little-endian word written earlier.
  Writer &PatchLe32(size_t at, uint32_t v);

  size_t Size() const { return bytes_.size(); }
  const Bytes &Done() const { return bytes_; }

 private:
  Bytes bytes_;
};

struct Resource {
  std::string type;  // four characters
  int32_t id = 0;
  Bytes data;
};

// The resource-file image of the resources: the 32-byte header, the data
// section at 32 (one length-prefixed item per resource, each padded to a
// multiple of 4), then the map (header copy, type list, reference lists
// sorted by id). Types appear in the order of their first resource.
Bytes ResourceFile(const char (&fileType)[5], const std::vector<Resource> &resources);

}  // namespace handvi
