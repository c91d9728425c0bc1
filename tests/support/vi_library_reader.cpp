/*
 * Decodes library images into plain structs and strings, recording test failures as it goes. The
 * parsers check that an item fits before reading it, then advance an offset by its stored size. An
 * item that runs past the end stops the parse at once, while leftover bytes or a wrong name count
 * only record a failure and keep the result.
 */
#include "tests/support/vi_library_reader.h"

#include <gtest/gtest.h>

namespace {
uint16_t GetBig16(const Bytes &bytes, size_t at) { return uint16_t(bytes[at] << 8 | bytes[at + 1]); }
}  // namespace

// After the 32-bit length comes a bitmap with one bit for each output byte, lowest bit first, then
// a value for each set bit. A clear bit leaves the zero already in the output. A length of 10
// needs 2 bitmap bytes, so the values start at offset 6.
Bytes LibExpandBytes(const Bytes &image) {
  if (image.size() < 4) {
    ADD_FAILURE() << "compressed entry shorter than its length word";
    return {};
  }
  const size_t length = GetBig32(image, 0);
  size_t value = 4 + (length + 7) / 8;
  if (value > image.size()) {
    ADD_FAILURE() << "bitmap runs past the entry";
    return {};
  }
  Bytes out(length, 0);
  for (size_t i = 0; i < length; ++i) {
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
    // The first test makes the name length at offset 32 readable for the second. The 33 fixed
    // bytes and the name are rounded up to a multiple of 4: a 5-byte name makes 38, stored as 40.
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

LibPalette ParseLibPalette(const Bytes &image) {
  LibPalette palette;
  if (image.size() < 4) {
    ADD_FAILURE() << "palette shorter than its header";
    return palette;
  }
  palette.columns = int16_t(GetBig16(image, 0));
  const int16_t count = int16_t(GetBig16(image, 2));
  size_t at = 4;
  for (int16_t i = 0; i < count; ++i) {
    // Items are padded to an even size: 9 fixed bytes and a 4-byte string take 14, with a 3-byte
    // string 12.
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
    at += (item.use.size() + 10) & ~size_t(1);
  }
  EXPECT_EQ(at, image.size()) << "bytes after the last palette item";
  return palette;
}

std::vector<std::string> ParseLibNameList(const Bytes &image) {
  std::vector<std::string> names;
  if (image.size() < 4) {
    ADD_FAILURE() << "name list shorter than its count";
    return names;
  }
  size_t at = 4;
  // The bytes, not the stored count, end this walk, so the count can be checked independently
  // afterwards.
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
