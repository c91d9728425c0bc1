/*
 * Picks a path for the engine library and hands it to the dynamic loader. ChooseCandidate tries
 * the folders from the most specific to the most general and stops at the first that holds the
 * file, so a library that exists but fails to load is not followed by a try of the next folder.
 * LoadEngineLibrary records the path and the loader's message in the EngineLoad, from which the
 * error text is later built, and turns the failure into an exit code.
 */
#include "launcher/engine_search.h"

#include <optional>

#include "platform/process/environment.h"
#include "platform/files/file_system.h"
#include "platform/modules/library.h"
#include "platform/process/process.h"
#include "platform/settings/profile.h"
#include "platform/registry/registry_folder_text.h"

namespace {

constexpr char kRunTimeKey[] = "SOFTWARE\\Marlix\\Zorrel Run-Time\\";
constexpr char kWindowsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr char kSharedRunTime[] = "/Marlix/Shared/Zorrel Run-Time/";
constexpr char kProgramFilesDefault[] = "/opt";

// The launcher's configuration file: its own file with ".ini" in place of
// the extension of its name.
std::string ConfigurationFile(const std::string &program) {
  const size_t slash = program.rfind('/');
  const size_t dot = program.rfind('.');
  // A dot counts only inside the file name and not as its first character after a slash:
  // "/opt/app.d/run" and "/opt/.run" both just get ".ini" appended, while "/opt/run.bin" becomes
  // "/opt/run.ini".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? program.substr(0, dot) : program) + ".ini";
}

std::optional<std::string> ConfiguredFolder(const std::string &program) {
  std::optional<std::string> value = platform::ProfileGetString(ConfigurationFile(program), "ZRCORE", "DLLPath");
  if (!value || value->size() >= platform::kRegFolderTextBytes) return std::nullopt;
  return value;
}

std::string FolderOf(const std::string &program) {
  const size_t slash = program.rfind('/');
  // A program directly under the root, such as "/run", gives an empty folder, which
  // EngineFileExists refuses.
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

std::string ProgramFilesFolder() {
  std::string folder;
  // A variable that is set but empty counts as absent, so the store is asked next.
  if (platform::EnvironmentValue("ProgramFiles", &folder) && !folder.empty()) return folder;
  if (platform::RegReadFolderText(platform::kRegLocalMachine, kWindowsKey, "ProgramFilesDir", &folder)) return folder;
  return kProgramFilesDefault;
}

// The first candidate that holds the engine file, else the bare name.
std::string ChooseCandidate(const char *fileName, const char *version) {
  std::string candidate;
  std::string program;
  // Without the launcher's own path neither its configuration file nor its folder can be found,
  // and the search starts at the store.
  const bool known = platform::ProgramFile(&program);
  if (known) {
    const std::optional<std::string> configured = ConfiguredFolder(program);
    if (configured && EngineFileExists(*configured, fileName, &candidate)) return candidate;
    if (EngineFileExists(FolderOf(program), fileName, &candidate)) return candidate;
  }
  std::string registered;
  if (platform::RegReadFolderText(platform::kRegLocalMachine, (std::string(kRunTimeKey) + version).c_str(), "Path",
                                  &registered) &&
      EngineFileExists(registered, fileName, &candidate))
    return candidate;
  // No slash is added after the version because fileName brings its own at the front.
  if (EngineFileExists(ProgramFilesFolder() + kSharedRunTime + version, fileName, &candidate)) return candidate;
  // The leading slash has to go: with it the loader would take the name as a file in the root
  // folder instead of searching for it.
  return fileName[0] == '/' ? std::string(fileName + 1) : std::string(fileName);
}

int ExitCodeOf(platform::LibFailure failure) {
  switch (failure) {
    case platform::LibFailure::kMissing:
    case platform::LibFailure::kDependency:
      return kLaunchErrModNotFound;
    case platform::LibFailure::kWrongFormat:
      return kLaunchErrBadExeFormat;
    case platform::LibFailure::kUnresolved:
      return kLaunchErrProcNotFound;
    default:
      return kLaunchErrGeneric;
  }
}

}  // namespace

int EngineFileExists(const std::string &folder, const char *name, std::string *candidate) {
  // An empty folder would otherwise turn "/libzrcore.so" into a path in the root folder.
  if (folder.empty()) return 0;
  *candidate = folder + name;
  platform::FileStatus status;
  return platform::FileStatusOf(candidate->c_str(), true, &status) == 0 && !status.folder ? 1 : 0;
}

int LoadEngineLibrary(const char *fileName, EngineLoad *load, const char *version) {
  load->path = ChooseCandidate(fileName, version);
  platform::LibFailure failure = platform::LibFailure::kNone;
  char message[1024];
  load->module = platform::LibOpen(load->path.c_str(), &failure, message, sizeof message);
  if (load->module) return 0;
  // The message is read only after a failed open.
  load->loaderText = message;
  return ExitCodeOf(failure);
}

int FindEngineLibrary(const char *fileName, EngineLoad *load) {
  return LoadEngineLibrary(fileName, load, kEngineVersion);
}
