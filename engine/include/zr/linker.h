// The linker: every loaded item that others refer to by name is a public
// link object (LinkObj), every stored reference to such an item a link
// reference (LinkRef) held by the referring item's public. Binding a
// reference to a public patches the item's address (a data space, a
// clone of it, a subroutine record, a function address, a script table)
// into the referring data space or record at each of the reference's
// offsets; disposing the public clears those slots and the reference
// waits again in its name's bucket. Main thread only; no locks.
//
// Storage, for code that reads or builds references:
// - Names are shared LinkerName records (one per name, letter case aside,
//   upper-cased with the engine's code page), compared by identity.
// - Offset lists live in gLinkHeap as object lists (class 6): an object
//   {int32 count; count x int32 offset} in machine order, named by its
//   offset in the heap. Use LinkRefOffsetCount/LinkRefOffsetAt and
//   InsertOffset; never keep a pointer into the heap across a call that
//   may allocate. The clone list of a 'VIDS' public has the same form and
//   holds data-space handles.
// - A VI reference written without offsets carries the one offset -1 (a
//   caller-callee relation only).
// - Qualifiers live in gNameHeap: one object per qualifier holding a type
//   descriptor in machine order, its leading 16-bit size word kept (the
//   stored form's W words become size 2 x W + 2 before it is handed in).
//   LinkRefQualifier/LinkObjQualifier give a pointer that stays valid
//   until the next allocation in gNameHeap.
// - Paths are the linker's own copies (disposed with their holder); a
//   reference drops its path once bound.
// - Reading link info: LinkCreatePublic for the section's owner, then per
//   entry LinkFindRef (a duplicate gets only the offsets it lacks through
//   InsertOffset, which warns about one already present) or LinkNewRef;
//   a reference whose item is missing is unpatched (ref->UnPatch(-1)),
//   which clears its slots and breaks a VI owner.
#pragma once

#include "zr/lists.h"
#include "zr/objheap.h"
#include "zr/path.h"
#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/type_desc.h"
#include "zr/types.h"

struct VI;

// ---------------------------------------------------------------------
// Linker names

// A linker name: one record per name (letter case aside), counted by its
// holders (publics, references, VI records).
struct LinkerName {
  LinkerName *next;  // next record of the same chain
  int32 count;       // holders
  PStr name;         // private copy, exactly as long as the name
};

constexpr int32 kLinkerNameChains = 751;

// The chain (and linker bucket) of a name: the ELF hash of the name
// upper-cased with the engine's code page, modulo 751.
int32 LinkerNameBucket(ConstPStr name);
// The record of name (NULL: the empty name), made with count 0 when there
// is none (the sweep is then posted); the caller takes its own reference
// (count + 1). NULL with bucket 0, and the warning "Was not able to
// allocate new LinkerName.", when it cannot be made.
LinkerName *FindOrCreateLinkerName(ConstPStr name, int32 *bucket);
Bool32 LinkerNameExists(ConstPStr name);
// Drops one reference. A record whose count reaches 0 stays in its chain
// (a new holder may take it again) until the posted sweep frees it.
void ReleaseLinkerName(LinkerName *record);
// Replaces the record's copy of its name (a name that changes only in
// letter case keeps its record and its place): 0, or 2 without memory.
[[nodiscard]] MgErr SetLinkerName(LinkerName *record, ConstPStr name);
// Removes the record from its chain and frees it.
void UnlinkAndDisposeLinkerName(LinkerName *record);
// Frees every record whose count is 0 (the posted procedure calls it).
void SweepLinkerNames(void);
// The first record of a chain (0 to 750), for walking it; NULL when empty.
LinkerName *LinkerNameChainHead(int32 chain);

// ---------------------------------------------------------------------
// Link classes (four characters, compared as their bytes in file order)

