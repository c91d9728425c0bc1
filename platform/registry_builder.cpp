#include "platform/registry_builder.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {
constexpr size_t kSmallestIndex = 16;
}  // namespace

RegTreeBuilder::RegTreeBuilder() : keys_(1) {}

size_t RegTreeBuilder::Hash(KeyId parent, std::string_view name) {
  // The name's hash mixed with the parent's number; the multiplication
  // spreads both into the low bits the index uses.
  uint32_t hash = uint32_t(RegNameHash(name)) ^ parent * 0x9E3779B9u;
  hash ^= hash >> 16;
  hash *= 0x85EBCA6Bu;
  hash ^= hash >> 13;
  return hash;
}

RegTreeBuilder::KeyId &RegTreeBuilder::Slot(KeyId parent, std::string_view name) {
  const size_t mask = index_.size() - 1;
  for (size_t at = Hash(parent, name) & mask;; at = (at + 1) & mask) {
    KeyId &slot = index_[at];
    if (slot == kNone) return slot;
    const Key &key = keys_[slot];
    if (key.parent == parent && RegNamesEqual(key.name, name)) return slot;
  }
}

void RegTreeBuilder::GrowIndex(size_t keys) {
  size_t size = std::max(kSmallestIndex, index_.size() * 2);
  while (size < keys * 2) size *= 2;
  index_.assign(size, kNone);
  for (KeyId id = 1; id < keys_.size(); ++id) Slot(keys_[id].parent, keys_[id].name) = id;
}

void RegTreeBuilder::Reserve(size_t keys) {
  if (keys * 2 > index_.size()) GrowIndex(keys);
}

RegTreeBuilder::KeyId RegTreeBuilder::SubKey(KeyId parent, std::string name) {
  if (keys_.size() * 2 > index_.size()) GrowIndex(keys_.size());
  KeyId &slot = Slot(parent, name);
  if (slot != kNone) return slot;
  const KeyId id = KeyId(keys_.size());
  Key &key = keys_.emplace_back();
  key.name = std::move(name);
  key.parent = parent;
  key.nextSibling = keys_[parent].firstChild;
  keys_[parent].firstChild = id;
  slot = id;
  return id;
}

void RegTreeBuilder::AddValue(KeyId key, RegValueEntry value) { keys_[key].values.push_back(std::move(value)); }

RegNode RegTreeBuilder::Take() {
  std::vector<KeyId>().swap(index_);  // its memory too, for the tree
  RegNode root = Build(kRoot);
  keys_.resize(1);
  keys_.front() = Key();
  return root;
}

RegNode RegTreeBuilder::Build(KeyId id) {
  Key &key = keys_[id];
  RegNode node;
  node.name = std::move(key.name);
  node.values = std::move(key.values);
  struct Child {
    std::string_view name;
    KeyId id;
  };
  std::vector<Child> children;
  for (KeyId child = key.firstChild; child != kNone; child = keys_[child].nextSibling)
    children.push_back(Child{keys_[child].name, child});
  std::reverse(children.begin(), children.end());  // in the order met
  // A store the engine wrote lists sub-keys in order already.
  const auto byName = [](const Child &a, const Child &b) { return RegNameLess(a.name, b.name); };
  if (!std::is_sorted(children.begin(), children.end(), byName)) std::sort(children.begin(), children.end(), byName);
  node.children.reserve(children.size());
  for (const Child &child : children) node.children.push_back(Build(child.id));
  return node;
}

}  // namespace platform
