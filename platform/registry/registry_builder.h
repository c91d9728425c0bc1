// Builds a key tree from keys named in any order, as the store's reader
// meets them, in time linear in their names. Putting a key among sorted
// siblings moves every sibling after it, which made reading a store whose
// keys are listed in reverse order quadratic; here each key keeps its
// sub-keys as a list while the tree is built, walked to find one while
// they are few and indexed by hash once they are many, and puts them in
// order of their names once, when the tree is taken.
//
// A key may keep the text of its values until the tree is taken, to be
// read then: the values are made while the builder's own memory is given
// back, and take its place, instead of each being made beside it and the
// tree's memory growing to twice its size while it is built (new memory
// costs a fault per page the first time it is touched).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/number_index.h"
#include "platform/registry/registry_tree.h"

namespace platform {

class RegTreeBuilder {
 public:
  using KeyId = uint32_t;
  static constexpr KeyId kRoot = 0;

  RegTreeBuilder();

  // The sub-key of parent with the name (compared without regard to ASCII
  // case), made when there is none; a new key keeps the name as given.
  KeyId SubKey(KeyId parent, std::string name);
  // Adds the value after the key's others.
  void AddValue(KeyId key, RegValueEntry value);
  // Keeps the text of the key's values for Take, in place of the text kept
  // before, which is returned (empty when there was none).
  std::string_view KeepValueText(KeyId key, std::string_view text);
  // Reads a key's kept text into the key's node; false when it is not
  // values.
  using ReadValueText = std::function<bool(std::string_view text, RegNode &node)>;
  // The tree of the keys made, sub-keys in order of names, each key's kept
  // text read by read once its sub-keys are in it (every key's, also of
  // keys that kept none); false, with *root unchanged, when a read failed.
  // The builder is left empty either way.
  [[nodiscard]] bool Take(const ReadValueText &read, RegNode *root);

 private:
  static constexpr KeyId kNoKey = 0;  // no key: the root is nobody's child
  // Sub-keys of a key that has at most this many are found by a walk of
  // its list.
  static constexpr uint32_t kWalkedSubKeys = 8;

  struct Key {
    RegNode node;  // its name and values; its sub-keys join it when the tree is taken
    std::string_view valueText;  // read into node when the tree is taken
    KeyId parent = kNoKey;
    KeyId firstChild = kNoKey;  // the sub-keys' list, the last one made first
    KeyId nextSibling = kNoKey;
    uint32_t children = 0;
    KeyId least = kNoKey;     // the sub-key first in order of names
    KeyId greatest = kNoKey;  // and the last
    bool indexed = false;     // whether its sub-keys are in the index
  };

  static size_t Hash(KeyId parent, std::string_view name);
  auto HashOf() const;
  KeyId Find(KeyId parent, std::string_view name);
  void Index(KeyId id);

  // A deque: growing it moves no key, and taking the tree from the back
  // gives its memory back as it goes.
  std::deque<Key> keys_;
  NumberIndex index_;  // the sub-keys of the keys marked indexed, by Hash
};

}  // namespace platform
