// Fuzzes the reader of the key store's file: the input is a store's text.
// It is parsed in memory, then written as the machine store's file and
// loaded, and its keys and values are read through the registry calls.
// Every input must be refused or read without a crash, a sanitizer report
// or a leak. A store that parses is written again and must parse to the
// same text; loading the file agrees with parsing it; the calls see the
// keys and values the parsed tree holds.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/scratch_folder.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_file.h"
#include "platform/registry/registry_format.h"

namespace {
using namespace platform;

// How much of the tree the calls walk: each call reads the store file.
constexpr int kMostKeysWalked = 16;
constexpr int kMostValuesPerKey = 8;

// The scratch folder is named to the store as the machine store's folder.
bool Started() {
  static const bool started =
      !ScratchFolder().empty() && setenv(kMachineRegistryDirEnv, ScratchFolder().c_str(), 1) == 0;
  return started;
}

bool WriteStore(std::string_view text) {
  FILE *file = std::fopen((ScratchFolder() + "/registry").c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

// The key's values and sub-keys through the calls match the tree's.
void WalkKey(RegKey key, const RegNode &node, int *budget) {
  for (size_t i = 0; i < node.values.size() && i < size_t(kMostValuesPerKey); ++i) {
    const RegValueEntry &expected = node.values[i];
    std::vector<char> name(expected.name.size() + 1);
    std::vector<char> data(expected.data.size() + 1);
    uint32_t nameSize = uint32_t(name.size()), dataSize = uint32_t(data.size()), type = 0;
    if (RegEnumValue(key, uint32_t(i), name.data(), &nameSize, &type, data.data(), &dataSize) != kRegOk ||
        std::string(name.data(), nameSize) != expected.name || type != expected.type ||
        std::string(data.data(), dataSize) != expected.data)
      CheckFailed("a value read through the calls differs from the parsed one", expected.name);
  }
  for (size_t i = 0; i < node.children.size() && *budget > 0; ++i, --*budget) {
    const RegNode &child = node.children[i];
    char name[kRegMaxKeyNameBytes + 1];
    uint32_t nameSize = sizeof name;
    if (RegEnumKey(key, uint32_t(i), name, &nameSize) != kRegOk || std::string(name, nameSize) != child.name)
      CheckFailed("a sub-key read through the calls differs from the parsed one", child.name);
    RegKey sub = 0;
    if (RegOpenKey(key, name, kKeyRead, &sub) != kRegOk) CheckFailed("a parsed sub-key does not open", child.name);
    WalkKey(sub, child, budget);
    RegCloseKey(sub);
  }
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started()) CheckFailed("no folder for the store could be made", "");
  if (size > 0x100000) return;
  const std::string_view text(reinterpret_cast<const char *>(bytes), size);
  RegNode root;
  const bool parsed = RegParseStore(text, &root);
  std::string written;
  if (parsed) {
    written = RegFormatStore(root);
    RegNode again;
    if (!RegParseStore(written, &again) || RegFormatStore(again) != written)
      CheckFailed("a written store does not read back", written);
  }

  if (!WriteStore(text)) return;
  std::shared_ptr<const RegNode> loaded;
  const int32_t result = RegLoadStore(RegStore::kMachine, &loaded);
  if (result != (parsed ? kRegOk : kRegCorrupt) || (parsed && RegFormatStore(*loaded) != written))
    CheckFailed("loading the store file disagrees with parsing it", std::to_string(result));
  if (parsed) {
    int budget = kMostKeysWalked;
    WalkKey(kRegLocalMachine, root, &budget);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
