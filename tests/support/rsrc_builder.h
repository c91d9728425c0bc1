// Writes resource files byte by byte from the file format, independent of
// the engine's own writer: header, data items, map with type list,
// reference lists and names, optionally appended to another file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

struct RsrcEntry {
  std::string type;  // four characters
  int32_t id;
  std::string name;  // empty: no name
  int32_t attrs;
  Bytes data;
};

class RsrcBuilder {
 public:
  RsrcBuilder &FileType(const std::string &code) { fileType_ = code; return *this; }
  RsrcBuilder &Creator(const std::string &code) { creator_ = code; return *this; }
  RsrcBuilder &Version(int16_t version, bool crLf = true) { version_ = version; crLf_ = crLf; return *this; }
  RsrcBuilder &FileAttrs(int32_t attrs) { fileAttrs_ = attrs; return *this; }
  // Types are listed in the order of their first resource unless an order
  // is given here. Names are listed in the order resources were added.
  RsrcBuilder &TypeOrder(std::vector<std::string> types) { typeOrder_ = std::move(types); return *this; }
  RsrcBuilder &Add(const std::string &type, int32_t id, const Bytes &data, const std::string &name = "",
                   int32_t attrs = 0);

  // The file: header at 0, items from 32 in type-list and id order, then
  // the map; a file without resources is its 32-byte header.
  Bytes Build() const;

 private:
  std::string fileType_ = "ZRRS";
  std::string creator_ = "ZORL";
  int16_t version_ = 3;
  bool crLf_ = true;
  int32_t fileAttrs_ = 0;
  std::vector<std::string> typeOrder_;
  std::vector<RsrcEntry> entries_;
};

// host followed by image and the locator: the image's offset in the last 4
// bytes, or (with appTrailer) the 16-byte application trailer {"APPB",
// version 4, flags 1, offset}, which ends with the same 4 bytes.
Bytes AppendImage(const Bytes &host, const Bytes &image, bool appTrailer);

void PutBig32(Bytes &bytes, size_t at, uint32_t value);
uint32_t GetBig32(const Bytes &bytes, size_t at);
Bytes BytesOf(const std::string &text);
// A 'STR#' list: u16 count, then Pascal strings.
Bytes StringList(const std::vector<std::string> &items);
// The whole file at path, read in one piece (empty when it cannot be read).
Bytes ReadFileBytes(const std::string &path);
