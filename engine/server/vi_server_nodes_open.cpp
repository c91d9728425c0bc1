// The nodes that open references or make new ones: open VI reference
// (type 3), open application reference (7), open object reference (9), new
// VI from a template (10), new VI object (11) and the type cast of a
// reference (12), with their completion callbacks.
#include <atomic>
#include <cstring>

#include "server/vi_server_nodes_internal.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/files.h"
#include "zr/om_id.h"
#include "zr/vi.h"
#include "zr/vi_refs.h"

namespace {
constexpr uInt32 kOpenOptionsKept = 0x401F;
constexpr uInt32 kOpenOptionsAdded = 0x300;
constexpr uInt32 kVIFlagNeverRunsInClump = 0x100;
constexpr int32 kNameBufferSize = 512;
constexpr uInt16 kObjTypeApp = 1;

// Up only while OpenVIRefProc starts an open. It is down again when that procedure returns, even
// if the open itself is still pending.
std::atomic<int32> gOpeningVIRef{0};

// The local application's id is asked for at each call and not kept, since it exists only between
// the reference layer's start and its finish.
uInt32 AppRefId(uInt32 ref) { return ref == kRefThis ? ThisAppRefId() : ref; }

// A long string as a Pascal string (cut at 255 bytes).
void ToPStr(LStrHandle text, uInt8 *out) {
  // A null handle or an empty one gives the empty name. out needs room for 256 bytes, the length
  // byte and up to 255 characters: a text of 300 bytes gives length 255 and loses its last 45.
  const int32 length = text && *text ? LStrLen(*text) : 0;
  out[0] = uInt8(length > 255 ? 255 : length);
  if (out[0]) std::memcpy(out + 1, LStrBuf(*text), out[0]);
}

// A relative path made absolute against the folder of the calling VI's
// file, or the application's folder when the VI has none. The caller
// disposes *absolute.
MgErr AbsolutePath(Path path, const VI *vi, Path *absolute) {
  *absolute = FEmptyPath(nullptr);
  // base is scratch and is freed on every way out. *absolute may be left allocated when an error
  // is returned, so the caller disposes it whenever it is not null, not only on success.
  Path base = FEmptyPath(nullptr);
  MgErr err = *absolute && base ? kErrNone : kErrMemFull;
  // For a VI at /a/b/main.vi and the path sub/x.vi, base becomes /a/b and the result
  // /a/b/sub/x.vi. A VI whose own path is missing or relative counts as having no folder.
  if (!err) err = vi && vi->path && FIsAbsPath(vi->path) ? FDirName(vi->path, base) : FAppPath(base);
  if (!err) err = FAddPath(base, path, *absolute);
  if (base) FDisposePath(base);
  return err;
}

// ---------------------------------------------------------------------
// Open VI reference

void CopyOpenVIRef(UIProcNode *node, const VIServerPending *pending) {
  auto *n = reinterpret_cast<OpenVIRefNode *>(node);
  // An operation that answers at once has written the node's field itself. Only one that completes
  // later comes through here, with its output and error carried in the pending record.
  n->viRef = pending->value;
  n->error = pending->result;
}
void GetVIRefCallback(VIServerPending *pending, void *request) {
  CompleteNode(pending, request, "GetVIRefCallback: no occurrence", CopyOpenVIRef);
}

MgErr OpenVIRefByNode(OpenVIRefNode *n, uInt32 options) {
  const uInt32 app = AppRefId(n->appRef);
  if (n->byName) {
    uInt8 name[256];
    ToPStr(n->name, name);
    return AppOpenVIRefByName(app, name, options, 0, 0, &n->viRef, nullptr, 0);
  }
  // Only a real relative path is resolved. A null path, an absolute one or a value that is no path
  // goes on unchanged, so that the open itself gives the answer for it.
  if (!n->path || FIsAbsPath(n->path) || !FIsAPath(n->path))
    return AppOpenVIRefByPath(app, n->path, options, 0, 0, &n->viRef, nullptr, 0);
  Path absolute = nullptr;
  MgErr err = AbsolutePath(n->path, n->vi, &absolute);
  if (!err) err = AppOpenVIRefByPath(app, absolute, options, 0, 0, &n->viRef, nullptr, 0);
  if (absolute) FDisposePath(absolute);
  return err;
}

int32 OpenVIRefProc(UIProcNode *node) {
  auto *n = reinterpret_cast<OpenVIRefNode *>(node);
  // Bits 0 to 4 and bit 14 of the node's options pass, and bits 8 and 9 are always set: 0x8021
  // keeps 0x0001 and becomes 0x301.
  const uInt32 options = (n->options & kOpenOptionsKept) | kOpenOptionsAdded;
  gOpeningVIRef = 1;
  // Cleared before the open starts, so a reference left from an earlier run of the node is not
  // taken for the result of this one.
  n->viRef = 0;
  // The lambda runs inside StartOp, before this procedure returns, so it can hold the locals by
  // reference. When the answer is 1, StartOp has left n->error alone and the callback stores it
  // later.
  const int32 pending = StartOp(node, GetVIRefCallback, &n->error, [&] { return OpenVIRefByNode(n, options); });
  gOpeningVIRef = 0;
  return pending;
}

// An open by name of a VI in memory that must not be opened inside a clump.
Bool32 OpenVIRefMustPost(const UIProcNode *node) {
  const auto *n = reinterpret_cast<const OpenVIRefNode *>(node);
  if (!n->byName) return 0;
  uInt8 name[256];
  ToPStr(n->name, name);
  // An empty name is not looked up. A name that matches no VI in memory answers 0, as does an open
  // by path above.
  const VI *vi = name[0] ? FindVIByName(name) : nullptr;
  return vi && (vi->viFlags & kVIFlagNeverRunsInClump);
}

// ---------------------------------------------------------------------
// Open application reference

void CopyOpenAppRef(UIProcNode *node, const VIServerPending *pending) {
  auto *n = reinterpret_cast<OpenAppRefNode *>(node);
  n->appRef = pending->value;
  n->error = pending->result;
}
void GetZRAppRefCallback(VIServerPending *pending, void *request) {
  CompleteNode(pending, request, "GetZRAppRefCallback: no occurrence", CopyOpenAppRef);
}

int32 OpenAppRefProc(UIProcNode *node) {
  auto *n = reinterpret_cast<OpenAppRefNode *>(node);
  return StartOp(node, GetZRAppRefCallback, &n->error,
                 [&] { return NewAppRefObjByTCP(n->machine, n->port, n->timeout, &n->appRef); });
}

// ---------------------------------------------------------------------
// Open object reference

void CopyOpenObjRef(UIProcNode *node, const VIServerPending *pending) {
  auto *n = reinterpret_cast<OpenObjRefNode *>(node);
  n->objRef = pending->value;
  n->error = pending->result;
}
void GetZRObjRefCallback(VIServerPending *pending, void *request) {
  CompleteNode(pending, request, "GetZRObjRefCallback: no occurrence", CopyOpenObjRef);
}

int32 OpenObjRefProc(UIProcNode *node) {
  auto *n = reinterpret_cast<OpenObjRefNode *>(node);
  uInt8 name[256];
  ToPStr(n->name, name);
  // A local buffer for the call alone: nothing reads it afterwards, and only objRef and error
  // reach the node.
  uInt8 found[kNameBufferSize];
  return StartOp(node, GetZRObjRefCallback, &n->error, [&] { return ZRObjRefOpen(n->viRef, name, &n->objRef, found); });
}

// ---------------------------------------------------------------------
// New VI from a template, new VI object

int32 NewVIProc(UIProcNode *node) {
  auto *n = reinterpret_cast<NewVINode *>(node);
  n->viRef = 0;
  n->error = CINCopyWizardTemplate();
  // No pending record is made here, so 0 tells the caller that the node is finished, with its
  // error already set.
  return 0;
}

void CopyNewVIObject(UIProcNode *node, const VIServerPending *pending) {
  auto *n = reinterpret_cast<NewVIObjectNode *>(node);
  n->objRef = pending->value;
  n->error = pending->result;
}
void NewVIObjectCallback(VIServerPending *pending, void *request) {
  CompleteNode(pending, request, "NewVIObjectCallback: no occurrence", CopyNewVIObject);
}

int32 NewVIObjectProc(UIProcNode *node) {
  auto *n = reinterpret_cast<NewVIObjectNode *>(node);
  uInt8 name[kNameBufferSize];
  return StartOp(node, NewVIObjectCallback, &n->error, [&] {
    return NewVIObjectOp(n->owner, n->classId, n->style, n->v, n->h, &n->objRef, name);
  });
}

// ---------------------------------------------------------------------
// Type cast of a reference

void CopyTypeCast(UIProcNode *node, const VIServerPending *pending) {
  auto *n = reinterpret_cast<TypeCastRefNode *>(node);
  n->out = pending->value;
  n->error = pending->result;
}
void TypeCastRefCallback(VIServerPending *pending, void *request) {
  CompleteNode(pending, request, "TypeCastRefCallback: no occurrence", CopyTypeCast);
}

// A VI-server reference type naming an application or a VI.
bool AppOrVIRefType(const TypeDesc *td) {
  if (!td || TDCode(td) != uInt8(TypeCode::Refnum)) return false;
  const uInt8 *id = RefnumTDOMId(td);
  // The object type at offset 2 is read only once the kind shows that the id names an object. Any
  // other kind, like a null or non-refnum type, answers false and leaves the cast to
  // ZRRefTypeCast.
  if (OMIdKind(id) != kRefKindObject) return false;
  const uInt16 objectType = TDGetU16(id, 2);
  return objectType == kObjTypeApp || objectType == kObjTypeVI;
}

int32 TypeCastRefProc(UIProcNode *node) {
  auto *n = reinterpret_cast<TypeCastRefNode *>(node);
  n->out = 0;
  if (AppOrVIRefType(n->target)) {
    DPrintf("VI Ref & App Ref typecasting not done yet");
    n->error = kErrGeneric;
    return 0;
  }
  return StartOp(node, TypeCastRefCallback, &n->error, [&] { return ZRRefTypeCast(n->ref, n->target, &n->out); });
}
}  // namespace

Bool32 OpeningVIRef(void) { return gOpeningVIRef.load(); }

void InstallVIServerOpenProcs(void) {
  // Only this node has a second procedure, which decides from the node's inputs at run time
  // whether the open must be posted.
  SetUIProcedure(kUIProcOpenVIRef, OpenVIRefProc, OpenVIRefMustPost);
  SetUIProcedure(kUIProcOpenAppRef, OpenAppRefProc, nullptr);
  SetUIProcedure(kUIProcOpenObjRef, OpenObjRefProc, nullptr);
  SetUIProcedure(kUIProcNewVIFromTemplate, NewVIProc, nullptr);
  SetUIProcedure(kUIProcNewVIObject, NewVIObjectProc, nullptr);
  SetUIProcedure(kUIProcTypeCastRef, TypeCastRefProc, nullptr);
}
