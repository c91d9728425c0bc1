// What other subsystems need of the VI server and target protocol: the
// launch options and the object references that VIs hold for scripting.
#pragma once

#include "zr/images.h"
#include "zr/objheap.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// Reads "-target", "-password", "-port", "-reset" and "-quithost" from the
// launch arguments (names without regard to case; reading stops at "--").
// The arguments are left in place.
void ReadTargetOptions(int32 argc, char **argv);

struct TargetOptions {
  bool hasTarget;
  char target[256];
  bool hasPort;
  int32 port;
  bool reset;
  bool quitHost;
};
// The options read at start-up. The password is kept apart and never
// copied into this record, so it cannot reach a log with it.
const TargetOptions *GetTargetOptions(void);
bool TargetPasswordGiven(void);

// The nesting count of VI-server operations running: no dialog may ask
// the user while one runs. An end without a begin is ignored.
void VIServerOpBegin(void);
void VIServerOpEnd(void);
int32 VIServerOpsRunning(void);
// 1 when the engine runs as the target side of the target protocol.
Bool32 RTIsEmbeddedTarget(void);
// 1 while a host is connected to this engine through the target protocol;
// the protocol sets it as its host arrives and leaves.
Bool32 TargetHostConnected(void);
void SetTargetHostConnected(Bool32 connected);

// The target layer's records of data spaces a remote target runs (a VI's
// execution record there). TargetRecordAttach makes or renews the record
// of ds for vi (0; 1 for a null VI or data space); TargetRecordOf gives a
// data space's record, null when no target runs it; TargetReleaseVIRecords
// releases every record of the VI (when it is disposed).
struct VI;
struct TargetRecord;
[[nodiscard]] MgErr TargetRecordAttach(VI *vi, UPtr ds);
TargetRecord *TargetRecordOf(UPtr ds);
void TargetReleaseVIRecords(const VI *vi);
int32 TargetRecordCount(void);

// What the panel side tells the host over a host-to-target connection,
// by the op of the target protocol: a control changed by the user (6,
// the controller's index), refresh the panel's values (58), a
// controller's show state (65: index, bits set, bits cleared), activity
// on the panel (90).
enum : int32 {
  kOpUserUpdateDCODisplay = 6,
  kOpFPHeapOpValueUpdate = 58,
  kOpFPDCOOpFlagsSet = 65,
  kOpSignalFPActivity = 90,
};
// Sends the op with its words for the VI of the data space while a
// host-to-target connection is active (RTConnectionActive). No host
// connects to this engine yet, so nothing is sent; the messages asked for
// are recorded.
void RTSendPanelMessage(UHandle dsHandle, int32 op, int32 w0, int32 w1, int32 w2);
struct RTPanelMessageRecord {
  int32 asked;
  UHandle lastDataSpace;
  int32 lastOp;
  int32 lastWords[3];
};
RTPanelMessageRecord RecordedRTPanelMessages(void);
void ResetRecordedRTPanelMessages(void);
// Whether the host side runs the VI of the data space: 0 with *flag 0
// when it does, 0 with *flag 1 when the target runs it, kNCErrClosed with
// *flag 1 when no target connection knows the VI (always, until the
// target protocol exists).
[[nodiscard]] MgErr RTVIRemoteFlags(UHandle dsHandle, int32 *flag);
// The embedded target's side (RTIsEmbeddedTarget), which this engine never
// is: a control of the data space was shown (its host redraws it); a
// synchronisation element goes back through the protocol; a chart's
// history record is registered with the host (create 1) or unregistered.
// Each does nothing and answers 0, but the element's release, which the
// target does instead of running it here: reported, kErrNotSupported.
[[nodiscard]] MgErr RTSendScheduleDCOUpdate(UHandle dsHandle, int32 index);
[[nodiscard]] MgErr RTReleaseSynchronizedQE(UHandle dsHandle, int32 element);
[[nodiscard]] MgErr RTRegisterChartHistory(UPtr ds, int32 recordOffset, int32 create);

// Bit 0 of the flags of a VI-server object type: 1 when the type names a
// panel object that object references may address; 0 for types the
// object-type table does not hold.
int32 ZRObjTypeFlag(uInt16 objectType);
// 1 for the types the object-type table holds (1 to 73 but 45).
int32 ZRObjTypeKnown(uInt16 objectType);
// An entry of the VI server's object type table: its type, the panel class
// of objects of the type (-1 none), a word no operation reads, its flags
// (bit 0 as ZRObjTypeFlag), the resource id of the icon refnum controls of
// the type show, and that icon once read (0 until then).
struct ZRObjTypeEntry {
  int16 type;
  int16 heapClass;
  int16 spare;
  uInt32 flags;
  int32 icon;
  ImageID image;
};
// The table's entry of a type, null for types the table does not hold
// (for types listed once per panel class, any one of their entries).
ZRObjTypeEntry *ZRObjTypeLookup(uInt16 objectType);
// The entry's icon, read from the engine's resource chain (an icon family)
// on first need and kept; 0 when it cannot be read (reported once).
ImageID ZRObjTypeImage(ZRObjTypeEntry *entry);
// Releases the icons the entries keep (at shutdown).
void ZRObjTypeReleaseImages(void);

