#include "tests/objheap/hand_written_vi.h"

#include <algorithm>
#include <stdexcept>

namespace handvi {

Writer &Writer::U8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

Writer &Writer::Be16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }

Writer &Writer::Be32(uint32_t v) { return Be16(uint16_t(v >> 16)).Be16(uint16_t(v)); }

Writer &Writer::Le32(uint32_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)).U8(uint8_t(v >> 16)).U8(uint8_t(v >> 24)); }

Writer &Writer::Tag(const char (&tag)[5]) {
  bytes_.insert(bytes_.end(), tag, tag + 4);
  return *this;
}

Writer &Writer::PStr(const std::string &text) {
  if (text.size() > 255) throw std::invalid_argument("a Pascal string holds at most 255 bytes");
  U8(uint8_t(text.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return *this;
}

Writer &Writer::PStrEven(const std::string &text) {
  PStr(text);
  if ((text.size() + 1) % 2) U8(0);
  return *this;
}

Writer &Writer::Raw(const Bytes &bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

Writer &Writer::Zeros(size_t count) {
  bytes_.insert(bytes_.end(), count, 0);
  return *this;
}

Writer &Writer::AlignTo(size_t n) { return Zeros((n - bytes_.size() % n) % n); }

Writer &Writer::PatchLe32(size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.at(at + size_t(i)) = uint8_t(v >> (8 * i));
  return *this;
}

Bytes ResourceFile(const char (&fileType)[5], const std::vector<Resource> &resources) {
  // Data section: each item is a u32 length, the data and zero bytes up to
  // (n + 7) rounded down to a multiple of 4.
  Writer data;
  std::vector<uint32_t> itemOffsets;
  for (const Resource &r : resources) {
    itemOffsets.push_back(uint32_t(data.Size()));
    data.Be32(uint32_t(r.data.size())).Raw(r.data).AlignTo(4);
  }
  // Types in the order of their first resource; each type's references
  // sorted by id.
  std::vector<std::string> types;
  for (const Resource &r : resources)
    if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
  std::vector<std::vector<size_t>> refs(types.size());
  for (size_t i = 0; i < resources.size(); ++i) {
    const size_t t = size_t(std::find(types.begin(), types.end(), resources[i].type) - types.begin());
    refs[t].push_back(i);
  }
  for (std::vector<size_t> &list : refs)
    std::sort(list.begin(), list.end(), [&](size_t a, size_t b) { return resources[a].id < resources[b].id; });

  const uint32_t dataOffset = 32;
  const uint32_t dataSize = uint32_t(data.Size());
  const uint32_t mapOffset = dataOffset + dataSize;
  const uint32_t typeListSize = 4 + 12 * uint32_t(types.size());
  const uint32_t mapSize = 52 + typeListSize + 20 * uint32_t(resources.size());

  Writer header;
  header.Tag("RSRC")
      .U8(0x0D).U8(0x0A)   // 4: the bytes 0D 0A
      .Be16(3)             // 6: format version 3
      .Raw(Bytes(fileType, fileType + 4))  // 8: file type
      .Tag("ZORL")         // 12: creator
      .Be32(mapOffset)     // 16: map offset
      .Be32(mapSize)       // 20: map size
      .Be32(dataOffset)    // 24: data section offset
      .Be32(dataSize);     // 28: data section size

  Writer map;
  map.Raw(header.Done())  // 0: header copy
      .Be32(0)            // 32: reserved
      .Be32(0)            // 36: reserved
      .Be32(0x20)         // 40: file attributes: map written
      .Be32(52)           // 44: type list offset
      .Be32(0);           // 48: name list offset: no names
  map.Be32(uint32_t(types.size()) - 1);  // type count - 1
  uint32_t listOffset = typeListSize;    // reference lists follow the type list
  for (size_t t = 0; t < types.size(); ++t) {
    map.Raw(Bytes(types[t].begin(), types[t].end()))  // type code
        .Be32(uint32_t(refs[t].size()) - 1)           // resources of the type - 1
        .Be32(listOffset);                            // from the type list's start
    listOffset += 20 * uint32_t(refs[t].size());
  }
  for (const std::vector<size_t> &list : refs)
    for (size_t i : list)
      map.Be32(uint32_t(resources[i].id))  // id
          .Be32(0xFFFFFFFF)                 // no name
          .Be32(0)                          // attributes
          .Be32(itemOffsets[i])             // item offset in the data section
          .Be32(0);                         // reserved

  Writer file;
  file.Raw(header.Done()).Raw(data.Done()).Raw(map.Done());
  return file.Done();
}

}  // namespace handvi
