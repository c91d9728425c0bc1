/*
 * Assembles resource files in memory and offers the big-endian helpers that this needs. Build
 * groups the added entries by type, lays out the data section while noting where each item lands,
 * then writes the map, which refers to data and names by those offsets. The finished file is a
 * 32-byte header, the data and the map, and the map starts with the same header. AppendImage puts
 * such a file behind other bytes and ends with a trailer that tells where it starts.
 */
#include "tests/support/rsrc_builder.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

void PutCode(Bytes &out, size_t at, const std::string &code) {
  // Codes shorter than four characters are filled up with spaces, longer ones cut.
  for (size_t i = 0; i < 4; ++i) out[at + i] = uint8_t(i < code.size() ? code[i] : ' ');
}

void Header(Bytes &out, size_t at, const std::string &type, const std::string &creator, int16_t version, bool crLf,
            uint32_t mapOffset, uint32_t mapSize, uint32_t dataOffset, uint32_t dataSize) {
  PutCode(out, at, "RSRC");
  out[at + 4] = crLf ? 0x0D : 0;
  out[at + 5] = crLf ? 0x0A : 0;
  out[at + 6] = uint8_t(uint16_t(version) >> 8);
  out[at + 7] = uint8_t(version);
  PutCode(out, at + 8, type);
  PutCode(out, at + 12, creator);
  PutBig32(out, at + 16, mapOffset);
  PutBig32(out, at + 20, mapSize);
  PutBig32(out, at + 24, dataOffset);
  PutBig32(out, at + 28, dataSize);
}

}  // namespace

void PutBig32(Bytes &bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

uint32_t GetBig32(const Bytes &bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

Bytes BytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

Bytes StringList(const std::vector<std::string> &items) {
  Bytes list = {uint8_t(items.size() >> 8), uint8_t(items.size())};
  for (const std::string &item : items) {
    list.push_back(uint8_t(item.size()));
    list.insert(list.end(), item.begin(), item.end());
  }
  return list;
}

Bytes ReadFileBytes(const std::string &path) {
  // Opening at the end makes tellg give the file's size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  Bytes bytes(size_t(in.tellg()));
  in.seekg(0);
  // An empty result stands for an unreadable file as well as an empty one.
  if (!in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()))) return {};
  return bytes;
}

RsrcBuilder &RsrcBuilder::Add(const std::string &type, int32_t id, const Bytes &data, const std::string &name,
                              int32_t attrs) {
  entries_.push_back(RsrcEntry{type, id, name, attrs, data});
  return *this;
}

Bytes RsrcBuilder::Build() const {
  if (entries_.empty()) {
    // With no entries the file is the header alone: the map offset points at its end and the map
    // size is 0.
    Bytes out(32, 0);
    Header(out, 0, fileType_, creator_, version_, crLf_, 32, 0, 32, 0);
    return out;
  }
  // The types of the preset order come first; those it does not list follow in the order they were
  // first added.
  std::vector<std::string> types = typeOrder_;
  for (const RsrcEntry &e : entries_)
    if (std::find(types.begin(), types.end(), e.type) == types.end()) types.push_back(e.type);
  // Resources of each type in id order.
  std::vector<std::vector<const RsrcEntry *>> byType(types.size());
  // The lists point into entries_, so subtracting its start from a pointer gives back the entry's
  // index, which the offset tables below are keyed by.
  for (const RsrcEntry &e : entries_)
    byType[std::find(types.begin(), types.end(), e.type) - types.begin()].push_back(&e);
  for (auto &list : byType)
    std::sort(list.begin(), list.end(), [](const RsrcEntry *a, const RsrcEntry *b) { return a->id < b->id; });
  // Names in the order added.
  std::vector<int32_t> nameOffsets(entries_.size(), -1);
  Bytes names;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name.empty()) continue;
    // Counted from the start of the names, at the length byte. Unnamed entries keep -1.
    nameOffsets[i] = int32_t(names.size());
    names.push_back(uint8_t(entries_[i].name.size()));
    names.insert(names.end(), entries_[i].name.begin(), entries_[i].name.end());
  }
  // Data section.
  Bytes data;
  std::vector<uint32_t> dataOffsets(entries_.size());
  for (const auto &list : byType) {
    for (const RsrcEntry *e : list) {
      dataOffsets[e - entries_.data()] = uint32_t(data.size());
      // Four bytes of length plus the data, rounded up to a multiple of four: 5 bytes of data take
      // (5 + 7) & ~3 = 12.
      const size_t item = (e->data.size() + 7) & ~size_t(3);
      const size_t at = data.size();
      data.resize(at + item, 0);
      PutBig32(data, at, uint32_t(e->data.size()));
      std::copy(e->data.begin(), e->data.end(), data.begin() + at + 4);
    }
  }
  // Map.
  const size_t typeListSize = 4 + 12 * types.size();
  const size_t refSize = 20 * entries_.size();
  const size_t mapSize = 52 + typeListSize + refSize + names.size();
  const uint32_t mapOffset = uint32_t(32 + data.size());
  Bytes map(mapSize, 0);
  Header(map, 0, fileType_, creator_, version_, crLf_, mapOffset, uint32_t(mapSize), 32, uint32_t(data.size()));
  PutBig32(map, 40, uint32_t(fileAttrs_));
  PutBig32(map, 44, 52);
  PutBig32(map, 48, names.empty() ? 0 : uint32_t(52 + typeListSize + refSize));
  // Counts are stored less one, here and for each type's resources.
  PutBig32(map, 52, uint32_t(types.size() - 1));
  size_t ref = 52 + typeListSize;
  for (size_t k = 0; k < types.size(); ++k) {
    PutCode(map, 56 + 12 * k, types[k]);
    PutBig32(map, 60 + 12 * k, uint32_t(byType[k].size() - 1));
    // Offsets to the references count from the type list at 52: with a single type the references
    // start at 68, stored as 16.
    PutBig32(map, 64 + 12 * k, uint32_t(ref - 52));
    for (const RsrcEntry *e : byType[k]) {
      const size_t index = size_t(e - entries_.data());
      PutBig32(map, ref, uint32_t(e->id));
      PutBig32(map, ref + 4, uint32_t(nameOffsets[index]));
      PutBig32(map, ref + 8, uint32_t(e->attrs));
      PutBig32(map, ref + 12, dataOffsets[index]);
      ref += 20;
    }
  }
  // Each entry has advanced ref by 20, so it now stands at the names offset written above.
  std::copy(names.begin(), names.end(), map.begin() + ref);
  Bytes out(32, 0);
  // Copied from the finished map, so the two headers cannot differ.
  std::copy(map.begin(), map.begin() + 32, out.begin());
  out.insert(out.end(), data.begin(), data.end());
  out.insert(out.end(), map.begin(), map.end());
  return out;
}

Bytes AppendImage(const Bytes &host, const Bytes &image, bool appTrailer) {
  Bytes out = host;
  // The image begins where the host ends, and the trailer records that position in its last four
  // bytes in both forms.
  const uint32_t offset = uint32_t(out.size());
  out.insert(out.end(), image.begin(), image.end());
  const size_t at = out.size();
  if (appTrailer) {
    out.resize(at + 16, 0);
    std::memcpy(out.data() + at, "APPB", 4);
    PutBig32(out, at + 4, 4);
    PutBig32(out, at + 8, 1);
    PutBig32(out, at + 12, offset);
  } else {
    out.resize(at + 4, 0);
    PutBig32(out, at, offset);
  }
  return out;
}
