// Procedures that nodes of a running VI have done on the main (user-
// interface) thread: routine 438 runs a node's procedure at once, when the
// calling clump already runs in the user-interface system and nothing
// forbids it, or posts it to the main loop and lets the clump wait on the
// node's occurrence until the procedure (or an asynchronous completion it
// started) fires it. Request records come from a pool of 32 reusable
// records, made and disposed with the start and finish steps of execution.
#pragma once

#include "zr/exec_abi.h"
#include "zr/occurrences.h"
#include "zr/path.h"
#include "zr/strings.h"
#include "zr/types.h"

struct VI;
struct UIProcRequest;

// The fields every node record starts with, laid out by compiled code; the
// procedure's own inputs and outputs follow them.
struct UIProcNode {
  Occurrence occurrence;   // what the node's clump waits on
  OccurHdlr handler;       // bound to occurrence; its callback reschedules the clump
  QE *element;             // the calling clump's queue element
  UIProcRequest *request;  // the request in use (written by routine 438)
  void *pending;           // an asynchronous operation started by the procedure, or null
};

// A procedure: (node) -> 0 done, non-zero pending (an asynchronous
// operation was started; its completion fires the node's occurrence and
// releases the request).
typedef int32 (*UIProcedure)(UIProcNode *node);
// For request types whose procedure must never run inside a clump: nonzero
// when this node has to be posted even from the user-interface system.
typedef Bool32 (*UIProcMustPost)(const UIProcNode *node);

struct UIProcRequest {
  UIProcedure procedure;
  UIProcNode *node;
  Occurrence occurrence;  // copy of the node's occurrence
  VI *vi;                 // the VI owning the calling data space, or null
  UHandle dataSpace;      // the calling data space
  int32 stamp;            // the data space's generation word when asked
  int32 *stampAddress;    // where that word lives, or null
};

// Request types (the third argument of routine 438).
enum : int32 {
  kUIProcFileDialog = 0,
  kUIProcOneButtonAlert = 1,
  kUIProcTwoButtonAlert = 2,
  kUIProcOpenVIRef = 3,
  kUIProcPropertyNode = 4,
  kUIProcCloseRef = 5,
  kUIProcInvokeNode = 6,
  kUIProcOpenAppRef = 7,
  kUIProcDatalogPrompt = 8,
  kUIProcOpenObjRef = 9,
  kUIProcNewVIFromTemplate = 10,
  kUIProcNewVIObject = 11,
  kUIProcTypeCastRef = 12,
  kUIProcFileDialogReplace = 13,
  kUIProcMenuFirst = 14,
  kUIProcMenuLast = 17,
  kUIProcTypeCount = 18,
};
// Bit 31 of the level argument forces posting.
constexpr uInt32 kUIProcForcePost = 0x80000000u;

// Routine 438: (calling data space, node, request type, level) -> 0 the work
// is done, 1 the clump waits for the node's occurrence. A type outside
// 0..17, or one with no procedure installed, reports "invalid dialog %d",
// makes no request and answers 0.
extern "C" int32 RTPostUIProc(UPtr ds, UIProcNode *node, int32 type, int32 level);

// Installs the procedure of a request type (types 3 to 7 and 9 to 17 are
// installed by the units that own them, at their start-up); mustPost may
// be null. A null procedure removes the type's procedure.
void SetUIProcedure(int32 type, UIProcedure procedure, UIProcMustPost mustPost);

// 1 when the request's target still exists: without a VI, when there is no
// stamp address or the generation word still equals the stamp; with one,
// when the VI is still valid, the data space is still one of its data
// spaces and its generation word still equals the stamp.
Bool32 RefCallTargetValid(const UIProcRequest *request);

// The request pool. Taking answers a cleared record (a new one when the
// pool is empty; null when out of memory); releasing gives it back to the
// pool or disposes it when the pool is full. Completion callbacks of
// pending procedures release the request in every case.
UIProcRequest *TakeUIProcRequest(void);
void ReleaseUIProcRequest(UIProcRequest *request);
// Start and finish steps of the pool: 0, or 2 with nothing left behind.
[[nodiscard]] MgErr InitUIProcRequests(void);
void FinishUIProcRequests(void);
// The number of records held in the pool (for checks).
int32 UIProcRequestsPooled(void);

// ---------------------------------------------------------------------
// The node records of the procedures done here (laid out by compiled code
// after the common fields). Optional long strings and paths are null when
// not wired.

// File dialogs (types 0 and 13).
struct FileDialogNode {
  UIProcNode common;
  VI *callerVI;             // the calling VI
  Path startPath;           // where the dialog starts, or null
  Path *chosenPath;         // output
  LStrHandle prompt;        // the five texts the dialog receives
  LStrHandle defaultName;
  LStrHandle pattern;
  LStrHandle patternLabel;
  LStrHandle buttonLabel;
  void *datalogTypeBase;    // a datalog record type (type table and offset), or null
  int32 datalogTypeOffset;
  int16 mode;               // 0..9
  uInt8 exists;             // output: the chosen file exists
  uInt8 useModeTable;       // flags from the mode table
  MgErr error;              // output
  int32 oldSelectionMode;   // 0, 1 or 2 when the mode table is not used
};
// The dialog flags of modes 0..9 (bit 0x400 is added), and of the three
// old selection modes.
constexpr int32 kFileDialogModes = 10;
extern const int32 kFileDialogModeFlags[kFileDialogModes];
constexpr int32 kFileDialogModeBit = 0x400;
extern const int32 kFileDialogSelectionFlags[3];

// Alerts (types 1 and 2).
struct AlertNode {
  UIProcNode common;
  VI *callerVI;
  LStrHandle message;
  LStrHandle button1;  // null: the default label
  LStrHandle button2;  // two-button alert only
  uInt8 *answer;       // two-button alert: 1 the first button, else 0
};

// The datalog conversion prompt (type 8).
struct DatalogPromptNode {
  UIProcNode common;
  VI *callerVI;
  int32 kind;  // only 0 is known
  Path path;   // the datalog file
  int32 answer;  // output: 1 convert, 0 not
};
// The engine string list of the prompt: the message (formatted with the
// path) and the first button's label.
enum : int32 { kDatalogPromptList = 701, kDatalogPromptMessage = 8, kDatalogPromptButton = 12 };
// Item item of engine string list id formatted with the path's text (%p)
// into out (a C string of at most size bytes with its NUL); the list's
// error when it has no such item, kErrNoSuchRes for an empty item.
[[nodiscard]] MgErr EngineListTextWithPath(int32 id, int32 item, Path path, char *out, int32 size);
// The string list and item of the replace prompt of type 13.
enum : int32 { kReplacePromptList = 11500, kReplacePromptItem = 7 };

// The procedures of types 0, 1, 2, 8 and 13.
int32 FileDialogProc(UIProcNode *node);
int32 FileDialogReplaceProc(UIProcNode *node);
int32 OneButtonAlertProc(UIProcNode *node);
int32 TwoButtonAlertProc(UIProcNode *node);
int32 DatalogPromptProc(UIProcNode *node);
