/*
 * Collects keys in one flat deque, where a key's number is its position and the root is number
 * zero, then turns them into a nested tree. SubKey finds or makes a key through the hash index and
 * links it to its parent. Take builds the tree from the root down, moving names and values out,
 * and resets the deque to an empty root, so sub-key numbers handed out earlier mean nothing
 * afterwards.
 */
#include "platform/registry_builder.h"

#include <algorithm>
#include <utility>

namespace platform {

RegTreeBuilder::RegTreeBuilder() : keys_(1) {}

size_t RegTreeBuilder::Hash(KeyId parent, std::string_view name) {
  // The parent is mixed in so that one name under many parents spreads over the index.
  return RegNameHash(name) ^ size_t(parent) * 0x9E3779B9u;
}

void RegTreeBuilder::Reserve(size_t keys) {
  index_.Reserve(keys, [this](KeyId id) { return Hash(keys_[id].parent, keys_[id].name); });
}

RegTreeBuilder::KeyId RegTreeBuilder::SubKey(KeyId parent, std::string name) {
  Reserve(keys_.size());  // the keys indexed, and one more
  KeyId &slot = index_.Slot(Hash(parent, name), [&](KeyId id) {
    return keys_[id].parent == parent && RegNamesEqual(keys_[id].name, name);
  });
  if (slot != NumberIndex::kNone) return slot;
  const KeyId id = KeyId(keys_.size());
  Key &key = keys_.emplace_back();
  key.name = std::move(name);
  key.parent = parent;
  // Prepending needs no walk: making A, B, C leaves the list C, B, A, which Build reverses.
  key.nextSibling = keys_[parent].firstChild;
  keys_[parent].firstChild = id;
  slot = id;
  return id;
}

void RegTreeBuilder::AddValue(KeyId key, RegValueEntry value) { keys_[key].values.push_back(std::move(value)); }

RegNode RegTreeBuilder::Take() {
  index_.Release();  // its memory too, for the tree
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
  for (KeyId child = key.firstChild; child != kNoKey; child = keys_[child].nextSibling)
    children.push_back(Child{keys_[child].name, child});
  std::reverse(children.begin(), children.end());  // in the order met
  // A store the engine wrote lists sub-keys in order already.
  const auto byName = [](const Child &a, const Child &b) { return RegNameLess(a.name, b.name); };
  if (!std::is_sorted(children.begin(), children.end(), byName)) std::sort(children.begin(), children.end(), byName);
  node.children.reserve(children.size());
  // The views in children point into names that Build moves out, so the sorting must be finished
  // by now.
  for (const Child &child : children) node.children.push_back(Build(child.id));
  return node;
}

}  // namespace platform
