// The VI record: one per VI in memory, whether loaded from a file or made
// empty by NewVICore. Its front-panel heap's root record names it (the
// owner word), and it caches the position of its instrument type record in
// the type manager, so that finding a type ID's descriptor costs a fixed
// number of steps.
//
// The VI list (the "test set") links the records of every VI loaded from a
// file and of the kinds 2, 4, 6, 7, 8, 9 and 10 made by NewVICore, callees
// before callers. A VI is disposed once nothing holds it: no open panel
// window, its purgeability counter at 0, no callers and no proxy callers.
// Everything here runs on the main thread, except the purgeability
// counter, which any thread may change.
#pragma once

#include <atomic>

#include "zr/draw.h"
#include "zr/lists.h"
#include "zr/objheap.h"
#include "zr/path.h"
#include "zr/resources.h"
#include "zr/types.h"

struct LinkerName;
struct VICode;
class ObjTags;
class VITagList;

// VI kinds (the kind field).
enum : int16 {
  kVIKindPanelOnly = 0,  // dialog panels: own data space, not listed
  kVIKindUnlisted = 1,
  kVIKindTopLevel = 2,  // window bookkeeping, blink timer
  kVIKindClipboard = 3,  // gClipVI: not listed
  kVIKindSubVI = 4,
  kVIKindPanelOnlyOwnDS = 5,  // not listed
  kVIKindControl = 6,  // a custom control (file type 'ZRCC')
  kVIKindOther = 7,
  kVIKindProxyCaller = 8,  // no panel heap, shared code
  kVIKindProxy = 9,  // no panel heap, shared code
  kVIKindTopLevelAlt = 10,  // a top-level VI like kind 2
  kVIKindLast = 10,
};

// viFlags bits.
enum : uInt32 {
  kVIBadSubVI = 0x4,          // a subVI call is unbound, recursive or mismatched, or a link has a bad offset
  kVISubVIBad = 0x8,          // a subVI has no runnable code
  kVISubVIBusy = 0x10,        // a subVI runs at top level or cannot be entered
  kVIBadControl = 0x400000,   // a control (type definition) is unbound or does not match
  kVIReentrant = 0x20,
  kVIShowPanelOnOpen = 0x400,
  kVIClipboard = 0x2000,
  kVIRunWhenOpened = 0x4000,
  kVICompileBad = 0x10000,  // `compileBadMask`: no runnable code
  kVIBadCodeFlags = 0x90000,  // no runnable code: activation found a bad entry in the code block
  kVISubroutine = 0x20000,
  kVIPanelScaling = 0x4000000,
  kVIKeepsClosedUnmarked = 0x80410007,  // any of these keeps a closed VI from being marked closed
};
// viFlags2 bits.
enum : uInt32 {
  kVI2CallsChecked = 0x100,  // every subVI call passed the linker's check
  kVI2ClearIndicatorsWhenCalled = 0x1000000,
  kVI2NoWindowCount = 0x4,  // its open panel does not count in the purge sweep's window test
  kVI2Template = 0x20,
  kVI2ReadOnly = 0x2000,
  kVI2PolyCompanion = 0x10000,
  kVI2Polymorphic = 0x80000,
  kVI2MemoryOnly = 0x10000000,
  kVI2CreationSwitch = 0x20000000,
  kVI2RemoteCopy = 0x40000000,
};
// viFlags3 bits.
enum : uInt32 {
  kVI3InLibrary = 0x20,
  kVI3HiddenTopLevel = 0x40,  // closed with the last window
  kVI3BeingDisposed = 0x100,
  kVI3KeepInMemory = 0x2000,
};
// instrState bits.
enum : uInt32 {
  kInstrPanelDecision = 0x800,  // a panel-data decision is pending
  kInstrNoOwnDataSpace = 0x1000,
  kInstrCompileNeeded = 0x2000,
  kInstrDebugging = 0x200,
  kInstrNeedsCompiling = 0x200000,
  kInstrClosed = 0x800000,  // no window, kept in memory
  kInstrVisited = 0x40000000,  // visited by MarkTreeMembers
  kInstrMarked = 0x80000000,  // marked by MarkTreeMembers
};
// Execution states (the low 4 bits of execState) that count as running.
enum : int32 { kExecStateBad = 0, kExecStateIdle = 1, kExecStateRunTopLevel = 2, kExecStateRunning = 6 };
bool ExecStateIsRunning(int32 execState);

