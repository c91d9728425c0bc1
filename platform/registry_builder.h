// Builds a key tree from keys named in any order, as the store's reader
// meets them, in time linear in their names. A key is found by a hash of
// its parent and its name rather than by a search of its sorted siblings:
// putting a key among sorted siblings moves every sibling after it, which
// made reading a store whose keys are listed in reverse order quadratic.
// Each key's sub-keys are put in order of their names once, when the tree
// is taken. Names and values move into the tree without being copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/number_index.h"
#include "platform/registry_tree.h"

namespace platform {

class RegTreeBuilder {
 public:
  using KeyId = uint32_t;
  static constexpr KeyId kRoot = 0;

  RegTreeBuilder();

  // Makes room for that many keys at once.
  void Reserve(size_t keys);
  // The sub-key of parent with the name (compared without regard to ASCII
  // case), made when there is none; a new key keeps the name as given.
  KeyId SubKey(KeyId parent, std::string name);
  // Adds the value after the key's others.
  void AddValue(KeyId key, RegValueEntry value);
  // The tree of the keys made, sub-keys in order of names; the builder is
  // left empty.
  RegNode Take();

 private:
  static constexpr KeyId kNoKey = 0;  // no key: the root is nobody's child

  // A key as it is built; its sub-keys are a list, the last one made first.
  struct Key {
    std::string name;
    std::vector<RegValueEntry> values;
    KeyId parent = kNoKey;
    KeyId firstChild = kNoKey;
    KeyId nextSibling = kNoKey;
  };

  static size_t Hash(KeyId parent, std::string_view name);
  RegNode Build(KeyId id);

  std::deque<Key> keys_;  // a deque: growing it moves no key
  NumberIndex index_;     // every key but the root, by Hash
};

}  // namespace platform
