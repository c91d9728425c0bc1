// Finding and loading the engine library.
//
// The candidates, in order, each a folder that must hold the file
// "libzrcore.so" (a folder of that name does not count):
//   1. key "DLLPath" of section "ZRCORE" in the launcher's configuration
//      file: the launcher's file with ".ini" in place of its extension
//      (appended when it has none);
//   2. the launcher's own folder;
//   3. value "Path" of the machine key store's
//      "SOFTWARE\Marlix\Zorrel Run-Time\<version>";
//   4. the shared run-time folder "<program files>/Marlix/Shared/Zorrel
//      Run-Time/<version>", where program files is the environment's
//      "ProgramFiles", else the store's "ProgramFilesDir" of
//      "Software\Microsoft\Windows\CurrentVersion", else "/opt";
//   5. the bare name, which the dynamic loader searches for itself.
// A folder from the configuration or the store must be text ended within
// 260 bytes; anything else is passed over.
#pragma once

#include <string>

constexpr char kEngineFileName[] = "/libzrcore.so";  // appended to folders
constexpr char kEngineBareName[] = "libzrcore.so";
constexpr char kEngineVersion[] = "7.1.5";

// Process exit codes of a failed load, in the numbering of the system the
// launcher comes from.
enum : int {
  kLaunchErrGeneric = 1,
  kLaunchErrModNotFound = 126,
  kLaunchErrProcNotFound = 127,
  kLaunchErrBadExeFormat = 193,
};

// 1 when the folder is not empty and folder + name is an existing file
// (not a folder); the candidate is left in *candidate.
int EngineFileExists(const std::string &folder, const char *name, std::string *candidate);

struct EngineLoad {
  void *module = nullptr;  // NULL when the load failed
  std::string path;        // the candidate chosen (the bare name when none existed)
  std::string loaderText;  // the dynamic loader's message on failure
};
// Searches for the engine of the version and loads it: 0, or the exit code
// of the failure.
int LoadEngineLibrary(const char *fileName, EngineLoad *load, const char *version);
// LoadEngineLibrary of this launcher's engine version.
int FindEngineLibrary(const char *fileName, EngineLoad *load);
