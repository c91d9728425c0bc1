// The files behind the two key stores: where they are, reading them, and
// changing them safely while other processes do the same.
//
// A change takes an exclusive lock on "registry.lock" beside the store,
// reads the store (or takes the tree last read, when the file is as it was
// then), changes a copy in memory and, when something changed,
// writes the whole store to "registry.tmp", syncs it, renames it over
// "registry" and syncs the folder. Readers take no lock: the rename shows
// them either the old store or the new one, whole. A writer that dies
// leaves the old store in place; its lock ends with it, and the next writer
// truncates the temporary file it left.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/registry/registry_tree.h"

namespace platform {

enum class RegStore { kUser, kMachine };

// Environment variable naming the machine store's folder.
constexpr char kMachineRegistryDirEnv[] = "ZR_MACHINE_REGISTRY_DIR";

// The store as it is now. A store without a file is seeded, and the seed is
// written when the folder allows it; otherwise the seed is returned alone.
// The file is read and parsed again only when it changed since it was last
// read (see file_cache.h); readers share the tree, which nobody changes.
[[nodiscard]] int32_t RegLoadStore(RegStore store, std::shared_ptr<const RegNode> *root);

// Runs change on the store under the lock; the store is written when change
// returns kRegOk and sets its flag (or the store was seeded just now).
// change's other results are returned and nothing is written.
using RegChange = std::function<int32_t(RegNode &root, bool &changed)>;
[[nodiscard]] int32_t RegUpdateStore(RegStore store, const RegChange &change);

// Test hook: runs after the temporary file is written and synced, before
// the rename (tests end the process there to check what a crash leaves).
extern void (*gRegBeforeRenameHook)();

}  // namespace platform
