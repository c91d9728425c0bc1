// Writes VI libraries byte by byte from their stored form, independent of
// the engine's own writer, and reads the stored form back just as
// independently: the directory, compressed entries and the palette lists.
// Resource files around them come from RsrcBuilder.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/rsrc_builder.h"

// The running engine's version word.
constexpr uint32_t kTestEngineVersion = 0x07158001;

// A file to put into a library.
struct LibFile {
  std::string name;
  std::string type = "ZRIN";
  Bytes data;           // the contained file
  bool stored = false;  // 'UCRF' (unchanged) instead of 'CPRF'
  uint32_t version = kTestEngineVersion;
  uint32_t flags = 0;
  uint32_t modDate = 0;
  uint32_t createDate = 0;
  // Copies of the file's id-0 resources ('ICON', 'CPTM', ...).
  std::vector<std::pair<std::string, Bytes>> meta;
};

// A file of the given name, type and bytes with the other fields at their
// defaults.
LibFile LibEntry(const std::string &name, const std::string &type, const Bytes &data, bool stored = false);

// One directory entry as stored.
struct LibDirRecord {
  int32_t id = 0;
  std::string type;
  uint32_t version = 0;
  uint32_t flags = 0;
  uint32_t modDate = 0;
  uint32_t createDate = 0;
  std::string name;
  bool operator==(const LibDirRecord &) const = default;
};

struct LibPaletteItem {
  int16_t id = 0;
  uint8_t flags = 0;
  uint8_t kind = 0;
  int32_t tag = -1;
  std::string use;
  bool operator==(const LibPaletteItem &) const = default;
};
struct LibPalette {
  int16_t columns = 0;
  std::vector<LibPaletteItem> items;
};

class VILibraryBuilder {
 public:
  // Entries take ids 1, 2, 3 ... in order of addition. VIs ('ZRIN') and
  // controls ('ZRCC') also get their 'STR#' name list and a palette item.
  VILibraryBuilder &Add(const LibFile &file);
  // Leaves the palette lists ('PLM2' and 'CPST' -1 and -2) out.
  VILibraryBuilder &WithoutPalettes() { palettes_ = false; return *this; }
  // Replaces the directory image, or a resource of the library, by bytes of
  // the caller's; or leaves a resource out.
  VILibraryBuilder &Directory(const Bytes &image) { directory_ = image; return *this; }
  VILibraryBuilder &Replace(const std::string &type, int32_t id, const Bytes &data, const std::string &name = "") {
    replaced_.push_back({type, id, name, 0, data});
    return *this;
  }
  VILibraryBuilder &Without(const std::string &type, int32_t id) {
    replaced_.push_back({type, id, "", 1, {}});
    return *this;
  }
  // A library's resources, and its file.
  RsrcBuilder Resources() const;
  Bytes Build() const { return Resources().Build(); }

 private:
  std::vector<LibFile> files_;
  bool palettes_ = true;
  Bytes directory_;
  std::vector<RsrcEntry> replaced_;  // attrs 1: left out
};

// The stored forms, written and read independently of the engine.
Bytes LibCompress(const Bytes &data);
// Expands a 'CPRF' image; a malformed one is a test failure and gives an
// empty result.
Bytes LibExpandBytes(const Bytes &image);
Bytes LibDirectoryBytes(const std::vector<LibDirRecord> &entries);
std::vector<LibDirRecord> ParseLibDirectory(const Bytes &image);
Bytes LibPaletteBytes(const LibPalette &palette);
LibPalette ParseLibPalette(const Bytes &image);
Bytes LibNameListBytes(const std::vector<std::string> &names);
std::vector<std::string> ParseLibNameList(const Bytes &image);
// The columns a palette of n items added one by one has.
int16_t LibPaletteColumns(size_t items);

// A small VI or control file: a resource file of that type holding the
// resources the library copies ('ICON', 'CPTM' with id 0), the saved
// version ('ZRSR' 0) and a body ('BODY' 0) of the given bytes.
Bytes LibTestVIFile(const std::string &type, const Bytes &body, uint32_t version = kTestEngineVersion);
