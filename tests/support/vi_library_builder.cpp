/*
 * Encodes and decodes the parts of a VI library and assembles them into one resource file.
 * Resources() numbers the added files, derives a directory record, a data resource and, for VIs
 * and controls, palette entries from each, then applies the caller's replacements last. Each
 * parser mirrors the writer of the same form, so the padding arithmetic of the two must change
 * together. Malformed input is reported as a non-fatal test failure, and the parser still returns
 * a value, so a caller must not take a returned result as proof of sound bytes.
 */
#include "tests/support/vi_library_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

void PutBig16(Bytes &bytes, size_t at, uint16_t value) {
  bytes[at] = uint8_t(value >> 8);
  bytes[at + 1] = uint8_t(value);
}

uint16_t GetBig16(const Bytes &bytes, size_t at) { return uint16_t(bytes[at] << 8 | bytes[at + 1]); }

// The length takes a single byte, so text may hold at most 255 bytes.
void AppendPStr(Bytes &out, const std::string &text) {
  out.push_back(uint8_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

bool IsVIOrControl(const std::string &type) { return type == "ZRIN" || type == "ZRCC"; }

}  // namespace

// The form is a big-endian length, a bitmap with one bit per input byte, lowest bit first, then
// the nonzero bytes alone. For example {0, 5, 0, 7} gives length 4, bitmap 0x0A (bits 1 and 3) and
// the values 5 and 7. Empty input gives just the four-byte length.
Bytes LibCompress(const Bytes &data) {
  Bytes out(4 + (data.size() + 7) / 8, 0);
  PutBig32(out, 0, uint32_t(data.size()));
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == 0) continue;
    out[4 + i / 8] |= uint8_t(1 << (i % 8));
    out.push_back(data[i]);
  }
  return out;
}

Bytes LibExpandBytes(const Bytes &image) {
  if (image.size() < 4) {
    ADD_FAILURE() << "compressed entry shorter than its length word";
    return {};
  }
  const size_t length = GetBig32(image, 0);
  // Values begin after the length word and the bitmap rounded up to whole bytes: a length of 9
  // needs 2 bitmap bytes, so they start at 6.
  size_t value = 4 + (length + 7) / 8;
  if (value > image.size()) {
    ADD_FAILURE() << "bitmap runs past the entry";
    return {};
  }
  Bytes out(length, 0);
  for (size_t i = 0; i < length; ++i) {
    // A clear bit leaves the zero already in out and consumes no value; the value cursor moves for
    // set bits only.
    if (!(image[4 + i / 8] >> (i % 8) & 1)) continue;
    if (value >= image.size()) {
      ADD_FAILURE() << "values run past the entry";
      return {};
    }
    out[i] = image[value++];
  }
  EXPECT_EQ(value, image.size()) << "bytes left over after the values";
  return out;
}

Bytes LibDirectoryBytes(const std::vector<LibDirRecord> &entries) {
  Bytes out(24, 0);
  std::copy_n("adir", 4, out.begin() + 4);
  PutBig32(out, 8, 2);
  PutBig32(out, 20, uint32_t(entries.size()));
  for (const LibDirRecord &e : entries) {
    const size_t at = out.size();
    // A record is 33 fixed bytes plus the name, zero-padded to a multiple of 4: a 6-byte name
    // gives 39, stored as (6 + 36) & ~3 = 40. The resize also zeroes the words at 16 and 20, which
    // the parser expects to be 0.
    out.resize(at + ((e.name.size() + 36) & ~size_t(3)), 0);
    PutBig32(out, at, uint32_t(e.id));
    std::copy_n(e.type.begin(), 4, out.begin() + at + 4);
    PutBig32(out, at + 8, e.version);
    PutBig32(out, at + 12, e.flags);
    PutBig32(out, at + 24, e.modDate);
    PutBig32(out, at + 28, e.createDate);
    out[at + 32] = uint8_t(e.name.size());
    std::copy(e.name.begin(), e.name.end(), out.begin() + at + 33);
  }
  return out;
}

