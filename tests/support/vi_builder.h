// Writes VI files straight from the stored forms of a VI's resources,
// independent of the engine's loader: a resource file of type "ZRIN" (a VI)
// or "ZRCC" (a control) holding the VI's resources under one resource id,
// that id named by an "RSID" resource when it is not 0.
//
// Each resource is given in its stored form by the matching builder:
// settings ("ZRSR", or the older "ZRIN" of any length) from
// vi_builder_settings.h, type maps ("CPTM", "DSTM") from the descriptor
// builder's stored form, default data ("DFDS") from the flat builder, link
// info ("LIvi", "LIfp", "LIds") from link_info_builder.h, code ("VICD") from
// code_block_builder.h, heaps ("FPHP", "DTHP") from heap_image_builder.h.
// Any resource can be replaced by raw bytes or left out, so a test can
// write a damaged VI as easily as a sound one.
//
// Stored forms chosen here where the file leaves them open:
//   "TITL" (id 0): the window title as a Pascal string.
//   "STRG": the description as a long string {u32 length, bytes}.
//   "vers" (id 4): the oldest engine version the VI admits as its first u32,
//     followed by the caller's further bytes.
//   "VITS", "VINS": bytes given by the caller (a tag store; a whole VI file).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/rsrc_builder.h"
#include "tests/support/vi_builder_settings.h"

namespace vifix {

class VIBuilder {
 public:
  // "ZRIN" for a VI, "ZRCC" for a control.
  explicit VIBuilder(const std::string &fileType = "ZRIN") : fileType_(fileType) {}
  // Resources under id, named by an "RSID" resource of the VI's name
  // holding the id (none for id 0 unless asked for).
  VIBuilder &Id(int32_t id, const std::string &viName);
  VIBuilder &Id(int32_t id) { return Id(id, ""); }

  // "ZRSR". Unless ExplicitPresence is called, its presence bits are set
  // from the "VICD", "DSTM" and "DsEL" resources the file holds.
  VIBuilder &Settings(const VISettings &settings);
  VIBuilder &ExplicitPresence(uint8_t presence);
  // The older "ZRIN" settings of length bytes in place of "ZRSR".
  VIBuilder &OldSettings(const VISettings &settings, size_t length = kOldZRINFullSize);

  VIBuilder &ConnectorPane(const Bytes &storedMap) { return Put("CPTM", storedMap); }
  VIBuilder &DataSpaceMap(const Bytes &storedMap) { return Put("DSTM", storedMap); }
  VIBuilder &DefaultData(const Bytes &flat) { return Put("DFDS", flat); }
  VIBuilder &VILinks(const Bytes &block) { return Put("LIvi", block); }
  VIBuilder &PanelLinks(const Bytes &block) { return Put("LIfp", block); }
  VIBuilder &DataSpaceLinks(const Bytes &block) { return Put("LIds", block); }
  VIBuilder &Code(const Bytes &block) { return Put("VICD", block); }
  VIBuilder &PanelHeap(const Bytes &image) { return Put("FPHP", image); }
  VIBuilder &TypeHeap(const Bytes &image) { return Put("DTHP", image); }
  VIBuilder &Tags(const Bytes &tags) { return Put("VITS", tags); }
  VIBuilder &Description(const std::string &text);
  VIBuilder &Title(const std::string &title);
  VIBuilder &AdmitsVersion(uint32_t version, const Bytes &rest = {});
  VIBuilder &Instance(int32_t instanceId, const Bytes &viFile);
  // Any resource, by type and id (the VI's id when none is given); it
  // replaces one of the same type and id given before.
  VIBuilder &Raw(const std::string &type, const Bytes &data, std::optional<int32_t> id = {},
                 const std::string &name = "");
  // Leaves every resource of that type out.
  VIBuilder &Without(const std::string &type);

  RsrcBuilder Resources() const;
  Bytes Build() const { return Resources().Build(); }

 private:
  VIBuilder &Put(const std::string &type, const Bytes &data) { return Raw(type, data); }
  bool Holds(const std::string &type) const;

  struct Pending {
    std::string type;
    std::optional<int32_t> id;  // none: the VI's id
    std::string name;
    Bytes data;
  };
  std::string fileType_;
  int32_t id_ = 0;
  std::string viName_;
  std::optional<VISettings> settings_;
  std::optional<uint8_t> presence_;
  std::optional<std::pair<VISettings, size_t>> oldSettings_;
  std::vector<Pending> resources_;
  std::vector<std::string> without_;
};

}  // namespace vifix
