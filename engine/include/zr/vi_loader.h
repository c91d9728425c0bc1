// The VI loader: one VI stored in an open resource file becomes a VI
// record with its settings, type maps, default data space, code, panel
// heap, tags and links, and the VIs it calls are loaded through its link
// info. Any failure sets one numbered load error, reports it and tears down
// exactly what was built. Main thread only.
#pragma once

#include "zr/panel_load.h"
#include "zr/path.h"
#include "zr/resources.h"
#include "zr/types.h"

struct VI;

// Load flags (other bits go through to the linker).
enum : uInt32 {
  kLoadOpenPanel = 0x1,          // open the front panel after loading
  kLoadPanelStateTwo = 0x8,      // open it in window state 2 unless 0x1 chooses state 1
  kLoadNeverOpenPanel = 0x40,
  kLoadNoProgress = 0x80,
  kLoadPanelHeap = 0x100,        // load the front-panel heap now
  kLoadDialog = 0x1000,          // a dialog: kind 0, viFlags2 exactly 4, no code and no data-space or subVI links
  kLoadWithoutCode = 0x2000,     // no "VICD", no link patching of the data space
  kLoadRemoteCopy = 0x4000,      // a remote-side copy of a VI
  kLoadNoAlert = 0x8000,
  kLoadKeepFileOpen = 0x10000,   // the caller keeps the resource file
  kLoadLinkFlagsMask = 0x80C4,   // what AddLinkInfo gets for the subVI loads
};
// What the callers pass.
constexpr uInt32 kLoadFlagsDialogManager = 0x1900;
constexpr uInt32 kLoadFlagsRemotePanel = 0x4140;
constexpr uInt32 kLoadFlagsEmbedded = 0x28000;

// Load statuses (also the linker's).
enum : int32 {
  kLoadStatusFailed = 0,
  kLoadStatusPresent = 1,
  kLoadStatusLoaded = 2,
  kLoadStatusStop = 5,
  kLoadStatusGoOn = 6,
};

// Loads the VI stored in file under name. path is owned by the loader from
// the call on (kept in the VI record, or disposed on failure). The file is
// closed by the loader unless kLoadKeepFileOpen gives it to the caller; it
// is closed exactly once on every path. inLibrary: the file lies inside a
// VI library. *viOut receives the VI or NULL; *errOut (when given) the
// MgErr of the load error, 0 on success. The load status: 2 loaded, 6
// loaded with missing items the user chose to go on without, 5 stopped by
// the user, 0 failed.
int32 LoadInstrument(Path path, uInt32 loadFlags, ConstPStr name, ResRefnum file, VI **viOut, int32 inLibrary,
                     MgErr *errOut);

// Loads the VI embedded in the caller's file as instance instanceId: it is
// written to a temporary file and loaded with kLoadFlagsEmbedded as if it
// lay in the caller's folder under instanceName; the loader closes the
// temporary file and it is removed after the load. The load status, *viOut the VI (or NULL) and
// *errOut the error; an instance that fails with an error other than 1125
// answers 6, so that its caller goes on without it.
int32 LoadEmbeddedInstance(ResRefnum caller, Path callerPath, int32 instanceId, ConstPStr instanceName, VI **viOut,
                           MgErr *errOut);

// The load error of the load running now is gZRLoadErrorCode
// (zr/panel_load.h). The MgErr of a load error: 0 for 0, 1125 for 9, 1126 for 10, 2 for 23,
// 1124 for any other.
MgErr LoadErrorToMgErr(int32 loadError);
enum : MgErr { kErrVINotLoaded = 1124, kErrVITooNew = 1125, kErrVITooOld = 1126 };

// Whether the loader sends a VI its code messages (initialising code
// pointers and data space). On by default; off runs no code of the file,
// for loads of untrusted bytes (the fuzz target).
void LoaderSetCodeMessages(bool on);
bool LoaderCodeMessages(void);

// How the loader closes the VI's resource file: by default the resource
// manager's close. The linker installs its own, which also forgets the
// file as its current VI file; NULL restores the default.
typedef MgErr (*LoaderFileCloseProc)(ResRefnum file);
void LoaderSetFileCloseProc(LoaderFileCloseProc proc);