constexpr uInt32 kLinkVI = FourCharTag("ZRIN");
constexpr uInt32 kLinkControl = FourCharTag("ZRCC");
constexpr uInt32 kLinkProxy = FourCharTag("ZRPR");
constexpr uInt32 kLinkPoly = FourCharTag("POLY");
constexpr uInt32 kLinkDataSpace = FourCharTag("VIDS");
constexpr uInt32 kLinkSubroutine = FourCharTag("ZRSB");
constexpr uInt32 kLinkLibrary = FourCharTag("XLib");
constexpr uInt32 kLinkFunction = FourCharTag("XFun");
constexpr uInt32 kLinkScriptTable = FourCharTag("SFTB");
constexpr uInt32 kLinkPanelHeap = FourCharTag("FPHP");
constexpr uInt32 kLinkNone = FourCharTag("NONE");  // a load asked for by no public

// Reference and public flags.
enum : uInt32 {
  kLinkBad = 0x8,            // reference: its target has bad references, or it could not be bound;
                             // public: one of its references is bad
  kLinkUnresolved = 0x20,    // reference: waiting for a public
  kLinkLibraryChecked = 0x80,  // 'XLib' public: the library passed the check
};

// Offsets: a data-space slot lies in 336 .. size - 4 (a subVI data-space
// slot also at 208); a subroutine-record slot never in -3 .. 55, 0 = none.
constexpr int32 kLinkSubVISlot = 208;
constexpr int32 kLinkDSFirstOffset = 336;
constexpr int32 kLinkSubrHeaderFirst = -3;
constexpr int32 kLinkSubrHeaderLast = 55;
constexpr int32 kLinkRelationOnly = -1;     // the one offset of a VI reference without slots
constexpr int32 kLinkAllOffsets = -1;       // offset index: every offset
constexpr int32 kLinkRemoveAll = int32(0x80000000u);  // LinkRemoveOffset: every offset

// ---------------------------------------------------------------------
// Records

struct LinkObj;

struct LinkRef {
  LinkObj *owner;        // the public that holds the reference
  LinkObj *target;       // the public it is bound to, NULL while waiting
  LinkerName *name;      // the linked item's name, one reference held
  Path path;             // where to look for the item; dropped once bound
  int32 offsets;         // gLinkHeap object list {count, offsets}
  int32 qualifier;       // gNameHeap object (a type descriptor), 0 for none
  uInt32 signature[3];   // copied from the target when bound
  uInt32 flags;          // kLinkUnresolved, kLinkBad
  uInt32 linkClass;

  // Writes the target's item into the owner at offset number index (or
  // at every offset, kLinkAllOffsets), by the reference's class. ownerValue
  // stands in for the owner's value (a data-space clone); NULL: the
  // owner's own value. A bad offset is never written: the reference is
  // marked kLinkBad and the internal warning names the patch.
  void Patch(LinkObj *targetPublic, int32 index, void *ownerValue = nullptr);
  // Clears what Patch wrote (and undoes the caller-callee relation of a
  // subVI call) at offset number index or every offset.
  void UnPatch(int32 index, void *ownerValue = nullptr);
};

struct LinkObj {
  void *value;                  // VI ('ZRIN', 'ZRCC'), data space handle ('VIDS'), panel heap
                                // ('FPHP'), subroutine, library or function record, script table
  LinkerName *name;             // one reference held
  Path path;                    // where the item was found, or NULL
  PtrList<LinkRef *> references;  // held: the entries of its link info
  PtrList<LinkRef *> clients;     // bound to this public
  int32 cloneList;              // 'VIDS': gLinkHeap list of data-space clones; else 0
  int32 qualifier;              // gNameHeap object, 0 for none
  uInt32 signature[3];
  uInt32 flags;                 // kLinkBad, kLinkLibraryChecked
  uInt32 linkClass;
};

// ---------------------------------------------------------------------
// Subroutine records

struct ExtCodeHeader;
struct UnitAccessRec;