// The 28-byte record of a top-level VI (kinds 2 and 10).
struct VITopLevelFileRecord {
  Path path;
  UHandle stringList;  // a copy of the engine's default string list
  UHandle first;
  UHandle second;
  uInt32 kept16;       // read from the file, as stored
  UHandle controlMap;  // the datalog's control map: {i16 count, count x u16}
  uInt32 kept24;
};
static_assert(sizeof(VITopLevelFileRecord) == 28);

// One watcher of a VI's panel (zr/panel_observers.h): the VI's own local
// observer, or a remote panel client's.
struct PanelObserver {
  int32 kind;          // who holds control of the panel: 0 to 4
  Bool32 active;       // receives the panel's messages: a remote client
  Bool32 controlling;  // the controlling side: the local observer
  void *connection;    // a remote client's; null for the local observer
};

// The observers of a VI's panel, the head first. The list is made with
// its first observer, so a VI without observers holds no memory for them.
class PanelObserverList {
 public:
  PanelObserverList() = default;
  ~PanelObserverList();
  PanelObserverList(const PanelObserverList &) = delete;
  PanelObserverList &operator=(const PanelObserverList &) = delete;
  int32 Count() const;
  PanelObserver *At(int32 index) const;
  // Stores observer before index (-1 or Count(): at the end): 0, 1 for an
  // index outside, or 2 without memory (the list unchanged).
  [[nodiscard]] MgErr Insert(const PanelObserver &observer, int32 index);
  Bool32 RemoveAt(int32 index);

 private:
  PtrList<PanelObserver> *list_ = nullptr;
};

struct VI {
  VI();
  virtual ~VI();
  VI(const VI &) = delete;
  VI &operator=(const VI &) = delete;

  // Identity and file.
  LinkerName *name = nullptr;  // one reference held
  Path path = nullptr;         // null for a VI without a file
  uInt32 viSignature[3] = {0, 0, 0};  // from the VI's settings; copied into its link objects and references

  // Flag words.
  uInt32 viFlags = 0;
  uInt32 viFlags2 = 0;
  uInt32 viFlags3 = 0;
  int16 windowKind = 0;  // 13, 14 or 60 at creation
  int16 kindCode = 0;    // 188 for kinds 4 and 6, 189 for 5, 1 for 10
  uInt32 instrState = 0;
  int32 execState = 0;  // low 4 bits: the execution state
  int16 priority = 0;
  int16 kind = 0;
  int32 execSystem = -1;
  int16 windowAttributes = 0;

  // What the VI holds.
  ObjHeap fpHeap = nullptr;     // the 'FPHP' heap; null while not loaded and for proxies
  int32 panelList = 0;          // the panel's object list (class "List") in fpHeap
  int32 blinkList = 0;          // the blink timer's list (kinds 2 and 10)
  UHandle panelAux = nullptr;   // the 56-byte auxiliary panel record (kinds 2, 3, 4, 6, 7)
  VICode *code = nullptr;       // in code memory, its first word the run address; shared, not owned, by kinds 8 and 9
  UHandle dataSpace = nullptr;  // the main data space
  UHandle stateHandle = nullptr;  // the 4-byte AZ handle made at creation
  UHandle dsTypeDesc = nullptr;   // DS handle: the data-space type descriptor
  UHandle cookieHandle = nullptr;
  UHandle linkInfo = nullptr;
  UHandle connPane = nullptr;     // DS handle: the connector-pane type map ('CPTM'), machine order
  ImageID icon = 0;
  ResRefnum openResFile = 0;
  UHandle topLevel = nullptr;      // 18 bytes: a type descriptor and a handle (kinds 2 and 10)
  UHandle topLevelFile = nullptr;  // VITopLevelFileRecord (kinds 2 and 10)
  UHandle customTitle = nullptr;   // a Pascal string shown as the window title
  int32 panelWindow = 0;           // the panel's window, 0 while none is open
  int16 panelWindowCount = 0;      // the two window counters: open panel and diagram windows
  int16 diagramWindowCount = 0;
  int32 currentProxyCaller = 0;    // index+1 in proxyCallers of the caller running it, 0 for none
  int32 reservations = 0;          // reservations for calls under running top-level VIs

  // Links between VIs.
  PtrList<VI *> callers;       // filled by the linker
  PtrList<VI *> subVIs;
  PtrList<VI *> proxyCallers;  // proxy-caller VIs bound to this VI
  VI *next = nullptr;  // the VI list
  VI *prev = nullptr;