// The VI-server object type of a panel object (the class code its object
// references carry). A sub kind of 1 to 4 names a sub-object (37 plot, 38
// cursor, 16440, 56 a panel sub-object); another positive sub kind is
// reported and gives 0. Objects outside a front-panel heap, and objects
// of a class without a VI-server class, have none: with complain set that
// is reported and the answer is 3, otherwise 0.
int32 GetZRObjType(ObjHeap heap, int32 object, int32 subKind, Bool32 complain);

// Resolving the object references that VIs hold for scripting: what the
// typed-data layer needs of them.
// What a resolved reference names: the object heap and the object in it.
struct ObjRefRecord {
  void *heap;
  void *object;
};

// 0 with the record of the reference, or 1055 when the id is 0 or names
// no object.
[[nodiscard]] MgErr ZRObjRefResolve(uInt32 id, ObjRefRecord *record);
// The type of the data that belongs to the panel object of the record
// (through its paired data object); null when it has none.
const TypeDesc *ObjRefPairedDataTD(const ObjRefRecord &record);

// The scripting object references a VI holds on the objects of its panel
// (object references, zr/obj_refs.h). Add lists one (0; 1 for a null VI
// or reference); Drop releases those held on an object of heap (flag 0:
// the object is being disposed); DropVI releases every one the VI holds
// (when the VI is disposed); Count tells how many the VI holds.
[[nodiscard]] MgErr ScriptingObjRefsAdd(const VI *vi, uInt32 ref);
void ScriptingObjRefsDrop(ObjHeap heap, int32 object, int32 flag);
void ScriptingObjRefsDropVI(const VI *vi);
int32 ScriptingObjRefsCount(const VI *vi);

// 1 when the VI has proxy callers other than its current one; *count gets
// how many it has.
Bool32 VIHasOtherProxyCallers(const VI *vi, int32 *count);
// 1 when the VI is the remote copy of a panel served by another engine.
Bool32 VIIsRemoteCopy(const VI *vi);
// 1 when a remote copy is under the control of its remote side.
Bool32 VIIsRemoteCopyRemoteCtl(const VI *vi);
// The remote panels served: the active observers of a VI's panel
// (zr/panel_observers.h). VIFindRemoteObserver gives the first that holds
// control (and its connection when asked), or null. ReleaseRemoteState
// drops the VI's active observers and its remote-panel record (when it is
// disposed); CloseRemotePanels does so for every VI (at shutdown);
// RemotePanelCount tells how many VIs have a remote client.
void *VIFindRemoteObserver(const VI *vi, void **connection);
void ReleaseRemoteState(VI *vi);
void CloseRemotePanels(void);
int32 RemotePanelCount(void);
// 1 when the VI's panel has an active observer (a remote client).
Bool32 VIHasActiveObserver(const VI *vi);
// A remote-panel connection's op for activity on the panel.
constexpr int32 kConnOpSignalFPActivity = 13;
// Tells the remote side of a remote-side copy that its panel saw activity:
// op 13 through the connection of its head observer (a PanelObserver's),
// with the copy's identifiers on it. Without a connection it is reported
// and nothing is sent (kErrArg); else the send's result.
[[nodiscard]] MgErr FPPSendSignalFPActivity(void *connection, const VI *copy);
// What the remote-panel server takes of a panel's values: a control shown
// with a new value (its viewers get it), a value changed on the panel
// (reported to the VI's observers that are no remote-panel connections,
// whose result is answered), and a chart's history record registered in
// the remote-panel chart tables (create 1) or taken out. No remote-panel
// server exists yet: nobody views a panel, the local observer takes no
// report, the tables are empty; each answers 0. The registrations are
// recorded (execution threads make them).
void FPPReportNewValue(VI *vi, int32 index);
[[nodiscard]] MgErr FPPReportValueChange(VI *vi, int32 index);
[[nodiscard]] MgErr FPRegisterChartHistory(UPtr ds, int32 recordOffset, int32 create);
struct FPChartRegistrationRecord {
  int32 made;
  int32 removed;
  UPtr lastDataSpace;
  int32 lastRecord;
};
FPChartRegistrationRecord RecordedFPChartRegistrations(void);
void ResetRecordedFPChartRegistrations(void);
// Closes the remote panel of a remote-side copy that is being closed. No
// remote copies are made yet: the calls are recorded.
void RemotePanelClose(VI *vi);
struct RemotePanelCloseRecord {
  int32 closed;
  VI *lastVI;
};
RemotePanelCloseRecord RecordedRemotePanelCloses(void);
void ResetRecordedRemotePanelCloses(void);
