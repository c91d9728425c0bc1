// A script server for the script-node tests. It keeps a log of its calls
// and refuses on cue: a terminal whose name begins with "bad", the script
// "refuse", and the scripts "fail-at" (failing at line 3, column 7) and
// "fail-nowhere" (failing without a position). Built twice: with the
// message-taking data entries, and without them (SERVER_WITHOUT_EX).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// Calls that matter to a test append entries to one log string, which the test reads and clears
// through the two zrsnTest exports. That log is also the only state: zrsnExecute searches it for
// the script set earlier to decide whether to fail. Clearing it between zrsnSetScript and
// zrsnExecute therefore drops the cue as well as the record.
#define SERVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string gLog;
constexpr int32_t kInstance = 77;

void Log(const std::string &entry) { gLog += entry + ";"; }

// snprintf cuts the entry at 159 characters, so a very long name costs the data and type that
// follow it.
std::string DataEntry(const char *what, const char *name, uint32_t data, const void *type) {
  char text[160];
  std::snprintf(text, sizeof text, "%s(%s,%u,%p)", what, name, unsigned(data), type);
  return text;
}

// Returns 1 to accept and 0 to refuse. Three characters are compared, so "bad" and "badge" are
// refused and "ba" is accepted. A non-null message must have room for 13 bytes.
int32_t Refusing(const char *name, char *message) {
  if (std::strncmp(name, "bad", 3) != 0) return 1;
  if (message) std::strcpy(message, "no such type");
  return 0;
}
}  // namespace

// The pointer holds until the log next changes, so copy the text before calling another logging
// entry.
SERVER_EXPORT const char *zrsnTestLog() { return gLog.c_str(); }
SERVER_EXPORT void zrsnTestClearLog() { gLog.clear(); }

SERVER_EXPORT int32_t zrsnImplementsVersion(int32_t) { return 1; }
SERVER_EXPORT int32_t zrsnInitNew(int32_t one) {
  Log("init(" + std::to_string(one) + ")");
  return kInstance;
}
SERVER_EXPORT int32_t zrsnCleanup(int32_t instance) {
  Log("cleanup(" + std::to_string(instance) + ")");
  return 1;
}
SERVER_EXPORT int32_t zrsnSetScript(int32_t, const char *script) {
  // Logged before the verdict, so a refused script shows in the log too.
  Log(std::string("script(") + script + ")");
  return std::strcmp(script, "refuse") != 0;
}
SERVER_EXPORT int32_t zrsnExecute(int32_t, int32_t *line, int32_t *column, char *message) {
  // Records line and column as the caller passed them, before a failure overwrites them.
  Log("execute(" + std::to_string(*line) + "," + std::to_string(*column) + ")");
  if (std::strstr(gLog.c_str(), "script(fail-at)")) {
    *line = 3;
    *column = 7;
    std::strcpy(message, "boom");
    return 0;
  }
  if (std::strstr(gLog.c_str(), "script(fail-nowhere)")) {
    *line = 0;
    std::strcpy(message, "lost");
    return 0;
  }
  return 1;
}
SERVER_EXPORT int32_t zrsnGetScriptName(int32_t) { return 1; }
SERVER_EXPORT int32_t zrsnServerSupportTypes(int32_t *first, int32_t *second, int32_t *third) {
  *first = 1;
  *second = 1;
  *third = 0;
  return 1;
}
SERVER_EXPORT int32_t zrsnSetZorrelData(int32_t, const char *name, uint32_t data, const void *type) {
  Log(DataEntry("set", name, data, type));
  return Refusing(name, nullptr);
}
SERVER_EXPORT int32_t zrsnGetZorrelData(int32_t, const char *name, uint32_t data, const void *type) {
  Log(DataEntry("get", name, data, type));
  return Refusing(name, nullptr);
}
SERVER_EXPORT int32_t zrsnBeginExecute(int32_t) {
  Log("begin");
  return 1;
}
SERVER_EXPORT int32_t zrsnEndExecute(int32_t) {
  Log("end");
  return 1;
}
#ifndef SERVER_WITHOUT_EX
SERVER_EXPORT int32_t zrsnSetZorrelDataEx(int32_t, const char *name, uint32_t data, const void *type, char *message) {
  // The Ex suffix in the entry shows which of the two variants the caller chose.
  Log(DataEntry("setEx", name, data, type));
  return Refusing(name, message);
}
SERVER_EXPORT int32_t zrsnGetZorrelDataEx(int32_t, const char *name, uint32_t data, const void *type, char *message) {
  Log(DataEntry("getEx", name, data, type));
  return Refusing(name, message);
}
#endif
