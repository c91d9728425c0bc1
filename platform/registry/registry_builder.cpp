#include "platform/registry/registry_builder.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {
// Puts the sub-keys, which arrive the last one made first, in order of
// names. Those of a store the engine wrote are in order once reversed, and
// those listed in reverse order are in order already; others are sorted by
// place, and each key then moves once, to its place.
void OrderSubKeys(RegNode &node) {
  std::vector<RegNode> &children = node.children;
  const auto byName = [](const RegNode &a, const RegNode &b) { return RegNameLess(a.name, b.name); };
  if (std::is_sorted(children.begin(), children.end(), byName)) return;
  std::reverse(children.begin(), children.end());
  if (std::is_sorted(children.begin(), children.end(), byName)) return;
  std::vector<RegNode *> places;
  places.reserve(children.size());
  for (RegNode &child : children) places.push_back(&child);
  std::sort(places.begin(), places.end(),
            [](const RegNode *a, const RegNode *b) { return RegNameLess(a->name, b->name); });
  std::vector<RegNode> ordered;
  ordered.reserve(children.size());
  for (RegNode *child : places) ordered.push_back(std::move(*child));
  children.swap(ordered);
}
}  // namespace

RegTreeBuilder::RegTreeBuilder() : keys_(1) {}

size_t RegTreeBuilder::Hash(KeyId parent, std::string_view name) {
  return RegNameHash(name) ^ size_t(parent) * 0x9E3779B9u;
}

auto RegTreeBuilder::HashOf() const {
  return [this](KeyId id) { return Hash(keys_[id].parent, keys_[id].node.name); };
}

RegTreeBuilder::KeyId RegTreeBuilder::Find(KeyId parent, std::string_view name) {
  Key &holder = keys_[parent];
  if (holder.children <= kWalkedSubKeys) {
    for (KeyId child = holder.firstChild; child != kNoKey; child = keys_[child].nextSibling)
      if (RegNamesEqual(keys_[child].node.name, name)) return child;
    return kNoKey;
  }
  for (const KeyId end : {holder.least, holder.greatest})
    if (RegNamesEqual(keys_[end].node.name, name)) return end;
  if (RegNameLess(name, keys_[holder.least].node.name) || RegNameLess(keys_[holder.greatest].node.name, name))
    return kNoKey;
  if (!holder.indexed) {
    holder.indexed = true;
    for (KeyId child = holder.firstChild; child != kNoKey; child = keys_[child].nextSibling) Index(child);
  }
  const uint32_t found = index_.Find(Hash(parent, name), [&](KeyId id) {
    return keys_[id].parent == parent && RegNamesEqual(keys_[id].node.name, name);
  });
  return found == NumberIndex::kNone ? kNoKey : found;
}

void RegTreeBuilder::Index(KeyId id) { index_.Add(Hash(keys_[id].parent, keys_[id].node.name), id, HashOf()); }

RegTreeBuilder::KeyId RegTreeBuilder::SubKey(KeyId parent, std::string name) {
  if (const KeyId found = Find(parent, name); found != kNoKey) return found;
  const KeyId id = KeyId(keys_.size());
  Key &key = keys_.emplace_back();
  key.node.name = std::move(name);
  key.parent = parent;
  Key &holder = keys_[parent];
  key.nextSibling = holder.firstChild;
  holder.firstChild = id;
  ++holder.children;
  if (holder.least == kNoKey || RegNameLess(key.node.name, keys_[holder.least].node.name)) holder.least = id;
  if (holder.greatest == kNoKey || RegNameLess(keys_[holder.greatest].node.name, key.node.name)) holder.greatest = id;
  if (holder.indexed) Index(id);
  return id;
}

void RegTreeBuilder::AddValue(KeyId key, RegValueEntry value) { keys_[key].node.values.push_back(std::move(value)); }

std::string_view RegTreeBuilder::KeepValueText(KeyId key, std::string_view text) {
  std::string_view &kept = keys_[key].valueText;
  const std::string_view before = kept;
  kept = text;
  return before;
}

bool RegTreeBuilder::Take(const ReadValueText &read, RegNode *root) {
  index_.Release();
  // A key is made after its parent: going from the last key made back,
  // each key has all its sub-keys when it is reached, and moves into its
  // parent's.
  while (keys_.size() > 1) {
    Key &key = keys_.back();
    OrderSubKeys(key.node);
    if (!read(key.valueText, key.node)) {
      keys_.clear();
      keys_.emplace_back();
      return false;
    }
    std::vector<RegNode> &siblings = keys_[key.parent].node.children;
    if (siblings.empty()) siblings.reserve(keys_[key.parent].children);
    siblings.push_back(std::move(key.node));
    keys_.pop_back();
  }
  Key &top = keys_.front();
  OrderSubKeys(top.node);
  const bool readOk = read(top.valueText, top.node);
  if (readOk) *root = std::move(top.node);
  top = Key();
  return readOk;
}

}  // namespace platform
