/*
 * Keeps each key's children sorted by case-folded name, so that a child is found by binary search,
 * while values stay in an unsorted list searched from the front. ChildIndex gives the place for
 * finding, inserting and removing; its callers then check with RegNamesEqual whether the name
 * there is the one wanted. Ordering and equality must fold alike, or a search would miss keys that
 * are present. Returned pointers and references last only until the vector holding the node
 * changes.
 */
#include "platform/registry/registry_tree.h"

#include <algorithm>
#include <utility>

#include "platform/registry/registry.h"

namespace platform {
namespace {
unsigned char Folded(char c) {
  // Unsigned bytes keep those from 0x80 up above ASCII whether or not char is signed. Only A to Z
  // change: 'K' (75) becomes 'k' (107).
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

// The index of the first child whose name is not ordered before name.
size_t ChildIndex(const RegNode &node, std::string_view name) {
  const auto it = std::lower_bound(node.children.begin(), node.children.end(), name,
                                   [](const RegNode &child, std::string_view n) { return RegNameLess(child.name, n); });
  return size_t(it - node.children.begin());
}
}  // namespace

bool RegNamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Folded(x) == Folded(y); });
}

bool RegNameLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Folded(x) < Folded(y); });
}

size_t RegNameHash(std::string_view name) {
  // FNV-1a over the folded bytes.
  uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ Folded(c)) * 16777619u;
  return hash;
}

// Empty names vanish, so "\a\\b\" gives a and b. A null or empty text gives an empty path, which
// names the starting node itself. After a false result the path can hold names already split.
bool RegSplitPath(const char *text, RegPath *path) {
  path->clear();
  if (!text) return true;
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t cut = rest.find('\\');
    const std::string_view name = rest.substr(0, cut);
    if (name.size() > kRegMaxKeyNameBytes) return false;
    if (!name.empty()) path->emplace_back(name);
    // The last name ends the loop here: npos + 1 wraps to zero, which would remove nothing and
    // repeat the name forever.
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return path->size() <= kRegMaxKeyDepth;
}

const RegNode *RegFindChild(const RegNode &node, std::string_view name) {
  const size_t at = ChildIndex(node, name);
  return at < node.children.size() && RegNamesEqual(node.children[at].name, name) ? &node.children[at] : nullptr;
}

RegNode *RegFindChild(RegNode &node, std::string_view name) {
  // as_const selects the const overload; without it this function would call itself.
  return const_cast<RegNode *>(RegFindChild(std::as_const(node), name));
}

const RegNode *RegFindPath(const RegNode &node, const RegPath &path) {
  const RegNode *at = &node;
  for (const std::string &name : path) {
    at = RegFindChild(*at, name);
    if (!at) return nullptr;
  }
  return at;
}

RegNode *RegFindPath(RegNode &node, const RegPath &path) {
  return const_cast<RegNode *>(RegFindPath(std::as_const(node), path));
}

RegNode &RegMakePath(RegNode &node, const RegPath &path, bool *created) {
  *created = false;
  RegNode *at = &node;
  for (const std::string &name : path) {
    const size_t index = ChildIndex(*at, name);
    if (index < at->children.size() && RegNamesEqual(at->children[index].name, name)) {
      at = &at->children[index];
      continue;
    }
    RegNode child;
    child.name = name;
    // Inserting at the index found keeps the order: "b" between "A" and "C" goes to index 1, and
    // "C" moves up.
    at = &*at->children.insert(at->children.begin() + long(index), std::move(child));
    *created = true;
  }
  return *at;
}

bool RegRemoveChild(RegNode &node, std::string_view name) {
  const size_t index = ChildIndex(node, name);
  if (index == node.children.size() || !RegNamesEqual(node.children[index].name, name)) return false;
  node.children.erase(node.children.begin() + long(index));
  return true;
}

const RegValueEntry *RegFindValue(const RegNode &node, std::string_view name) {
  for (const RegValueEntry &value : node.values)
    if (RegNamesEqual(value.name, name)) return &value;
  return nullptr;
}

RegValueEntry *RegFindValue(RegNode &node, std::string_view name) {
  return const_cast<RegValueEntry *>(RegFindValue(std::as_const(node), name));
}

// An existing value keeps its place and its first spelling; only its type and data change.
void RegPutValue(RegNode &node, std::string_view name, uint32_t type, std::string data) {
  if (RegValueEntry *value = RegFindValue(node, name)) {
    value->type = type;
    value->data = std::move(data);
    return;
  }
  node.values.push_back(RegValueEntry{std::string(name), type, std::move(data)});
}

bool RegRemoveValue(RegNode &node, std::string_view name) {
  for (auto it = node.values.begin(); it != node.values.end(); ++it) {
    if (RegNamesEqual(it->name, name)) {
      node.values.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace platform