// A loaded subroutine code file, the value of a 'ZRSB' public: a block of
// `size` bytes whose first 56 are this header, the code after it. Offsets
// of 'ZRSB' references held by a 'ZRSB' public are positions in the
// caller's block past the header (0: none); the linker writes the
// callee's entry there. The loader of subroutine code files fills the
// record (and may use the reserved bytes).
struct SubrRecord {
  UnitAccessRec *unitAccess;  // 0: one clump at a time may run it, or NULL
  uInt32 kind;                // 4: kSubrKindCIN for code interface nodes
  int32 version;              // 8: interface version
  void *entry;                // 12: versions 1 to 3: the entry point; above: the entry table
  uInt32 callWords[3];        // 16: versions 1 to 3, set before the entry is called: 0, the message, callbacks
  int32 tempResId;            // 28: id of its copy in the temporary resource file, 0 when none
  ResRefnum tempResFile;      // 32: that file
  int32 size;                 // 36: bytes of the block, header included
  ExtCodeHeader *code;        // 40: the prepared code the entries lie in, unloaded with the record; or NULL
  uInt8 reserved[12];
};
static_assert(sizeof(SubrRecord) == 56);
constexpr uInt32 kSubrKindCIN = FourCharTag("CIN ");
constexpr int32 kSubrHeaderSize = 56;
// Entries of a version-4 table, by byte offset.
constexpr int32 kSubrTableLoad = 16;
constexpr int32 kSubrTableUnload = 24;
constexpr int32 kSubrTableUnitQuery = 28;
// The message words of versions 1 to 3.
constexpr uInt32 kSubrMsgLoad = 16;
constexpr uInt32 kSubrMsgUnload = 24;
// How the engine calls an entry point: with the record.
typedef int32 (*SubrEntryProc)(SubrRecord *record);

// A cleared record with room for codeSize bytes of code after the header,
// its size set; NULL without memory.
[[nodiscard]] SubrRecord *NewSubrRecord(int32 codeSize);
// The release of a subroutine whose public goes: a 'CIN ' subroutine
// without bad references gets its unload call; its unit-access record is
// disposed, its copy in the temporary resource file removed, its prepared
// code unloaded and the block freed.
void DisposeSubrRecord(SubrRecord *record, Bool32 hasBadRefs);

// ---------------------------------------------------------------------
// Start-up and shutdown

// The linker's heaps, created by InitLinker.
extern ObjHeap gLinkHeap;  // 'LKHP': offset lists and clone lists
extern ObjHeap gNameHeap;  // 'NAME': qualifier blocks
// Creates gLinkHeap, the 751 buckets, the name chains and gNameHeap: 0,
// or 2 with an internal warning (nothing left behind).
[[nodiscard]] MgErr InitLinker(void);
// Disposes every public left, the buckets, every name and both heaps.
void DisposeLinker(void);

// ---------------------------------------------------------------------
// Publics and references

// A new public of name and class for value: 0 (with *out); 1 when a
// public of that name and class exists already; 2 without memory. The
// qualifier (machine order, may be NULL) is copied into gNameHeap, the
// path copied; a 'VIDS' public gets its empty clone list. The public
// enters its bucket and binds every waiting reference that matches it.
[[nodiscard]] MgErr LinkCreatePublic(void *value, ConstPStr name, uInt32 linkClass, const TypeDesc *qualifier,
                                     Path path, LinkObj **out);
// The public of name and class ('ZRPR' and 'POLY' look for 'ZRIN') and,
// when value is not NULL, of that value; NULL when none.
LinkObj *FindLinkObj(ConstPStr name, uInt32 linkClass, const void *value);
// The reference of name and class held by pub, or NULL.
LinkRef *LinkFindRef(const LinkObj *pub, ConstPStr name, uInt32 linkClass);
// A new reference held by owner: unresolved, waiting in its name's
// bucket, added to the owner's references. offsets (count of them, may be
// 0) are copied into gLinkHeap; a VI-class reference with no offsets gets
// the one offset -1. The qualifier (machine order, size word included)
// is copied into gNameHeap; the path is copied. 0 with *out; 2 without
// memory (nothing is left behind).
[[nodiscard]] MgErr LinkNewRef(LinkObj *owner, uInt32 linkClass, ConstPStr name, const int32 *offsets,
                               int32 count, const TypeDesc *qualifier, Path path, LinkRef **out);
