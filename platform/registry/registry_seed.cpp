/*
 * Builds the starting tree of a key store by making key paths below a fresh root and putting text
 * values in them. RegSeedStore picks the user or the machine contents; Key turns a backslash path
 * into a node, and PutText adds a value to it. The user contents depend on the process's
 * environment, since the locale comes from LANG.
 */
#include "platform/registry/registry_seed.h"

#include <cstdio>
#include <cstdlib>

#include "platform/registry/registry.h"
#include "platform/registry/registry_folders.h"
#include "platform/registry/registry_languages.h"

namespace platform {
namespace {
constexpr char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kMachineShellFolders[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kInternational[] = "Control Panel\\International";
constexpr char kLanguageTable[] = "SOFTWARE\\Classes\\MIME\\Database\\Rfc1766";
constexpr char kCommonDocuments[] = "/srv";

RegNode &Key(RegNode &root, const char *path) {
  RegPath names;
  (void)RegSplitPath(path, &names);
  bool created = false;
  return RegMakePath(root, names, &created);
}

// A text value with its NUL; left out when the text is empty.
void PutText(RegNode &key, const char *name, const std::string &text) {
  // The NUL is part of the data: "/srv" is stored as five bytes.
  if (!text.empty()) RegPutValue(key, name, kRegSz, text + '\0');
}

void SeedUser(RegNode &root) {
  RegNode &folders = Key(root, kUserShellFolders);
  PutText(folders, "Personal", UserDocumentsFolder());
  PutText(folders, "AppData", UserDataFolder());
  char locale[16];
  snprintf(locale, sizeof locale, "%08X", unsigned(RegLanguageIdOfLocale(getenv("LANG"))));
  // Making this key can insert a sibling and move nodes, so the folder values are put first.
  PutText(Key(root, kInternational), "Locale", locale);
}

void SeedMachine(RegNode &root) {
  RegNode &folders = Key(root, kMachineShellFolders);
  PutText(folders, "Common Documents", kCommonDocuments);
  PutText(folders, "Common AppData", SystemDataFolder());
  RegNode &languages = Key(root, kLanguageTable);
  for (const RegLanguage &language : RegLanguages()) {
    char name[8];
    // A number such as 0x409 is named "0409", padded to four digits.
    snprintf(name, sizeof name, "%04X", unsigned(language.id));
    PutText(languages, name, std::string(language.tag) + ";" + language.name);
  }
}
}  // namespace

RegNode RegSeedStore(RegStore store) {
  RegNode root;
  if (store == RegStore::kUser) {
    SeedUser(root);
  } else {
    SeedMachine(root);
  }
  return root;
}

}  // namespace platform