  // Changed from any thread, atomically: 0 means the VI may be purged.
  std::atomic<int32> purgeability{0};
  // Events queued or handled that keep the panel's input deferred.
  std::atomic<int32> eventLocks{0};
  // Mouse Enter and Mouse Leave of the panel: the 4080-byte mouse-tracking
  // buffer (DS pointer, owned), made by the first registration of either,
  // and whether the panel's enter/leave tracking is on.
  UPtr mouseTrackBuffer = nullptr;
  bool panelMouseTracking = false;

  // Type manager: index in its list of instrument type records.
  int32 typeRecordIndex = -1;

  // What keeps a VI without a panel updating its data space's controls.
  void *dataSharingBindings = nullptr;
  void *remotePanel = nullptr;
  PanelObserverList panelObservers;
  // The tags of the VI and of its panel objects (zr/vi_tags.h): made on
  // first use, freed by VITagsDisposeStore.
  VITagList *tags = nullptr;
  ObjTags *objTags = nullptr;

  // What loading read from the VI's file.
  uInt32 fileVersion = 0;   // the engine version that saved the VI
  int32 rsrcId = 0;         // the id of the VI's resources in its file
  int16 savedRegion = -1;   // the language/region code of the engine that saved it; -1 unknown
  uInt32 fileModDate = 0;   // the file's modification date when the load began (0: not recorded)
  // The information resources read with the panel (LoadVIInfoResources,
  // LoadFPHeapResources), owned by the record.
  UHandle description = nullptr;   // AZ long string: the VI's description
  Path helpPath = nullptr;
  UHandle helpTag = nullptr;       // AZ long string
  UHandle paneTypes = nullptr;     // AZ: the connector pane's type list, machine order
  Path runTimeMenuPath = nullptr;
  UHandle printRecord = nullptr;   // AZ: the stored print record
  // Further settings the loader reads and carries as stored.
  uInt32 viFlags4 = 0;
  uInt16 viWord1 = 0, viWord2 = 0, viWord3 = 0, viWord4 = 0;
  uInt8 viKey1[16] = {};
  uInt8 viKey2[16] = {};
  uInt32 viCount1 = 1, viCount2 = 1;
  uInt32 typeRef = 0;      // controls (kind 6) and polymorphic VIs: the type reference of their 'CPTM'
  uInt32 modFlags = 0;     // document modifications recorded (MarkVIModified)
  // A probe VI (kind 2): the number of the signal it shows; 0 for any other VI.
  int32 probeSignal = 0;
  // The VI's own reference, opened by the first node that names the VI
  // itself (0 while none); it stays open until the VI is disposed.
  uInt32 thisVIRef = 0;
};
// Releases the information resources of the VI record.
void DisposeVIInfoResources(VI *vi);

// Creating and destroying.
// A new VI of kind 0 to 10 with the name (a Pascal string; NULL: none),
// its icon unless iconId is -1, as a polymorphic VI when poly is set; NULL
// when anything fails, leaving nothing behind.
VI *NewVICore(int32 kind, ConstPStr name, int32 iconId, Bool32 poly);
// Tears a VI down completely; with unlink its link info goes too.
void DisposeInstrument(VI *vi, Bool32 unlink);
// A new panel-only VI (kind 0) for a dialog: its panel heap, or NULL.
ObjHeap NewPanelOnlyHeap(void);

// The VI list.
VI *TestSetHead(void);
VI *TestSetTail(void);
// Adds a VI after its subVIs (callers that stand before it are moved
// after it); a listed VI gives the internal warning and nothing changes.
void AddToTestSet(VI *vi);
// 1 when the VI was listed and was taken off.
Bool32 RemoveFromTestSet(VI *vi);
// 1 when vi is a listed VI.
Bool32 IsValidVI(const VI *vi);
// Disposes every VI at shutdown.
void CleanUpTestSet(int32 arg);
// Marks vi and its subVIs, depth first: the number newly marked.
int32 MarkTreeMembers(VI *vi, int32 arg, Bool32 skipPoly);
// Gives every pathless template instance on the list a name of its own,
// numbered by a counter that goes up once per call.
void RenumberTemplateInstances(void);
int32 TemplateInstanceCounter(void);