// The index of offset in the reference's list, appended when missing; an
// offset already present other than -1 gives the internal warning "Bad
// offset in InsertOffset". -1 without memory.
int32 InsertOffset(LinkRef *ref, int32 offset);
// Binds every waiting reference of the bucket whose name is pub's and
// whose class matches ('ZRIN' matches 'POLY' and 'ZRPR' either way) and
// patches it at all its offsets (once per clone of a 'VIDS' owner too).
void LinkResolveWaiting(int32 bucket, LinkObj *pub);
// Unbinds a bound reference: it leaves its target's clients, is unpatched
// and waits again in its bucket.
void LinkUnbindRef(LinkRef *ref);
// Disposes a public: its clients are unpatched and wait again, its own
// references are disposed (a target left without clients is disposed by
// its class), it leaves its bucket, releases its name and is freed.
void LinkDisposePublic(LinkObj *pub);

// Accessors. Offsets and qualifiers are read from the heaps each time.
int32 LinkRefOffsetCount(const LinkRef *ref);
int32 LinkRefOffsetAt(const LinkRef *ref, int32 index);
// The qualifier's descriptor (machine order) or NULL; valid until the
// next allocation in gNameHeap.
const TypeDesc *LinkRefQualifier(const LinkRef *ref);
const TypeDesc *LinkObjQualifier(const LinkObj *pub);
int32 LinkObjCloneCount(const LinkObj *pub);
UHandle LinkObjCloneAt(const LinkObj *pub, int32 index);
int32 LinkObjRefCount(const LinkObj *pub);
LinkRef *LinkObjRefAt(const LinkObj *pub, int32 index);
int32 LinkObjClientCount(const LinkObj *pub);
LinkRef *LinkObjClientAt(const LinkObj *pub, int32 index);
// The waiting references of a bucket (for tests and the broken-reason
// text).
int32 LinkBucketWaitingCount(int32 bucket);
LinkRef *LinkBucketWaitingAt(int32 bucket, int32 index);

// The unbound-external-function flag: set when a null function address
// was patched into a data space; the loader reads it as load error 21.
Bool32 LinkUnboundFunction(void);
void LinkClearUnboundFunction(void);

// Loads the item a reference names by its class, for a reference held
// by a public of publicClass ('NONE': a load asked for by no public): the
// load status (zr/linker_load.h). A reference that the class does not
// load from such a public (a panel heap's control, say) gets 0 and waits.
int32 LinkObjLoad(ConstPStr name, uInt32 linkClass, Path ownerPath, Path linkPath, uInt32 publicClass,
                  const TypeDesc *qualifier, int32 loadFlags);

// ---------------------------------------------------------------------
// Run-time references and renaming

// Adds offset to pub's reference of name and class, made when missing,
// loading the item when no public of it exists: 0 when bound and patched
// at the offset, 42 when the reference waits, 2 without memory.
[[nodiscard]] MgErr LinkAddRef(LinkObj *pub, int32 offset, ConstPStr name, uInt32 linkClass,
                               const TypeDesc *qualifier, Path ownerPath, Path linkPath);
// Unpatches and removes offset (kLinkRemoveAll: every offset) from pub's
// reference of name and class: 1 when the reference went with its last
// offset, else 0.
Bool32 LinkRemoveOffset(LinkObj *pub, int32 offset, ConstPStr name, uInt32 linkClass);
// Moves a public to a new name and path; clients follow it (rebind) or
// wait again. 0, or 2 without memory.
[[nodiscard]] MgErr ChangePublicName(LinkObj *pub, ConstPStr newName, Path newPath, Bool32 rebind);
// Renames a VI (newPath NULL: the path stays) and its VI, panel-heap and
// data-space publics, whose clients follow; references that wait for the
// new name are bound; with markModified the VI is marked modified
// (kLinkRenameModified). 0, or 2 without memory.
constexpr uInt32 kLinkRenameModified = 0x10000200;
[[nodiscard]] MgErr LinkRenameVI(VI *vi, ConstPStr newName, Path newPath, Bool32 markModified = 0);

