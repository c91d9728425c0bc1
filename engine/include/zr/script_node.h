// Script nodes: a diagram node whose text script runs in an outside server
// library from the "script" folder beside the engine. The server is bound
// by exported names and called cdecl; its inner working is its own.
#pragma once

#include <cstddef>

#include "zr/extcode.h"
#include "zr/path.h"
#include "zr/types.h"

// The node's run-time record in the data space ('SRTB'): tag, server
// instance (0 until initialised), server record, offset of the script text
// in the data space, terminal count, then 16 bytes per terminal: name
// offset (in the data space), type offset (from the data space's type
// block), data word (handed to the server as is), flags (bit 0: output).
#define ZR_SRTB_TAG 0
#define ZR_SRTB_INSTANCE 4
#define ZR_SRTB_SERVER 8
#define ZR_SRTB_SCRIPT 12
#define ZR_SRTB_TERMINAL_COUNT 16
#define ZR_SRTB_TERMINALS 20
#define ZR_SRTB_TERMINAL_SIZE 16
#define ZR_SRTB_TERM_NAME 0
#define ZR_SRTB_TERM_TYPE 4
#define ZR_SRTB_TERM_DATA 8
#define ZR_SRTB_TERM_FLAGS 12
constexpr uInt32 kTagSRTB = FourCharTag("SRTB");
constexpr uInt32 kScriptTerminalOutput = 0x1;

// The server's entry points, in the order of the server record's words 2
// to 21.
enum ScriptServerEntry : int32 {
  kSnImplementsVersion,
  kSnInitNew,
  kSnCleanup,
  kSnSetScript,
  kSnExecute,
  kSnGetScriptName,
  kSnServerSupportTypes,
  kSnSetData,
  kSnGetData,
  kSnEditScript,
  kSnFinishEdit,
  kSnBringEditWinToFront,
  kSnCompile,
  kSnGetScript,
  kSnFirstImplementedVersion,
  kSnLastImplementedVersion,
  kSnBeginExecute,
  kSnEndExecute,
  kSnSetDataEx,
  kSnGetDataEx,
  kSnEntryCount
};

// A loaded server: word 1 the library, words 2 to 21 its entry points
// (null when missing), words 22 to 24 what "zrsnServerSupportTypes" gave.
struct ScriptServerRec {
  uInt32 word0;
  ExtLibModule library;
  void *entry[kSnEntryCount];
  int32 support[3];
};
static_assert(offsetof(ScriptServerRec, library) == 4 && offsetof(ScriptServerRec, entry) == 8);
static_assert(offsetof(ScriptServerRec, support) == 88 && sizeof(ScriptServerRec) == 100);

// The size of the message buffer the servers write into.
constexpr int32 kScriptMessageSize = 1024;

// Script-node errors.
enum : MgErr {
  kErrScriptNoInstance = 1046,
  kErrScriptInputRefused = 1047,
  kErrScriptOutputRefused = 1048,
  kErrScriptRefused = 1049,
  kErrScriptExecuteFailed = 1050,
  kErrScriptNoServer = 1053,
  kErrScriptFailedNoPosition = 1089,
};

// Runs the node's script (routine 605): inputs to the server, the script,
// its execution, outputs back. 0, leaving the cluster alone, or the error,
// set into the cluster (when given) with its message. A record with a
// wrong tag answers 1053.
extern "C" MgErr ScriptNodeExec(UPtr ds, UPtr record, UPtr cluster);
// Routine 606: ends the server instance of the record.
extern "C" void ScriptNodeCleanup(UPtr record);
// Routine 607: makes the record's server instance.
extern "C" void ScriptNodeInit(UPtr record);

// The "script" folder beside the engine into *path (made when null).
[[nodiscard]] MgErr ScriptFolderPath(Path *path);
// Loads the server library of that file name from the "script" folder
// beside the engine: 0 or the load's error (*library null).
[[nodiscard]] MgErr LoadScriptServer(ConstPStr fileName, ExtLibModule *library);
// Binds the library's entry points by name into the record, keeps the
// library and asks the server for its support types when it can tell.
void BindScriptServer(ExtLibModule library, ScriptServerRec *server);
// 1 when one of the first nine entry points is missing or the server
// supports neither kind of type; 0 otherwise, or always with acceptAll.
int32 ScriptServerIncomplete(const ScriptServerRec *server, int32 acceptAll);
// The message of a script-node error into text (kScriptMessageSize
// bytes), which holds the server's message on entry: the error's text
// filled with the terminal's name, the position or the script folder's
// path as the code asks; empty for codes that are not the node's.
void ScriptNodeErrorText(MgErr code, char *text, const char *terminalName, int32 line, int32 column);
