// Splitting the launcher's command line into an argument vector, and the
// command-line options the manager itself recognises.
//
// Splitting rule: tabs count as blanks; words are separated by runs of
// blanks; a word that begins with a double quote runs, without the quote,
// to the next double quote (or the end of the line); any other word runs
// to the next blank. There is no escape character: a quote inside an
// unquoted word is an ordinary character.
#include <cstring>

#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
// Walks the words of text, calling emit(start, length) for each; returns
// the number of words. When terminate is set, the character that ends each
// word is overwritten with NUL (text must be writable then).
template <typename Emit>
int32 ForEachWord(char *text, bool terminate, Emit emit) {
  int32 count = 0;
  char *p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return count;
    char *start;
    char *end;
    if (*p == '"') {
      start = p + 1;
      end = strchr(start, '"');
      if (!end) end = start + strlen(start);
    } else {
      start = p;
      end = p;
      while (*end && *end != ' ' && *end != '\t') ++end;
    }
    ++count;
    const bool atEnd = *end == '\0';
    if (terminate) {
      *end = '\0';
      emit(start);
    }
    if (atEnd) return count;
    p = end + 1;
  }
}
}  // namespace

void MgGetArgv(const char *commandLine, int32 *argc, char ***vector) {
  *argc = 0;
  *vector = nullptr;
  const char *line = commandLine ? commandLine : "";
  const size_t lineSize = strlen(line) + 1;
  // Count on a scratch copy (the walk overwrites word ends).
  char *scratch = reinterpret_cast<char *>(DSNewPtr(lineSize));
  if (!scratch) return;
  memcpy(scratch, line, lineSize);
  const int32 words = ForEachWord(scratch, false, [](char *) {});
  DSDisposePtr(reinterpret_cast<UPtr>(scratch));

  const int32 count = words + 1;
  const size_t pointers = sizeof(char *) * size_t(count);
  UPtr block = DSNewPtr(pointers + lineSize);
  if (!block) return;
  char **argv = reinterpret_cast<char **>(block);
  char *copy = reinterpret_cast<char *>(block + pointers);
  memcpy(copy, line, lineSize);
  argv[0] = const_cast<char *>(MgAppName());
  int32 next = 1;
  ForEachWord(copy, true, [&](char *word) { argv[next++] = word; });
  *argc = count;
  *vector = argv;
}

int32 MgGetRunMode(int32 argc, char **argv) {
  for (int32 i = 0; i < argc; ++i) {
    const char *a = argv[i];
    if (StrCaseCmp(a, "/Automation") == 0 || StrCaseCmp(a, "-Automation") == 0) return kRunModeAutomation;
    if (StrCaseCmp(a, "/UnregServer") == 0 || StrCaseCmp(a, "-UnregServer") == 0) return kRunModeUnregister;
    if (StrCaseCmp(a, "/RegServer") == 0 || StrCaseCmp(a, "-RegServer") == 0) return kRunModeRegister;
  }
  return kRunModeRun;
}

int32 SkipEngineOption(int32 argc, char **argv, int32 index) {
  const char *a = argv[index];
  if (a[0] == '\0') return 1;
  if (strcmp(a, "-pref") == 0) return index + 1 < argc ? 2 : 1;
  static const char *const kFlags[] = {"/Automation", "-Automation", "/UnregServer", "-UnregServer",
                                       "/RegServer",  "-RegServer",  "-reset",       "-quithost"};
  for (const char *flag : kFlags)
    if (StrCaseCmp(a, flag) == 0) return 1;
  // Target options with a value; the value (a password among them) is
  // never posted as a document nor forwarded to another instance.
  static const char *const kWithValue[] = {"-target", "-password", "-port"};
  for (const char *option : kWithValue)
    if (StrCaseCmp(a, option) == 0) return index + 1 < argc ? 2 : 1;
  return 0;
}