// Purging.
// purgeable TRUE releases a hold, FALSE takes one: the new count.
int32 SetPurgeability(VI *vi, Bool32 purgeable);
Bool32 VIIsPurgeable(const VI *vi);
Bool32 VIIsDisposable(const VI *vi);
// Closes the panel, resets a running VI when it may, disposes a
// disposable VI and marks any other closed: 0.
MgErr CloseInstrument(VI *vi, int32 unused1, int32 unused2, Bool32 force);
void CloseAllDisposableVIs(int32 arg);
[[nodiscard]] MgErr PostPurgeClosedVIs(void);
[[nodiscard]] MgErr PostVIPurge(VI *vi);
// What the main event procedure does for a posted purge (code 23).
void HandlePostedVIPurge(VI *vi);
MgErr AutoRunDoneRelease(UPtr vi);
MgErr AutoRunDoneClosePanel(UPtr vi);

// Opening by path: 0 with the VI, or 7. The path is disposed and *path
// cleared.
enum : int32 {
  kOpenPanel = 0x1,
  kOpenShowFront = 0x2,
  kOpenQuiet = 0x4,
  kOpenRun = 0x8,
  kOpenClosePanelAfterRun = 0x10,
  kOpenNeverRun = 0x20,
  kOpenNoProgress = 0x80,
  kOpenRemote = 0x100,
  kOpenNoSubpanelAlert = 0x400,
};
MgErr OpenInstrument(Path *path, VI **vi, int32 flags);

// Queries.
Bool32 VIIsTemplate(const VI *vi);
Bool32 VIIsMemoryOnly(const VI *vi);
Bool32 VIIsMemoryOnlySubVI(const VI *vi);
Bool32 VIOwnsDataSpace(const VI *vi, UHandle ds);
ObjHeap GetVIFPHeap(VI *vi);
// The VI's name as a Pascal string (empty when it has none).
ConstPStr VIName(const VI *vi);
// 1 when the VI or a VI that calls it, directly or through other callers,
// has the name (letter case aside): linking that subVI would make a VI
// call itself. Each VI is visited once, so a cycle of callers ends.
Bool32 VIOrCallerHasName(VI *vi, ConstPStr name);

// Saved code, copy names, instance names and window titles.
// Writes one code segment into a resource file under id and name: 'PLAT'
// ("i386"), 'ZRSB' (code) and 'LIsb' (linkInfo). With copy set copies are
// added and the caller keeps both handles; without, both belong to the
// file after the call whatever the result (one not added is disposed).
// 1 for a null handle; otherwise 0 or the first resource error.
[[nodiscard]] MgErr SaveCodeResources(UHandle code, UHandle linkInfo, int32 id, ConstPStr name, ResRefnum file,
                                      Bool32 copy);
// Removes resource (type, id) of the file; one that is not there counts
// as removed: 0 or the error.
[[nodiscard]] MgErr RemoveResource(ResRefnum file, uInt32 type, int32 id);
// "Saved   " and the VI's name without its VI extension (only the name
// without withPrefix), cut to 245 characters.
void MakeSavedCopyName(const VI *vi, PStr out, Bool32 withPrefix);
// The instance name of a VI name and a number above 0: "Instance ", the
// number in 11 characters, the name's length in 3, the name and " .vi".
// 1 (out left empty) for a number below 1, an empty name or a name too long
// for the result to stay within 255 characters.
[[nodiscard]] MgErr EncodeInstanceName(ConstPStr name, int32 number, PStr out);
// 1 with the name and number of an instance name, 0 for any other title.
Bool32 DecodeInstanceName(ConstPStr title, PStr name, int32 *number);
// The title of the VI's window into title: an empty title starts from the
// VI's custom title or name; "__" before it unless plain; the remote-panel
// suffixes of string list 27001 after it.
void MakeVIWindowTitle(const VI *vi, int32 kindCode, PStr title, Bool32 plain);
// Gives the VI's open panel window its title.
void RetitleVIWindow(const VI *vi);
// Shows a failure to load or save: the 'STR ' format formatId filled with
// arg, and item index of string list listId (see load_save_alert.cpp).
void LoadSaveErrorAlert(ConstPStr arg, int32 formatId, int32 listId, int32 helpId, int32 index, Bool32 flag,
                        uInt32 number);
// The name of the object a load or save was working on, for the alerts
// that name it (items 2 and 6); NULL forgets it.
void LoadSaveRecordObjectName(ConstPStr name);
