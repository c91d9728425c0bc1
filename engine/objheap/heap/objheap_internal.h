// What the object-heap files share: block layout, the free-list and block
// primitives, the scratch hooks of object creation and disposal, the class
// records and method slots behind dispatch, the layouts of stored fields
// that the byte-order converters walk, and the report macros that name
// each file's source.
#pragma once

#include <cstring>
#include <vector>

#include "zr/debug.h"
#include "zr/linker.h"
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/path.h"
#include "zr/resources.h"

// Reports name their source as "objheap", "objlist", "objscratch",
// "oheapmgr" or "dspace", with the reporting line. A file defines
// OH_SOURCE after its includes and ends with #undef OH_SOURCE, so that the
// files compiled together in one unit each keep their own.
#define OH_PRINTF(...) DbgMsg(OH_SOURCE, __LINE__, "", kDbgPrintf).Printf(__VA_ARGS__)
#define OH_INTERNAL(...) DbgMsg(OH_SOURCE, __LINE__, "", kDbgInternal).Printf(__VA_ARGS__)
#define OH_WARN(...) DbgMsg(OH_SOURCE, __LINE__, "", kDbgWarn).Printf(__VA_ARGS__)
#define OH_ABORT(...) DbgMsg(OH_SOURCE, __LINE__, "", kDbgAbort).Printf(__VA_ARGS__)

