// Services of other subsystems that the application's main event
// procedure and idle step call. Where the subsystem is not built yet its
// least form stands in, in the subsystem's own folder: it does nothing
// beyond a debug line (alerts go to standard error), and the queries
// answer as for a subsystem with nothing open.
#pragma once

#include "zr/editor.h"
#include "zr/events.h"
#include "zr/server.h"
#include "zr/strings.h"
#include "zr/types.h"

struct VI;

// Menus of the window manager: the application menu bar's handling of an
// event (it may turn a menu key into a menu selection), and the kind of
// a registered menu (-1 for a menu that does not exist).
void DoMenuBarEvent(int32 menuId, WEventRec *event);
int32 MenuKindOf(int32 menuId);
enum : int32 { kAppMenuBarId = 4 };

// The application's menu commands: Exit (menu 25, item 0, tag 22) runs
// the quit sequence; the About box. 0 for a run-time menu's selection,
// else 1.
int32 DoAppMenuCommand(int32 menu, int32 item, int32 tag, WindHandle window);
void ShowAboutBox(void);
enum : int32 { kAppFileMenu = 25, kAppExitTag = 22 };
// Rebuilds the run-time menu of the VI.
void RebuildRunTimeMenu(VI *vi);

// Brings the application forward (a subVI's panel opened for its call).
void WActivateApp(void);

// VI document services (with SetVIWindowMenuBar of zr/editor.h): the
// menu bar of VI windows (null: the application's), key handling of VI windows, help of a menu item, the
// help window's refresh, internal diagnostic commands and the error
// dialog of a VI that stopped with an error.
int32 SetupVIMenus(VI *vi);
void HandleVIWindowKey(WEventRec *event);
void ShowMenuItemHelp(int32 menuId, int32 item, int32 byTag);
void RefreshHelpWindow(void);
void RunDiagnosticCommand(const WEventRec *event);
// The error dialog of a VI that stopped with an error: without dialog VIs
// it answers Stop, writing the error code, the VI and its chain of callers
// (joined with ", ") to standard error, aborting the VI of the data space
// without waiting, disposing the source text and resuming the caller
// element (when given). The notification's words: the caller element
// (second object), the data space, the error code (first extra word) and
// the source text, a DS long string (second extra word). Both answer the
// reply: 1 (Stop).
constexpr int32 kErrorDialogStop = 1;
struct QE;
int32 ShowVIErrorDialog(QE *caller, MgErr code, LStrHandle source, UPtr ds);
int32 ShowVIErrorDialogFor(const WEventRec *event);

// Panel data: the operating system's clipboard taken into the engine's,
// the update timer of the panel update queue, animation and blinking.
void TakeOSClipboard(void);
void HandleUpdateQueueTimer(void);
void HandleAnimationTimer(void);
void HandleBlinkEvent(int32 timerId);

// A posted file-I/O procedure of the execution engine, and the execution
// targets' answer whether a VI is active (0 when it is not).
void RunPostedFileIOProc(const WEventRec *event);
[[nodiscard]] MgErr ExecIsVIActive(VI *vi);

// The host-to-target protocol: whether a connection is active, its
// service in the idle step, its set-up, reading the next header (0, 55
// when nothing is pending, else an error that drops the connection) and
// the protocol steps that travel as VI notifications (whether this engine
// is an embedded target: RTIsEmbeddedTarget of zr/server.h).
// Non-zero while a host-to-target connection is active (exported).
ZR_EXPORT int32 RTConnectionActive(void);
void RTServiceConnection(void);
void RZRSetupConnection(int32 target);
[[nodiscard]] MgErr RTReadNextHeader(void);
void RTDisconnect(int32 notify);
// Sends the queued outgoing messages of the link when it is up; and 1 when
// the link is up with messages still queued.
void RTFlushOutgoing(void);
int32 RTHasOutgoing(void);
void RTProtocolStep(const WEventRec *event);
bool RTHostQuitsWithTarget(void);
void RTTellHostPanel(VI *vi, int32 open);
// Connections of the VI server.
int32 VIServerConnectionCount(void);

// The remote front-panel protocol: its connections' pending work, their
// count, reading and writing a connection's messages (55: nothing
// pending), remote VI events and notifications, closing a client-side
// instance, the clients' hand-over (false when the connection is gone)
// and its periodic timer.
void FPPServiceConnections(void);
int32 FPPConnectionCount(void);
[[nodiscard]] MgErr FPPReadPendingMsgsForConnection(void *connection);
[[nodiscard]] MgErr FPPWritePendingMsges(void *connection);
void FPPRemoteVIEvent(const WEventRec *event);
void FPPNotify(VI *vi, const WEventRec *event);
void FPCloseClientInstance(void *instance);
bool FPClientHandOver(void *connection, int32 subCode, void *data);
void FPPTimer(void);
// The remote observer of the VI's panel up its call chain, and the
// protocol's opening or closing of the panel on the client: open answers
// whether the caller is still to be resumed, close whether it is to be
// resumed now.
void *FindRemoteObserverUp(VI *vi);
bool FPPOpenPanelOnClient(void *observer, VI *vi);
int32 FPPClosePanelOnController(void *observer, VI *vi);