std::vector<LibDirRecord> ParseLibDirectory(const Bytes &image) {
  std::vector<LibDirRecord> entries;
  if (image.size() < 24 || GetBig32(image, 0) != 0 || std::string(image.begin() + 4, image.begin() + 8) != "adir" ||
      GetBig32(image, 8) != 2 || GetBig32(image, 12) != 0 || GetBig32(image, 16) != 0) {
    ADD_FAILURE() << "directory header malformed";
    return entries;
  }
  size_t at = 24;
  const uint32_t count = GetBig32(image, 20);
  for (uint32_t i = 0; i < count; ++i) {
    // The first test makes the name length at byte 32 readable; the second then uses it to check
    // the whole padded record. Entries read before a failure are still returned.
    if (at + 33 > image.size() || at + ((image[at + 32] + 36) & ~size_t(3)) > image.size()) {
      ADD_FAILURE() << "directory entry " << i << " runs past the directory";
      return entries;
    }
    LibDirRecord e;
    e.id = int32_t(GetBig32(image, at));
    e.type.assign(image.begin() + at + 4, image.begin() + at + 8);
    e.version = GetBig32(image, at + 8);
    e.flags = GetBig32(image, at + 12);
    EXPECT_EQ(GetBig32(image, at + 16) | GetBig32(image, at + 20), 0u) << "reserved words of entry " << i;
    e.modDate = GetBig32(image, at + 24);
    e.createDate = GetBig32(image, at + 28);
    e.name.assign(image.begin() + at + 33, image.begin() + at + 33 + image[at + 32]);
    entries.push_back(e);
    at += (e.name.size() + 36) & ~size_t(3);
  }
  return entries;
}

Bytes LibPaletteBytes(const LibPalette &palette) {
  Bytes out(4, 0);
  PutBig16(out, 0, uint16_t(palette.columns));
  PutBig16(out, 2, uint16_t(palette.items.size()));
  for (const LibPaletteItem &item : palette.items) {
    const size_t at = out.size();
    out.resize(at + 8, 0);
    PutBig16(out, at, uint16_t(item.id));
    out[at + 2] = item.flags;
    out[at + 3] = item.kind;
    PutBig32(out, at + 4, uint32_t(item.tag));
    AppendPStr(out, item.use);
    // The header is 4 bytes and each item is padded to an even size, so every item starts at an
    // even offset.
    if (out.size() % 2) out.push_back(0);
  }
  return out;
}

LibPalette ParseLibPalette(const Bytes &image) {
  LibPalette palette;
  if (image.size() < 4) {
    ADD_FAILURE() << "palette shorter than its header";
    return palette;
  }
  palette.columns = int16_t(GetBig16(image, 0));
  // The count is signed: a negative one reads no items, and the size check at the end then fails
  // if bytes follow the header.
  const int16_t count = int16_t(GetBig16(image, 2));
  size_t at = 4;
  for (int16_t i = 0; i < count; ++i) {
    if (at + 9 > image.size() || at + ((image[at + 8] + 10) & ~size_t(1)) > image.size()) {
      ADD_FAILURE() << "palette item " << i << " runs past the palette";
      return palette;
    }
    LibPaletteItem item;
    item.id = int16_t(GetBig16(image, at));
    item.flags = image[at + 2];
    item.kind = image[at + 3];
    item.tag = int32_t(GetBig32(image, at + 4));
    item.use.assign(image.begin() + at + 9, image.begin() + at + 9 + image[at + 8]);
    palette.items.push_back(item);
    // Eight fixed bytes, the length byte and the text, rounded up to even: "InstrUse" takes 17
    // bytes and advances 18.
    at += (item.use.size() + 10) & ~size_t(1);
  }
  EXPECT_EQ(at, image.size()) << "bytes after the last palette item";
  return palette;
}

Bytes LibNameListBytes(const std::vector<std::string> &names) {
  Bytes out(4, 0);
  PutBig32(out, 0, uint32_t(names.size()));
  for (const std::string &name : names) AppendPStr(out, name);
  return out;
}

std::vector<std::string> ParseLibNameList(const Bytes &image) {
  std::vector<std::string> names;
  if (image.size() < 4) {
    ADD_FAILURE() << "name list shorter than its count";
    return names;
  }
  size_t at = 4;
  // Names are packed without padding and read until the bytes run out; the stored count is
  // compared only afterwards, so a wrong count still yields the names present.
  while (at < image.size()) {
    if (at + 1 + image[at] > image.size()) {
      ADD_FAILURE() << "name " << names.size() << " runs past the list";
      return names;
    }
    names.emplace_back(image.begin() + at + 1, image.begin() + at + 1 + image[at]);
    at += 1 + image[at];
  }
  EXPECT_EQ(GetBig32(image, 0), names.size()) << "name list count";
  return names;
}

