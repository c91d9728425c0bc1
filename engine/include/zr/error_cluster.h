// Error clusters: compiled code reports an error by filling an error
// cluster through these routines, which compose the cluster's source text
// from the failing node's name and the chain of calling VIs.
#pragma once

#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/types.h"

// An error cluster as compiled code lays it out in a data space, packed:
// status byte (0 or 1), code (i32), source (long-string handle; null until
// a source is set, then created).
constexpr int32 kErrClusterStatus = 0;
constexpr int32 kErrClusterCode = 1;
constexpr int32 kErrClusterSource = 5;
constexpr int32 kErrClusterSize = 9;

// Kinds of the source handed to SetErrorCluster.
enum : int32 {
  kErrSourceNone = 0,         // no source: the cluster's source becomes empty
  kErrSourceLStrHandle = 48,  // a long-string handle: its contents
  kErrSourceCString = 52,     // a NUL-terminated string
  kErrSourcePString = 53,     // a Pascal string
};

// The engine's string list of error-source texts: item 1 the format that
// joins a source and the call chain, item 2 the source used when there is
// a chain and no source.
constexpr int32 kErrSourceStringList = 10008;
// The engine's diagram name list whose items name failing nodes.
constexpr int32 kDiagramNameList = 10007;

// Fills the cluster: status (non-zero becomes 1), code and the source text
// of the kind (any kind but 48, 52 and 53: none). With a call-chain context
// (the calling VI's current data space) the source becomes the source and
// the names of the calling VIs joined by "->", put together by the
// error-source format. A null cluster answers 0. Answers 2 when the source
// cannot be copied, else the result of sizing the cluster's source handle:
// when that fails, the handle keeps its length and receives the beginning
// of the source.
extern "C" MgErr SetErrorCluster(UPtr cluster, int32 status, int32 code, int32 sourceKind, const void *source,
                                 UPtr chainContext);
// The same with item `index` of the engine's diagram name list as source
// (none when the lookup fails).
extern "C" MgErr SetErrorFromStrList(UPtr cluster, int32 status, int32 code, int32 index, UPtr chainContext);
// The same, followed by " (arg %d)" when the lookup succeeded and the
// argument number is positive.
extern "C" MgErr SetErrorWithArg(UPtr cluster, int32 status, int32 code, int32 index, int32 argument,
                                 UPtr chainContext);
// With an empty or null existing source: SetErrorWithArg. Otherwise the
// text is the list item (empty when missing), " " and the detail (a Pascal
// string) when addDetail is set, then " (arg %d)" as above. With prepend
// the cluster gets the text, then a space and the existing source appended;
// without, the existing handle gets a space and the text appended and
// becomes the cluster's source (kind 48; none when it could not grow).
extern "C" MgErr SetErrorWithSource(UPtr cluster, int32 status, int32 code, int32 index, int32 argument,
                                    LStrHandle existing, UPtr chainContext, int32 prepend, int32 addDetail,
                                    ConstPStr detail);

// Item `item` of the diagram name lists of id `list` in the resource file:
// mode 0 the data name ('DNm#'), mode 1 the user name ('STR#'), mode 2 the
// user name alone or "user\n[data]" when the two differ ("???" without a
// user name); any other mode an empty text. 0 or the lookup's error.
[[nodiscard]] MgErr GetDiagramNameString(ResRefnum file, int32 list, int32 item, PStr out, int32 mode);

// Routine slot 691, with the data space of the node that reports an
// error: 0 when the automatic error dialog is to be shown, 1 when not.
// Not without the global automatic-error-handling setting; not for a VI
// run under a proxy caller (the outermost of its chain of callers is of
// kind 8) or watched by a remote panel, unless the application asks for
// the dialog whoever called; not for a VI without its own automatic
// error handling (viFlags2 0x20000000) or a subroutine VI.
extern "C" int32 ErrorDialogCheck(UPtr ds);
// The application's switches that ErrorDialogCheck reads; both start off.
void SetAutoErrorHandling(Bool32 on);
void SetErrorDialogForAnyCaller(Bool32 on);

// The routine-table slots of error clusters, the call chain and script
// nodes.
void FillErrorRoutineSlots(void **table);