namespace objheap {

static_assert(sizeof(void *) == 4, "scratch words hold handles: the heap code is for i386");

constexpr int32 kHeaderSize = 56;
constexpr int32 kBlockHeader = 12;
// Block words: size, scratch (a free block's link), class id.
constexpr int32 kBlockScratch = 4;
constexpr int32 kBlockClass = 8;
constexpr uInt32 kFreeBit = 1;  // `objFreeMask`
constexpr uInt32 kPadBit = 2;   // the object is 2 bytes shorter than the data area
constexpr uInt32 kSliverWord = 5;

inline uInt8 *Bytes(ObjHeap heap) { return reinterpret_cast<uInt8 *>(*heap); }
inline uInt32 &Word(ObjHeap heap, int32 offset) { return *reinterpret_cast<uInt32 *>(Bytes(heap) + offset); }
// The heap's root object, and a word of it.
inline uInt8 *RootBytes(ObjHeap heap) { return Bytes(heap) + (*heap)->root; }
inline int32 RootWord(ObjHeap heap, int32 offset) {
  int32 v = 0;
  std::memcpy(&v, RootBytes(heap) + offset, 4);
  return v;
}
inline int32 LengthOf(uInt32 sizeWord) { return int32(sizeWord & ~3u); }
inline int32 BlockLength(ObjHeap heap, int32 block) { return LengthOf(Word(heap, block)); }
inline bool IsFreeWord(uInt32 sizeWord) { return (sizeWord & kFreeBit) != 0; }
inline int32 HeapEnd(ObjHeap heap) { return (*heap)->last + 1; }

// The block that holds a request of size bytes: size rounded up to even,
// plus the header, rounded up to 4; padded when the last rounding added 2.
// 64-bit, so that no request overflows.
struct BlockNeed {
  int64 length;
  bool padded;
};
inline BlockNeed NeedFor(int64 size) {
  const int64 c = size + (size & 1) + kBlockHeader;
  const int64 length = (c + 3) & ~int64(3);
  return {length, length != c};
}
inline uInt32 UsedSizeWord(const BlockNeed &need) { return uInt32(need.length) | (need.padded ? kPadBit : 0); }
// The object length a used block's size word records.
inline int32 ObjectLength(uInt32 sizeWord) { return LengthOf(sizeWord) - int32(sizeWord & kPadBit) - kBlockHeader; }

// True for an offset that can name an object of the heap: past the header,
// on a 4-byte boundary, inside the heap.
inline bool PlausibleObject(ObjHeap heap, int32 object) {
  return object >= kHeaderSize + kBlockHeader && (object & 3) == 0 && object <= HeapEnd(heap);
}

// `ObjHeapP` and `ObjHeapV`: the updating mark around rewrites of block
// headers and the free list.
void ObjHeapP(ObjHeap heap);
void ObjHeapV(ObjHeap heap);

// The global heap list.
void LinkObjHeap(ObjHeap heap);

// Tells ObjHeapIsObject that the heap's blocks have changed (a block taken,
// freed, resized or moved, the heap grown, its words converted), so that
// its index of objects is made again; Forget drops the index of a heap
// being disposed.
void ObjHeapLayoutChanged(ObjHeap heap);
void ObjHeapForgetLayout(ObjHeap heap);

// Takes a block for a request of size bytes from the free list (first
// fit): the block's offset, its data cleared, or 0 when nothing fits.
int32 NewOHBlock(ObjHeap heap, int32 size);
// Grows the heap so that a request of size bytes can be taken: 0 or 2.
MgErr GrowObjHeap(ObjHeap heap, int32 size);
// Marks a block free and returns it to the free list (unless the heap
// defers frees).
void DisposeBlock(ObjHeap heap, int32 block);
// Inserts a block (marked free) into the free list, merging it with free
// neighbours and slivers: 0, or 1 for a block that does not fit the heap.
int32 InsertFreeOHBlock(ObjHeap heap, int32 block);
// Unlinks a listed free block whose list predecessor is prev (0: the
// head).
void UnlinkFreeBlock(ObjHeap heap, int32 prev, int32 block);
// The listed free blocks just below and just above block (0 when none),
// walking the list from its head. The walk stops at an entry outside the
// heap (kOutside) or at a link that does not ascend (kDisordered), keeping
// what it found before.
enum class FreeListWalk { kSound, kOutside, kDisordered };
FreeListWalk FreeNeighbours(ObjHeap heap, int32 block, int32 *below, int32 *above);

// Scratch hooks of object creation and disposal.
// Sets a new (or moved) object's scratch cell when the heap's flags ask.
void InitNewObjectScratch(ObjHeap heap, int32 object);
// Frees the object's value stack when the heap holds two or more levels.
void ReleaseObjectScratch(ObjHeap heap, int32 object);
// Frees the heap's reservation stack and every value stack (a heap
// disposed while reservations are open).
void DisposeScratchStacks(ObjHeap heap);

// ---------------------------------------------------------------------
// Classes and methods

// A method: every slot is called with the same seven words (the heap, the
// object and five further arguments, of which a slot uses as many as it
// takes; the dispatcher passes 0 for the rest).
typedef int32 (*ObjMethod)(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3, ObjArg a4, ObjArg a5);

constexpr int32 kMethodSlots = 149;
constexpr int32 kBaseSlots = 146;  // slots 0 to 145: every class

// Slots whose default is not the plain 0 (the dispatchers name their
// slots by number).
enum : int32 {
  kSlotClassInfo = 0,       // the class-info record, not a method
  kSlotReturnsOne = 2,
  kSlotControllerStub = 14,  // replaced by the data controllers only
  kSlotReturns53 = 46,
  kSlotReturnsMinusOne = 47,
  kSlotEditSelection = 64,  // forwards to slot 65
  kSlotClearsThird = 108,
  kSlotStandardize = 132,
  kSlotSetHidden = 141,
};

// A class: its class-info record (slot 0) and its method table. Slots at
// and beyond slotCount hold a method that reports the misuse.
struct ObjClass {
  ClassInfo info;
  int32 slotCount;  // 146, 148 (descendants of "DataDisplayObject") or 149 (clusters)
  ObjMethod methods[kMethodSlots];
};

// The class of an id; NULL for an id outside the table or an empty entry.
const ObjClass *ClassRecord(int32 classId);
// The class dispatch uses for an id of 0 to 306, unchecked: an empty entry
// gives a record of the bare defaults, so that an object disposed in the
// middle of an operation (class 0) does no harm.
const ObjClass &DispatchClass(int32 classId);
inline const ObjClass &ClassOfObject(ObjHeap heap, int32 object) {
  return DispatchClass(int32(Word(heap, object - kBlockHeader + kBlockClass)));
}

// The shared default methods, by what they do.
int32 MethodReturnsZero(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 MethodReturnsOne(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 MethodReturns53(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 MethodReturnsMinusOne(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
// Slot 14: an internal warning; only the data controllers replace it.
int32 MethodNeverCalled(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
// Slot 108: stores 0 through its third argument (a1).
int32 MethodClearsThirdArgument(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
// Slot 141: stores 0 through its sixth argument (a4).
int32 MethodClearsSixthArgument(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
// Slot 64: dispatches slot 65 on the same object.
int32 MethodForwardsToEditSelectionCore(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
// A slot the object's class does not have (146 to 148 called on the
// wrong kind of object): an internal warning, 0.
int32 MethodAbsentSlot(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);

// ---------------------------------------------------------------------
// Stored fields: what the byte-order converters of objects and private
// data records walk. A layout names fixed runs of fields, at most one
// counted table, at most one list of strings and at most one field whose
// place is read from the data. Fixed fields are converted only when they
// lie wholly inside the data; a count, length or place read from the data
// that reaches past its end refuses the data (74).

// count fields of width bytes (2, 4 or 8) from offset, converted when the
// data's length is between minLength and maxLength.
struct FieldRun {
  uInt16 offset;
  uInt8 width;
  uInt8 count;
  uInt16 minLength = 0;
  uInt16 maxLength = 0xFFFF;
};

// A count (width 1: a byte, never swapped; 2 or 4: a signed number) and as
// many entries from firstEntry, each a row of fields of the given widths.
struct CountedTable {
  uInt16 countOffset = 0;
  uInt8 countWidth = 0;  // 0: the layout has no table
  uInt16 firstEntry = 0;
  uInt8 fieldWidths[10] = {};
};

// Strings {i32 length, bytes padded to a multiple of 4} from firstString:
// fixedCount of them, or as many as the i32 count at countOffset says.
struct StringList {
  bool present = false;
  bool counted = false;
  uInt16 countOffset = 0;
  uInt16 firstString = 0;
  uInt8 fixedCount = 0;
};

// One i32 at base + (the byte at placeByte rounded down to a multiple of 4).
struct PlacedField {
  bool present = false;
  uInt16 placeByte = 0;
  uInt16 base = 0;
};

struct StoredLayout {
  const FieldRun *runs = nullptr;
  uInt8 runCount = 0;
  CountedTable table;
  StringList strings;
  PlacedField placed;
};

// Converts the fields of a layout in length bytes of data: towards machine
// order (counts converted before they are read) or towards stored order
// (counts read before they are converted). 0 or kErrBadData.
[[nodiscard]] MgErr ConvertStoredFields(const StoredLayout &layout, uInt8 *data, int32 length, bool toMachine);

// The byte-order converters of objects, one per class that has fields of
// its own; each converts its class's fields, then those of the class it
// names next.
enum class ObjConverter : uInt8 {
  kNone,
  kGrouperObject, kDataDisplayObject, kCosmetic, kNumericLabel, kSelLabel, kMultiLabel, kBigMultiLabel,
  kMultiCosmetic, kBigMultiCosmetic, kAnnex, kWizardData, kPage, kScale, kGridPart, kNumeric, kSlide, kKnob,
  kColorBox, kRing, kCluster, kFrontPanel, kRadioButtons, kRefNum, kTypeDefinition, kPath, kComboBox, kTag,
  kTimeStamp, kPlugInControl, kPicture, kGraphChart, kPixmap, kArray, kTable, kListbox, kTableControls,
  kBaseListboxControl, kListboxControl, kTreeControl, kTabControl, kTabArray, kSubPanelControl,
  kConnectorPane, kDataController, kFrontPanelDataController, kList, kCLStrObject, kObjHeapHdrExtension,
  kTypeDescriptor, kCount
};
// Converts an object with a converter and those it names next: 0,
// kErrBadData for a count past the object's end or a damaged type
// descriptor, kErrArg for a direction other than 0 (stored objects are
// only read).
[[nodiscard]] MgErr StandardizeObjectWith(ObjConverter converter, ObjHeap heap, int32 object, int32 direction);

// ---------------------------------------------------------------------
// The linker's shared state (zr/linker.h): the buckets that hold the
// publics of each name hash and the references waiting for one.
struct LinkBucket {
  PtrList<LinkObj *> publics;
  PtrList<LinkRef *> waiting;
};
// The bucket of an index, NULL before InitLinker.
LinkBucket *LinkBucketAt(int32 index);
// The class a public of the reference's class has ('ZRPR', 'POLY': 'ZRIN').
uInt32 LinkPublicClassFor(uInt32 refClass);
// 'ZRIN' matches 'POLY' and 'ZRPR' either way; other classes themselves.
bool LinkClassesMatch(uInt32 refClass, uInt32 publicClass);
// 'ZRIN', 'ZRCC', 'ZRPR', 'POLY': classes that name a VI.
bool LinkIsVIClass(uInt32 linkClass);
// A public of value under any name, of the class (for a VI: of any class
// that names a VI); NULL when there is none.
LinkObj *LinkFindPublicOf(const void *value, uInt32 linkClass);
// The four characters of a class as a C string.
void LinkClassText(uInt32 linkClass, char out[5]);
// The gLinkHeap list's entries and count (the heap may move on allocation).
int32 *LinkListEntries(int32 list);
int32 LinkListCount(int32 list);
// A new empty gLinkHeap list, 0 without memory; appending one word: 0 or 2.
[[nodiscard]] int32 LinkNewList(void);
[[nodiscard]] MgErr LinkListAppend(int32 *list, int32 word);
void LinkListRemoveAt(int32 list, int32 index);
// A copy of the qualifier in gNameHeap; 0 for none, or with *failed set
// when it could not be made.
[[nodiscard]] int32 LinkCopyQualifier(const TypeDesc *qualifier, bool *failed);
// Gives a qualifier block the descriptor's bytes, resizing or making it:
// false without memory (the block unchanged).
[[nodiscard]] bool LinkReplaceQualifier(int32 *block, const TypeDesc *qualifier);
// Copies path (NULL: nothing) into the held path, made when missing:
// false without memory.
[[nodiscard]] bool LinkSetPath(Path *held, Path path);
// Frees a reference (its name, path, offsets, qualifier) after it left
// every list.
void LinkFreeRef(LinkRef *ref);
// Disposes a public that no client holds any more, when its class lives
// only through its clients (subroutines, libraries, functions, script
// tables); publics of VIs, data spaces and panel heaps go with the VI.
void LinkDisposeUnusedTarget(LinkObj *pub);
// The VI a public stands for ('ZRIN', 'ZRCC': the VI; 'VIDS': the data
// space's VI; 'FPHP': the heap's owner), or NULL.
VI *LinkOwnerVI(const LinkObj *pub);
// The data space a 'VIDS' owner stands for: a clone, or the public's value.
UHandle LinkOwnerDS(const LinkRef *ref, void *ownerValue);
// A data-space slot lies in 336 .. size - 4, or at 208 for a subVI's data
// space.
bool LinkDSSlotValid(UHandle ds, int32 offset, bool subVISlot);
// Marks a reference, its owner and the owner's VI bad (the VI cannot run).
void LinkMarkBad(LinkRef *ref);
void LinkSetUnboundFunction(void);
// The subVI call check of a caller bound to a callee; the relation is
// recorded when the call is sound.
void LinkCheckCall(LinkRef *ref, VI *caller, VI *callee);
// Undoes what LinkCheckCall recorded, or breaks a caller whose reference
// was never bound.
void LinkUncheckCall(LinkRef *ref, VI *caller);
// Binds the panel objects at the reference's offsets (or offset number
// index) to the target VI; the binding lasts as long as the reference's.
// An object whose VI would contain the panel's own VI is bound as none.
void LinkBindPanelObjects(LinkRef *ref, LinkObj *target, int32 index);
// Unbinds the panel objects at the reference's offsets (or offset number
// index).
void LinkUnbindPanelObjects(LinkRef *ref, int32 index);
// A data-space clone of a reentrant callee for one caller slot,
// entered into the callee public's clone list with the callee's own links
// patched into it; NULL when it could not be made (the alert is shown).
UHandle LinkMakeClone(LinkObj *calleePublic);
// Takes a clone out of the public's clone list, unpatches its links and
// disposes it.
void LinkDisposeClone(LinkObj *calleePublic, UHandle clone);
// The engine's check that a library is its maker's own: every library
// passes.
bool LinkLibraryPasses(LinkObj *library);
// A 'ZRSB' reference held by a 'ZRSB' public: the callee's entry written
// into (or cleared from) the caller's block at each offset.
void LinkPatchSubrIntoSubr(LinkRef *ref, LinkObj *target, int32 index, void *ownerValue);
void LinkUnPatchSubrFromSubr(LinkRef *ref, int32 index, void *ownerValue);
// Disposes a 'ZRSB' public with its subroutine (DisposeSubrRecord).
void LinkReleaseSubroutine(LinkObj *pub);

// Loading items by class.
// The path where a load looks for name: without a link path the bare
// name (relative); a relative link path of more than one component placed
// in the owner's folder; any other link path copied with its symbolic
// folder resolved. A new path, NULL without memory.
Path LinkResolveLoadPath(ConstPStr name, Path ownerPath, Path linkPath);
// Shows item of the engine's load alerts (string list 14545), formatted
// with the path when given, else with the name; nothing in silent mode.
void LinkLoadAlert(int32 item, ConstPStr name, Path path = nullptr);
// Tells the load progress that name is being loaded (action 1), unless
// loadFlags has 0x80 or no "corelib" folder stands beside the engine: the
// answer, -1 when nothing was asked.
int32 LinkReportLoading(ConstPStr name, Path path, uInt32 linkClass, int32 loadFlags);
// The VIs embedded in a VI file (its 'VINS' list), loaded before it.
// Loads each listed instance under the instance name made of the caller's
// name (without extension) and the id, in the folder of the caller's
// path: 1 when every one loaded (or none is listed), else the first other
// status (the others are still tried). *loaded gets the names of those
// that loaded.
struct LinkInstanceNames {
  std::vector<std::vector<uInt8>> names;
};
int32 LinkLoadInstances(ResRefnum caller, Path callerPath, ConstPStr callerName, const std::vector<int32> &ids,
                        LinkInstanceNames *loaded);
// Closes the instances of that list still in memory, looked up by name
// (a caller's failed load may have taken some with it already).
void LinkCloseInstances(const LinkInstanceNames &loaded);
// Gives every memory-only subVI of vi a fresh instance name: the caller's
// name without extension and an instance id that no linker name uses.
void LinkRenameMemoryOnlySubVIs(VI *vi, ConstPStr callerName);
// The loaders of external libraries ('XLib') and their functions
// ('XFun'): the load status, the public made on success.
int32 LinkLoadLibrary(ConstPStr name, Path ownerPath, Path linkPath, const TypeDesc *qualifier);
int32 LinkLoadFunction(ConstPStr name, Path ownerPath, Path linkPath, const TypeDesc *qualifier);
// The script table of the script server of that file name ('SFTB'): 1
// with its public made, 0 for a server that does not load. Release frees
// a table with its server's library.
int32 LinkLoadScriptTable(ConstPStr name, const TypeDesc *qualifier);
void LinkReleaseScriptTable(void *table);
// Writes the subroutine's code (size bytes) into the temporary resource
// file under the next free id and its name, and keeps the id in the
// record: 0, or the error (the record keeps what was written).
[[nodiscard]] MgErr SubrKeepCopy(SubrRecord *record, const uInt8 *code, int32 size, ConstPStr name);

}  // namespace objheap

// ---------------------------------------------------------------------
// Finding VI files: what the search steps share.
namespace findvi {

// loadAlwaysSearches (read once, default true); tests read it again.
bool LoadAlwaysSearches();
void ResetLoadAlwaysSearches();
// Adds a copy of the name to the missing-name set while loadAlwaysSearches
// is true.
void AddMissingVIName(ConstPStr name);
// Puts a copy of the folder (with "*" when "<foundvi>" is recursive) at the
// front of the found-folders list.
[[nodiscard]] MgErr AddFoundVIFolder(Path folder);
Path FoundVIFolder(int32 index);  // owned by the list

// What one search step was asked for and what it found.
struct Search {
  ConstPStr name;
  uInt32 type;
  int32 permission;
  ResRefnum file = 0;   // out: the opened file
  int32 inLibrary = 0;  // out
  Path found = nullptr; // out: a new path naming the file (the caller destroys it)
};
// Tries one folder (a real folder, or else a VI library standing as one):
// 2 found and open, 0 not, or a progress answer 3 to 6 when checkProgress
// is set.
int32 TryVIFolder(Path folder, Search *search, bool checkProgress);
// The folder, then its libraries and subfolders depth first; links that
// lead back to an ancestor are skipped.
int32 SearchVIFolderRecursive(Path folder, Search *search, bool checkProgress);

// Opens the file at path read-only, in a folder or inside a VI library
// standing as one, with its file type: 0, 7 when its folder is neither, or
// the opener's error.
[[nodiscard]] MgErr OpenVIFileReadOnly(Path path, ResRefnum *file, uInt32 *type);
// The connector-pane type map ('CPTM' 0) of an open VI file, checked and
// brought from the layout of the engine version that saved it to machine
// order: 0 with a new AZ handle in *map, 7 when there is none, 74 for a
// damaged map, or the error of reading the file's version.
[[nodiscard]] MgErr ReadStoredConnectorPaneMap(ResRefnum file, UHandle *map);

}  // namespace findvi

// ---------------------------------------------------------------------
// Reading a VI's information resources: stored forms checked against the
// resource that holds them.
namespace viinfo {
// The resource, detached (the caller owns the AZ handle); NULL when absent
// or on any error.
UHandle Detached(ResRefnum file, uInt32 type, int32 id);
// A stored long string {u32 big-endian length, bytes} as a new AZ handle
// {i32 length, bytes}: 0, 15 when absent, 74 for a length past the
// resource's end, 2.
MgErr ReadLongString(ResRefnum file, uInt32 type, int32 id, UHandle *out);
// A stored path in flat form: 0, 15 when absent, 74 for a damaged one.
MgErr ReadFlatPath(ResRefnum file, uInt32 type, int32 id, Path *out);
}  // namespace viinfo

// ---------------------------------------------------------------------
// The VI loader: what its steps share.
namespace viload {

// The id of a VI's resources in its file, named by the VI's name; 0
// without one.
int32 VIResourceId(ResRefnum file, ConstPStr name);

// Load error codes (gZRLoadErrorCode).
enum : int32 {
  kLoadErrNotCompiled = 1,
  kLoadErrPanelLinks = 2,
  kLoadErrPanelHeap = 3,
  kLoadErrSettings = 8,
  kLoadErrTooNew = 9,
  kLoadErrTooOld = 10,
  kLoadErrConnPane = 12,
  kLoadErrIcon = 13,
  kLoadErrDataSpaceMap = 14,
  kLoadErrDefaultData = 15,
  kLoadErrDataSpaceLinks = 16,
  kLoadErrVILinks = 17,
  kLoadErrUnboundFunction = 21,
  kLoadErrPlatform = 22,
  kLoadErrMemory = 23,
  kLoadErrHeapHook = 26,
  kLoadErrFileChanged = 28,
  kLoadErrPanelTypes = 29,
  kLoadErrRunTimeMenu = 31,
  kLoadErrBindings = 32,
  kLoadErrRetrieval = 33,
};
// How far the teardown of a failed load goes.
enum : int32 { kStageStart = 0, kStageSettings = 1, kStageDataSpace = 2, kStageSubVIs = 3 };

// One load in progress.
struct Load {
  Path path;          // owned by the loader until the VI record holds it
  uInt32 flags;
  ConstPStr name;
  ResRefnum file;
  int32 inLibrary;
  VI *vi = nullptr;
  int32 stage = kStageStart;
  int32 status = 2;   // the load status
  bool fileOpen = true;  // the file is open and the loader still has to close or hand it back
  // Presence bits of the settings, kept aside (step 8).
  bool hasCode = false;
  bool hasDataSpaceMap = false;
  bool hasBindings = false;
  bool reentrant = false;
  bool headerMismatch = false;
  bool renamed = false;      // 'LIvi' names another name than the file's
  bool purgeRaised = false;
  UHandle dsLinks = nullptr;  // 'LIds', detached
  UHandle viLinks = nullptr;  // 'LIvi', detached

  bool RemoteCopy() const { return (flags & 0x4000) != 0; }
  bool Dialog() const { return (flags & 0x1000) != 0; }
  bool WithoutCode() const { return (flags & 0x2000) != 0; }
};

// Sets the load error (0 when the loader must stop): always false, so a
// step can end with `return Fail(code)`.
bool Fail(int32 loadError);

// The steps; each answers false after it set the load error.
// Settings: 'ZRSR' or else 'ZRIN', the version check, the file's date and
// the normalised flag words (steps 4 to 10).
bool ReadSettings(Load &load);
// Link-info names (step 12): true when the block's first section names
// another name than the VI's (letter case aside).
bool LinkInfoNameDiffers(UHandle block, ConstPStr name);
// Step 12: notes (and marks the VI modified) when 'LIvi' names another
// name than the file's.
void CheckLinkInfoNames(Load &load);
// A link-info resource of the VI, detached, its name rewritten after a
// rename, and checked whole: 0, the resource manager's error (15 when
// absent), 2, or 74 for a block that does not read or has a section that
// names another name than the VI's.
[[nodiscard]] MgErr DetachLinkInfo(Load &load, uInt32 type, UHandle *out);
// 'CPTM', 'DSTM', 'DFDS' and 'VICD' (steps 14 to 19).
bool ReadTypeMapsAndCode(Load &load);
// Links of the data space, the panel heap, tags, 'LIvi', 'DsEL', subVIs,
// activation and listing (steps 20 to 32).
bool LinkAndActivate(Load &load);
// The failure path's teardown by stage (step 33).
void TearDown(Load &load);
// Closes the file through the installed close procedure when the loader
// still holds it and owns it.
void CloseLoadFile(Load &load);

// Reads a resource of the VI's file into a detached handle: 0, the
// resource manager's error (15 when absent) or 2.
[[nodiscard]] MgErr ReadDetached(ResRefnum file, uInt32 type, int32 id, UHandle *out);

}  // namespace viload