// ---------------------------------------------------------------------
// Queries

// 1 and the name (out: 256 bytes) of the item that the public of name and
// class links at offset through a reference of refClass; else 0 and an
// empty name.
Bool32 LinkNameAtOffset(ConstPStr name, uInt32 linkClass, int32 offset, uInt32 refClass, PStr out);
// Adds to names, once each and depth first, every name of itemClass that
// references reach from the public of name and class (the records are not
// held: use them in the same step). 0; 1 without such a public; 2 without
// memory, with names emptied.
[[nodiscard]] MgErr LinkCollectNames(ConstPStr name, uInt32 linkClass, uInt32 itemClass,
                                     PtrList<LinkerName *> *names);

// Appends to *text (a NULL handle is made, in DS memory) why the VI
// cannot run, a line per reason from the engine's string list 14200: its
// references and its data space's that wait for their items, the same
// for bound subVIs that cannot run, else a line chosen by its flags. 0;
// 42 (with "Loaded VI doesn't have a public?") when the linker knows no
// VI or data-space public of it; 2 without memory.
[[nodiscard]] MgErr LinkBrokenReasonText(VI *vi, LStrHandle *text);

// ---------------------------------------------------------------------
// VIs and the linker

// Publishes a new VI: its VI public ('ZRCC' for a control, else 'ZRIN')
// and its panel heap's 'FPHP' public. A public whose name and class
// another VI holds is not made. 0, or 2 without memory (none left).
[[nodiscard]] MgErr LinkPublishVI(VI *vi);
// Publishes a data space that a VI took after it was published.
[[nodiscard]] MgErr LinkPublishDataSpace(VI *vi, UHandle ds);
// Disposes every public of the VI, its panel heap and its data space
// (the references bound to them wait again).
void LinkUnpublishVI(VI *vi);
// Disposes every public of one item (a VI, a panel heap, a data space),
// whatever name it was published under.
void LinkUnpublishValue(void *value, uInt32 linkClass);
// The publics of a VI, of a panel heap, of a data space.
LinkObj *LinkVIPublic(const VI *vi);
LinkObj *LinkHeapPublic(ObjHeap heap);
LinkObj *LinkDataSpacePublic(UHandle ds);
// 1 when a client of the VI's public belongs to another VI.
Bool32 LinkVIHasCallers(const VI *vi);
// Removes every reference of the VI's 'ZRIN', 'ZRCC' and 'FPHP' publics:
// 1 when all were removed.
Bool32 LinkUnlinkVIRefs(VI *vi);
// The VI found in memory by name: its 'ZRIN' public's VI, else its 'ZRCC'
// public's; NULL when neither exists.
VI *LinkFindVIByName(ConstPStr name);
// After a VI's path or connector pane changed (a template instance that
// lost its path): its publics take its path, and the qualifier of each
// client held by a VI public becomes a copy of its connector pane.
void LinkRefreshVIPublics(VI *vi);
// A VI with a nonzero viSignature (one just loaded) gives it to its
// public and every client of the public.
void LinkCopyVISignature(VI *vi);
// The VI that the panel object at offset object of heap is bound to
// through the panel's links; NULL when none, or when the object was bound
// as none because its VI would contain the panel's own VI.
VI *LinkPanelObjectVI(ObjHeap heap, int32 object);
// Switches the VI's reentrancy (viFlags 0x20) while it is idle: its
// callers' slots are unpatched under the old setting and patched again
// under the new one, so they get clones or the shared data space.
void LinkRepatchReentrant(VI *vi, Bool32 reentrant);