int16_t LibPaletteColumns(size_t items) {
  int columns = 0;
  for (size_t n = 0; n < items; ++n) {
    // Up to five items share one row, a column being added per item. Five columns then last until
    // 25 items, and after that the loop below keeps the grid at least square: 26 items give 6
    // columns, 37 give 7. No items give 0.
    if (columns < 5 && size_t(columns) >= n) ++columns;
    while (size_t(columns) * size_t(columns) < n + 1) ++columns;
  }
  return int16_t(columns);
}

Bytes LibTestVIFile(const std::string &type, const Bytes &body, uint32_t version) {
  // The settings resource holds nothing but the version, its first word.
  Bytes saved(4, 0);
  PutBig32(saved, 0, version);
  return RsrcBuilder()
      .FileType(type)
      .Add("ICON", 0, Bytes(128, 0x5A))
      .Add("CPTM", 0, BytesOf("time"))
      .Add("ZRSR", 0, saved)
      .Add("BODY", 0, body)
      .Build();
}

LibFile LibEntry(const std::string &name, const std::string &type, const Bytes &data, bool stored) {
  LibFile file;
  file.name = name;
  file.type = type;
  file.data = data;
  file.stored = stored;
  return file;
}

VILibraryBuilder &VILibraryBuilder::Add(const LibFile &file) {
  files_.push_back(file);
  return *this;
}

RsrcBuilder VILibraryBuilder::Resources() const {
  std::vector<RsrcEntry> resources;
  auto add = [&](const std::string &type, int32_t id, const Bytes &data, const std::string &name) {
    resources.push_back({type, id, name, 0, data});
  };
  std::vector<LibDirRecord> dir;
  // Palettes: VIs under -1, controls under -2.
  LibPalette palettes[2];
  std::vector<std::string> paletteNames[2];
  for (size_t i = 0; i < files_.size(); ++i) {
    const LibFile &f = files_[i];
    // Ids start at 1 in the order files were added, and tie a file's directory record, data,
    // metadata and name list together.
    const int32_t id = int32_t(i + 1);
    dir.push_back({id, f.type, f.version, f.flags, f.modDate, f.createDate, f.name});
    add(f.stored ? "UCRF" : "CPRF", id, f.stored ? f.data : LibCompress(f.data), f.name);
    for (const auto &[type, bytes] : f.meta) add(type, id, bytes, f.name);
    if (!IsVIOrControl(f.type)) continue;
    // A string list with a big-endian count of 1, followed by the file's name.
    Bytes names(2, 0);
    names[1] = 1;
    AppendPStr(names, f.name);
    add("STR#", id, names, f.name);
    const int list = f.type == "ZRIN" ? 0 : 1;
    palettes[list].items.push_back({int16_t(id), 0, uint8_t(list == 0 ? 5 : 1), -1, list == 0 ? "InstrUse" : "DDOUse"});
    paletteNames[list].push_back(f.name);
  }
  // A directory given by the caller is written as it stands, even if it disagrees with the files;
  // an empty one means the derived directory is used.
  add("ADir", 0, directory_.empty() ? LibDirectoryBytes(dir) : directory_, "");
  if (palettes_) {
    for (int list = 0; list < 2; ++list) {
      palettes[list].columns = LibPaletteColumns(palettes[list].items.size());
      const std::string name = list == 0 ? "paletteMenu" : "ctlMenu";
      add("PLM2", -1 - list, LibPaletteBytes(palettes[list]), name);
      add("CPST", -1 - list, LibNameListBytes(paletteNames[list]), name);
    }
  }
  // Runs after everything derived is in place, so the directory and palettes can be replaced too.
  // Entries apply in order, and the last one for a type and id wins.
  for (const RsrcEntry &r : replaced_) {
    auto same = [&](const RsrcEntry &e) { return e.type == r.type && e.id == r.id; };
    resources.erase(std::remove_if(resources.begin(), resources.end(), same), resources.end());
    // Nonzero attrs marks a removal here: the matching resource is erased and nothing takes its
    // place. A replacement moves to the end of the list.
    if (!r.attrs) resources.push_back(r);
  }
  RsrcBuilder out;
  out.FileType("ZRAR").Creator("ZORL");
  for (const RsrcEntry &r : resources) out.Add(r.type, r.id, r.data, r.name);
  return out;
}
