/*
 * Composes the text shown when the engine cannot be started and writes it to standard error. Each
 * message ends with the same requirement sentence, so that sentence is formatted first and then
 * passed as an insert to the chosen message. The other inserts come from the EngineLoad: the
 * module for an incompatible engine, the path and loader message for a failed load.
 */
#include "launcher/launch_error.h"

#include <cstdio>
#include <string>
#include <vector>

#include "launcher/engine_search.h"
#include "launcher/launch_messages.h"
#include "platform/process/environment.h"
#include "platform/files/file_system.h"
#include "platform/modules/library.h"
#include "platform/modules/module_note.h"
#include "platform/process/process.h"
#include "platform/locale/user_language.h"

namespace {

constexpr size_t kVersionTextLimit = 19;
constexpr char kUnknownVersion[] = "\"unknown\"";

// The launcher's name: its file name without the folder and without the
// extension after the last dot.
std::string LauncherBaseName() {
  std::string program;
  if (!platform::ProgramFile(&program)) return std::string();
  const size_t slash = program.rfind('/');
  std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // Only the last extension goes: "/opt/tool.v2.bin" gives "tool.v2".
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string EngineVersionText(void *module) {
  std::string version;
  if (!platform::ModuleNoteText(module, platform::kProductNoteOwner, platform::kProductVersionNoteType, &version))
    return kUnknownVersion;
  if (version.size() > kVersionTextLimit) version.resize(kVersionTextLimit);
  return version;
}

// Where the dynamic loader would have found the bare name: the first
// folder of LD_LIBRARY_PATH that holds the file; else the path as found.
std::string ShownPath(const std::string &found) {
  std::string folders;
  // Any path other than the bare name was already found in a folder and is shown as it stands.
  if (found != kEngineBareName || !platform::EnvironmentValue("LD_LIBRARY_PATH", &folders)) return found;
  size_t start = 0;
  // With "a:b" the rounds start at 0 and 2, and the next start, 4, lies past the size of 3 and
  // ends the loop. Empty entries are refused by EngineFileExists.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    std::string candidate;
    if (EngineFileExists(folder, kEngineFileName, &candidate)) return candidate;
    start = end + 1;
  }
  return found;
}

}  // namespace

std::string LaunchErrorText(int message, const EngineLoad &load, int errorCode, unsigned languageId) {
  const std::string launcher = LauncherBaseName();
  std::string pattern;
  GetLaunchMessageTable(languageId, kLaunchMsgRequires, &pattern);
  const std::string requirement = FormatLaunchMessage(pattern, {launcher, kEngineVersion, launcher});
  std::vector<std::string> inserts;
  if (message == kLaunchMsgIncompatible) {
    std::string enginePath;
    if (!platform::LibFile(load.module, &enginePath)) enginePath = load.path;
    // The order must match %1 to %4 of the message in every language table.
    inserts = {EngineVersionText(load.module), enginePath, launcher, requirement};
  } else if (message == kLaunchMsgLoadFailed) {
    inserts = {std::to_string(errorCode), ShownPath(load.path), requirement};
  } else {
    inserts = {requirement};
  }
  GetLaunchMessageTable(languageId, message, &pattern);
  std::string text = FormatLaunchMessage(pattern, inserts);
  // Added after formatting, so a percent sign in the loader's message is not taken for an insert
  // and the message limit does not cut it.
  if (message == kLaunchMsgLoadFailed && !load.loaderText.empty()) text += "\n" + load.loaderText;
  return text;
}

int ShowLaunchError(int message, const EngineLoad &load, int errorCode) {
  const std::string text = LaunchErrorText(message, load, errorCode, platform::UserDefaultLanguageId());
  fprintf(stderr, "Zorrel\n%s\n", text.c_str());
  return 0;
}
