/*
 * Collects the parts of a VI as pending resources and turns them into a resource-file builder. The
 * chained setters only record; Resources works out the presence flags, puts the identity and
 * settings resources ahead of the others, leaves out the excluded types and fills in missing ids.
 * Because all this waits until then, Id and Without may be called before or after the resources
 * they affect.
 */
#include "tests/support/vi_builder.h"

#include <algorithm>
#include <stdexcept>

namespace vifix {

VIBuilder &VIBuilder::Id(int32_t id, const std::string &viName) {
  id_ = id;
  viName_ = viName;
  return *this;
}

VIBuilder &VIBuilder::Settings(const VISettings &settings) {
  settings_ = settings;
  return *this;
}

VIBuilder &VIBuilder::ExplicitPresence(uint8_t presence) {
  presence_ = presence;
  return *this;
}

VIBuilder &VIBuilder::OldSettings(const VISettings &settings, size_t length) {
  oldSettings_ = {settings, length};
  return *this;
}

// The text follows its length as a big-endian 32-bit count: "Hi" becomes 00 00 00 02 48 69.
VIBuilder &VIBuilder::Description(const std::string &text) {
  Bytes data(4, 0);
  PutBig32(data, 0, uint32_t(text.size()));
  data.insert(data.end(), text.begin(), text.end());
  return Put("STRG", data);
}

VIBuilder &VIBuilder::Title(const std::string &title) {
  // The length must fit the single byte in front of the text.
  if (title.size() > 255) throw std::invalid_argument("a window title is a Pascal string");
  Bytes data{uint8_t(title.size())};
  data.insert(data.end(), title.begin(), title.end());
  return Raw("TITL", data, 0);
}

VIBuilder &VIBuilder::AdmitsVersion(uint32_t version, const Bytes &rest) {
  Bytes data(4, 0);
  PutBig32(data, 0, version);
  data.insert(data.end(), rest.begin(), rest.end());
  return Raw("vers", data, 4);
}

VIBuilder &VIBuilder::Instance(int32_t instanceId, const Bytes &viFile) { return Raw("VINS", viFile, instanceId); }

VIBuilder &VIBuilder::Raw(const std::string &type, const Bytes &data, std::optional<int32_t> id,
                          const std::string &name) {
  if (type.size() != 4) throw std::invalid_argument("resource types are four characters");
  // A second resource of the same type and id replaces the first.
  auto same = [&](const Pending &r) { return r.type == type && r.id == id; };
  resources_.erase(std::remove_if(resources_.begin(), resources_.end(), same), resources_.end());
  resources_.push_back({type, id, name, data});
  return *this;
}

VIBuilder &VIBuilder::Without(const std::string &type) {
  without_.push_back(type);
  return *this;
}

// An excluded type counts as absent even when a resource of it was added, so the derived presence
// flags agree with what Resources writes.
bool VIBuilder::Holds(const std::string &type) const {
  if (std::find(without_.begin(), without_.end(), type) != without_.end()) return false;
  return std::any_of(resources_.begin(), resources_.end(), [&](const Pending &r) { return r.type == type; });
}

RsrcBuilder VIBuilder::Resources() const {
  std::vector<Pending> all;
  // Identity is written when either part is set; an id of 0 with no name adds no such resource.
  if (id_ != 0 || !viName_.empty()) {
    Bytes rsid(4, 0);
    PutBig32(rsid, 0, uint32_t(id_));
    all.push_back({"RSID", 0, viName_, rsid});
  }
  const uint8_t presence =
      presence_ ? *presence_
                : uint8_t((Holds("DSTM") ? kHasDataSpaceMap : 0) | (Holds("VICD") ? kHasCode : 0) |
                          (Holds("DsEL") ? kHasBindingList : 0));
  if (settings_) {
    VISettings s = *settings_;
    // Replaces the presence in the caller's settings; only ExplicitPresence overrides the derived
    // flags.
    s.presence = presence;
    all.push_back({"ZRSR", {}, "", ZRSRBytes(s)});
  }
  if (oldSettings_) {
    VISettings s = oldSettings_->first;
    s.presence = presence;
    all.push_back({"ZRIN", {}, "", OldZRINBytes(s, oldSettings_->second)});
  }
  all.insert(all.end(), resources_.begin(), resources_.end());
  RsrcBuilder out;
  out.FileType(fileType_).Creator("ZORL");
  for (const Pending &r : all) {
    if (std::find(without_.begin(), without_.end(), r.type) != without_.end()) continue;
    // A resource added without an id takes the VI's own.
    out.Add(r.type, r.id.value_or(id_), r.data, r.name);
  }
  return out;
}

}  // namespace vifix
