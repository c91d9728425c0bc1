// The key store's calls. An open key is an entry of a handle table: the
// store and path of the key and the rights it was opened with. Handles
// carry a generation number, so a closed handle is refused rather than
// taken for a later key. Every call looks at the store's file afresh (or
// changes it under its lock), so keys opened in one process see the changes
// of others; a file that has not changed is not read again.
#include "platform/registry/registry.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/registry/registry_file.h"
#include "platform/registry/registry_tree.h"

namespace platform {
namespace {
// A key is remembered by its path, not by a node, so an open key stays usable when the store is
// read again; the key itself may be gone by then.
struct KeyPlace {
  RegStore store = RegStore::kUser;
  RegPath path;
};

// The generation outlives a close: AddKey raises it when the entry is used again, so it no longer
// matches the one in the closed handle.
struct OpenKeyEntry {
  uint16_t generation = 0;
  bool inUse = false;
  KeyPlace place;
  uint32_t access = 0;
};

constexpr size_t kMaxOpenKeys = 0xFFFF;
constexpr uint16_t kMaxGeneration = 0x7FFF;  // keeps handles clear of the root keys

// The lock guards the entries only. LookUp copies out what it finds, so no store file is read or
// written while it is held.
struct KeyTable {
  std::mutex lock;
  std::vector<OpenKeyEntry> entries;
};

KeyTable &Keys() {
  static KeyTable table;
  return table;
}

// Takes the first free entry, growing the table only when none is free, and returns 0 when it is
// full. No handle is 0, since generations and entry numbers both start at 1.
RegKey AddKey(const KeyPlace &place, uint32_t access) {
  KeyTable &table = Keys();
  std::lock_guard<std::mutex> hold(table.lock);
  size_t index = 0;
  while (index < table.entries.size() && table.entries[index].inUse) ++index;
  if (index == table.entries.size()) {
    if (index == kMaxOpenKeys) return 0;
    table.entries.emplace_back();
  }
  OpenKeyEntry &entry = table.entries[index];
  // Runs from 1 to 0x7FFF and back to 1: a new entry goes from 0 to 1, and 0x7FFF % 0x7FFF + 1 is
  // 1 again.
  entry.generation = uint16_t(entry.generation % kMaxGeneration + 1);
  entry.inUse = true;
  entry.place = place;
  entry.access = access;
  // The generation is the upper half and the entry's number plus one the lower: entry 0 in
  // generation 1 gives 0x00010001.
  return RegKey(entry.generation) << 16 | RegKey(index + 1);
}

bool IsRoot(RegKey key) { return key >= kRegClassesRoot && key <= kRegLocalMachine; }

// The place and rights of an open key or a root key.
bool LookUp(RegKey key, KeyPlace *place, uint32_t *access) {
  if (IsRoot(key)) {
    *access = kKeyAllAccess;
    place->path.clear();
    // The classes root and the current user share the user's store; the classes root differs only
    // by its path prefix.
    place->store = key == kRegLocalMachine ? RegStore::kMachine : RegStore::kUser;
    if (key == kRegClassesRoot) place->path = {"Software", "Classes"};
    return true;
  }
  KeyTable &table = Keys();
  std::lock_guard<std::mutex> hold(table.lock);
  // A lower half of 0 wraps round to a huge index, which the range check refuses.
  const size_t index = (key & 0xFFFF) - 1;
  if (index >= table.entries.size()) return false;
  const OpenKeyEntry &entry = table.entries[index];
  if (!entry.inUse || entry.generation != key >> 16) return false;
  *place = entry.place;
  *access = entry.access;
  return true;
}

// Where a sub-key of parent may be, in the order to try: below the classes
// root the user's classes first, then the machine's.
int32_t Candidates(RegKey parent, const char *subKey, std::vector<KeyPlace> *places, uint32_t *parentAccess) {
  RegPath sub;
  if (!RegSplitPath(subKey, &sub)) return kRegBadArgument;
  KeyPlace place;
  if (!LookUp(parent, &place, parentAccess)) return kRegBadHandle;
  places->clear();
  place.path.insert(place.path.end(), sub.begin(), sub.end());
  places->push_back(place);
  // Only the classes root itself has a second place; a key opened below it is already tied to one
  // store.
  if (parent == kRegClassesRoot) {
    KeyPlace machine{RegStore::kMachine, {"SOFTWARE", "Classes"}};
    machine.path.insert(machine.path.end(), sub.begin(), sub.end());
    places->push_back(std::move(machine));
  }
  // Checking one place is enough, as both class prefixes are two names long: 510 names below the
  // classes root reach the limit of 512, and 511 are refused.
  return place.path.size() > kRegMaxKeyDepth ? kRegBadArgument : kRegOk;
}

// Whether the key exists now.
int32_t Exists(const KeyPlace &place, bool *exists) {
  std::shared_ptr<const RegNode> root;
  // A failed load is returned as an error, not as a missing key, so callers stop instead of trying
  // the next place.
  const int32_t result = RegLoadStore(place.store, &root);
  *exists = result == kRegOk && RegFindPath(*root, place.path) != nullptr;
  return result;
}

int32_t Opened(const KeyPlace &place, uint32_t access, RegKey *key) {
  *key = AddKey(place, access);
  // A full handle table is reported as kRegIoFailed.
  return *key ? kRegOk : kRegIoFailed;
}

// Copies a name with its NUL into a buffer of *size bytes.
int32_t CopyName(const std::string &name, char *buffer, uint32_t *size) {
  // The NUL needs room too: "Run" takes 4 bytes and then reports a size of 3. When the buffer is
  // too small, *size stays as it was.
  if (name.size() + 1 > *size) return kRegMoreData;
  memcpy(buffer, name.c_str(), name.size() + 1);
  *size = uint32_t(name.size());
  return kRegOk;
}

int32_t CopyData(const RegValueEntry &value, uint32_t *type, void *data, uint32_t *size) {
  if (data && !size) return kRegBadArgument;
  // Set before the capacity check, so a caller that gets kRegMoreData still learns the type.
  if (type) *type = value.type;
  if (!size) return kRegOk;
  const uint32_t needed = uint32_t(value.data.size());
  if (data && *size < needed) {
    *size = needed;
    return kRegMoreData;
  }
  if (data) memcpy(data, value.data.data(), needed);
  *size = needed;
  return kRegOk;
}

// Runs a read of the key's node with the right the read needs.
template <typename Read>
int32_t ReadKey(RegKey key, uint32_t right, Read read) {
  KeyPlace place;
  uint32_t access = 0;
  if (!LookUp(key, &place, &access)) return kRegBadHandle;
  // Every bit of the right must have been granted, not just one of them.
  if ((access & right) != right) return kRegDenied;
  // Holding this pointer keeps the tree alive while read uses the node, even if the store is
  // loaded anew meanwhile.
  std::shared_ptr<const RegNode> root;
  const int32_t result = RegLoadStore(place.store, &root);
  if (result != kRegOk) return result;
  const RegNode *node = RegFindPath(*root, place.path);
  return node ? read(*node) : kRegNotFound;
}

// Runs a change of the key's node, under the store's lock.
template <typename Change>
int32_t ChangeKey(RegKey key, Change change) {
  KeyPlace place;
  uint32_t access = 0;
  if (!LookUp(key, &place, &access)) return kRegBadHandle;
  if ((access & kKeySetValue) != kKeySetValue) return kRegDenied;
  return RegUpdateStore(place.store, [&](RegNode &root, bool &changed) {
    // The path is looked up in the tree loaded under the lock, so a key deleted since it was
    // opened gives kRegNotFound.
    RegNode *node = RegFindPath(root, place.path);
    return node ? change(*node, changed) : int32_t(kRegNotFound);
  });
}
}  // namespace

int32_t RegOpenKey(RegKey parent, const char *subKey, uint32_t access, RegKey *key) {
  if (!key) return kRegBadArgument;
  *key = 0;
  std::vector<KeyPlace> places;
  uint32_t parentAccess = 0;
  int32_t result = Candidates(parent, subKey, &places, &parentAccess);
  if (result != kRegOk) return result;
  for (const KeyPlace &place : places) {
    bool exists = false;
    result = Exists(place, &exists);
    if (result != kRegOk) return result;
    if (exists) return Opened(place, access, key);
  }
  return kRegNotFound;
}

int32_t RegCreateKey(RegKey parent, const char *subKey, uint32_t access, RegKey *key, bool *created) {
  if (!key) return kRegBadArgument;
  *key = 0;
  if (created) *created = false;
  const int32_t opened = RegOpenKey(parent, subKey, access, key);
  // Only a missing key goes on to be created; success and other errors are returned as they are.
  if (opened != kRegNotFound) return opened;
  std::vector<KeyPlace> places;
  uint32_t parentAccess = 0;
  int32_t result = Candidates(parent, subKey, &places, &parentAccess);
  if (result != kRegOk) return result;
  if ((parentAccess & kKeyCreateSubKey) != kKeyCreateSubKey) return kRegDenied;
  // The first place is the user's for the classes root, so new classes never go to the machine's
  // store.
  const KeyPlace &place = places.front();
  bool made = false;
  result = RegUpdateStore(place.store, [&](RegNode &root, bool &changed) {
    RegMakePath(root, place.path, &made);
    // Another process may have made the key since the open failed; made is then false, nothing
    // needs writing, and *created stays false.
    changed = made;
    return int32_t(kRegOk);
  });
  if (result != kRegOk) return result;
  if (created) *created = made;
  return Opened(place, access, key);
}

int32_t RegCloseKey(RegKey key) {
  if (IsRoot(key)) return kRegOk;
  KeyTable &table = Keys();
  std::lock_guard<std::mutex> hold(table.lock);
  const size_t index = (key & 0xFFFF) - 1;
  if (index >= table.entries.size()) return kRegBadHandle;
  OpenKeyEntry &entry = table.entries[index];
  if (!entry.inUse || entry.generation != key >> 16) return kRegBadHandle;
  entry.inUse = false;
  // Gives back the path's memory; the generation is kept for the next use of the entry.
  entry.place = KeyPlace();
  return kRegOk;
}

int32_t RegQueryValue(RegKey key, const char *name, uint32_t *type, void *data, uint32_t *size) {
  if (data && !size) return kRegBadArgument;
  return ReadKey(key, kKeyQueryValue, [&](const RegNode &node) {
    const RegValueEntry *value = RegFindValue(node, name ? name : "");
    return value ? CopyData(*value, type, data, size) : int32_t(kRegNotFound);
  });
}

int32_t RegSetValue(RegKey key, const char *name, uint32_t type, const void *data, uint32_t size) {
  const std::string valueName = name ? name : "";
  if ((!data && size > 0) || size > kRegMaxValueBytes || valueName.size() > kRegMaxValueNameBytes)
    return kRegBadArgument;
  const std::string bytes = data ? std::string(static_cast<const char *>(data), size) : std::string();
  return ChangeKey(key, [&](RegNode &node, bool &changed) {
    RegPutValue(node, valueName, type, bytes);
    changed = true;
    return int32_t(kRegOk);
  });
}

int32_t RegDeleteValue(RegKey key, const char *name) {
  return ChangeKey(key, [&](RegNode &node, bool &changed) {
    // With nothing removed, changed stays false and the result is kRegNotFound, so the store file
    // is not rewritten for it.
    changed = RegRemoveValue(node, name ? name : "");
    return changed ? int32_t(kRegOk) : int32_t(kRegNotFound);
  });
}

int32_t RegDeleteKey(RegKey parent, const char *subKey) {
  std::vector<KeyPlace> places;
  uint32_t parentAccess = 0;
  int32_t result = Candidates(parent, subKey, &places, &parentAccess);
  if (result != kRegOk) return result;
  RegPath sub;
  (void)RegSplitPath(subKey, &sub);
  // An empty path names the parent itself, which is not deleted here; past this check, place.path
  // has a last name to split off.
  if (sub.empty()) return kRegBadArgument;
  for (const KeyPlace &place : places) {
    bool exists = false;
    result = Exists(place, &exists);
    if (result != kRegOk) return result;
    if (!exists) continue;
    RegPath parentPath(place.path.begin(), place.path.end() - 1);
    // The check above ran without the store's lock, so the key is looked up again here and may
    // have gone, or gained sub-keys, in between.
    return RegUpdateStore(place.store, [&](RegNode &root, bool &changed) {
      RegNode *holder = RegFindPath(root, parentPath);
      RegNode *target = holder ? RegFindChild(*holder, place.path.back()) : nullptr;
      if (!target) return int32_t(kRegNotFound);
      if (!target->children.empty()) return int32_t(kRegDenied);
      changed = RegRemoveChild(*holder, place.path.back());
      return int32_t(kRegOk);
    });
  }
  return kRegNotFound;
}

int32_t RegEnumKey(RegKey key, uint32_t index, char *name, uint32_t *nameSize) {
  if (!name || !nameSize) return kRegBadArgument;
  return ReadKey(key, kKeyEnumerateSubKeys, [&](const RegNode &node) {
    if (index >= node.children.size()) return int32_t(kRegNoMoreItems);
    return CopyName(node.children[index].name, name, nameSize);
  });
}

int32_t RegEnumValue(RegKey key, uint32_t index, char *name, uint32_t *nameSize, uint32_t *type, void *data,
                     uint32_t *dataSize) {
  if (!name || !nameSize || (data && !dataSize)) return kRegBadArgument;
  return ReadKey(key, kKeyQueryValue, [&](const RegNode &node) {
    if (index >= node.values.size()) return int32_t(kRegNoMoreItems);
    const RegValueEntry &value = node.values[index];
    // CopyName replaces the capacity with the name's length. If the data then does not fit, the
    // capacity is put back so that the caller can retry with a larger data buffer alone.
    const uint32_t capacity = *nameSize;
    int32_t result = CopyName(value.name, name, nameSize);
    if (result != kRegOk) return result;
    result = CopyData(value, type, data, dataSize);
    if (result != kRegOk) *nameSize = capacity;
    return result;
  });
}

}  // namespace platform
