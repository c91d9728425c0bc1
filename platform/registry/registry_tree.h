// The in-memory form of one key store: a tree of keys with their values.
// Names compare without regard to ASCII case. Sub-keys are kept in order
// of their names; values in the order they were first set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RegValueEntry {
  std::string name;
  uint32_t type = 0;
  std::string data;
};

struct RegNode {
  std::string name;
  std::vector<RegValueEntry> values;
  std::vector<RegNode> children;
};

using RegPath = std::vector<std::string>;

bool RegNamesEqual(std::string_view a, std::string_view b);
// The order of names: bytes compared with ASCII letters folded.
bool RegNameLess(std::string_view a, std::string_view b);
// A hash of the name that names equal by RegNamesEqual share.
size_t RegNameHash(std::string_view name);

// Splits "a\b\c" into its names, leaving out empty ones. False when a name
// is longer than a key name may be or the path is deeper than the limit.
[[nodiscard]] bool RegSplitPath(const char *text, RegPath *path);

const RegNode *RegFindChild(const RegNode &node, std::string_view name);
RegNode *RegFindChild(RegNode &node, std::string_view name);
// The key at the path below node, or null.
const RegNode *RegFindPath(const RegNode &node, const RegPath &path);
RegNode *RegFindPath(RegNode &node, const RegPath &path);
// The key at the path, made with its missing parents; *created tells
// whether the last key is new.
RegNode &RegMakePath(RegNode &node, const RegPath &path, bool *created);
// Removes a direct child; false when there is none of that name.
bool RegRemoveChild(RegNode &node, std::string_view name);

const RegValueEntry *RegFindValue(const RegNode &node, std::string_view name);
RegValueEntry *RegFindValue(RegNode &node, std::string_view name);
void RegPutValue(RegNode &node, std::string_view name, uint32_t type, std::string data);
bool RegRemoveValue(RegNode &node, std::string_view name);

}  // namespace platform
