/*
 * Implements the tree operations on nested vectors: sub-keys are sorted by folded name and
 * searched by halving, values are scanned in the order set. ChildPosition returns an iterator to
 * the first child not less than the name, which serves as a possible match or as the insertion
 * point. Path functions start at the given node and go down one name at a time, so an empty path
 * yields that node.
 */
#include "platform/registry_tree.h"

#include <algorithm>

#include "platform/registry.h"

namespace platform {
namespace {
unsigned char Folded(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  // Bytes outside A to Z pass unchanged, so UTF-8 letters beyond ASCII compare by their exact
  // bytes.
  return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

std::vector<RegNode>::iterator ChildPosition(RegNode &node, std::string_view name) {
  return std::lower_bound(node.children.begin(), node.children.end(), name,
                          [](const RegNode &child, std::string_view n) { return RegNameLess(child.name, n); });
}
}  // namespace

bool RegNamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Folded(x) == Folded(y); });
}

bool RegNameLess(std::string_view a, std::string_view b) {
  // A name that is a prefix sorts first: "Soft" comes before "SOFTWARE", as the first four bytes
  // fold alike.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Folded(x) < Folded(y); });
}

bool RegSplitPath(const char *text, RegPath *path) {
  path->clear();
  if (!text) return true;
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t cut = rest.find('\\');
    const std::string_view name = rest.substr(0, cut);
    if (name.size() > kRegMaxKeyNameBytes) return false;
    if (!name.empty()) path->emplace_back(name);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  // Depth is checked after the split, so that doubled or trailing backslashes do not count.
  return path->size() <= kRegMaxKeyDepth;
}

RegNode *RegFindChild(RegNode &node, std::string_view name) {
  const auto it = ChildPosition(node, name);
  return it != node.children.end() && RegNamesEqual(it->name, name) ? &*it : nullptr;
}

RegNode *RegFindPath(RegNode &node, const RegPath &path) {
  RegNode *at = &node;
  for (const std::string &name : path) {
    at = RegFindChild(*at, name);
    if (!at) return nullptr;
  }
  return at;
}

RegNode &RegMakePath(RegNode &node, const RegPath &path, bool *created) {
  *created = false;
  RegNode *at = &node;
  for (const std::string &name : path) {
    const auto it = ChildPosition(*at, name);
    if (it != at->children.end() && RegNamesEqual(it->name, name)) {
      at = &*it;
      continue;
    }
    RegNode child;
    child.name = name;
    // The returned iterator is used because the old one may be invalid once the vector grows.
    at = &*at->children.insert(it, std::move(child));
    *created = true;
  }
  return *at;
}

bool RegRemoveChild(RegNode &node, std::string_view name) {
  const auto it = ChildPosition(node, name);
  // The position alone is no match: seeking "b" among "a" and "c" stops at "c", which must not be
  // erased.
  if (it == node.children.end() || !RegNamesEqual(it->name, name)) return false;
  node.children.erase(it);
  return true;
}

RegValueEntry *RegFindValue(RegNode &node, std::string_view name) {
  for (RegValueEntry &value : node.values)
    if (RegNamesEqual(value.name, name)) return &value;
  return nullptr;
}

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
      // Erasing invalidates the iterator, so the function returns before the loop can advance it.
      node.values.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace platform
