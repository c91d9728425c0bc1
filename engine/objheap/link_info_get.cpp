// Writing the link info of one public from the linker's memory: one
// section with an entry per reference. Paths go out only where a reader
// can use them: for a bound reference of a VI's public, of an external
// function, or between subroutines, and only when both the owner and the
// item have paths. An item inside one of the engine's special folders is
// written as a symbolic path ("<userlib>/..."), so that it is found again
// in another installation; another absolute item path is written relative
// to the owner's folder (a relative one as it is), and an item on another
// volume goes without. The connector pane of a called VI is written as
// the VI has it now; a proxy call keeps its stored qualifier, since no
// proxy type is known that its cluster could be made of.
#include <vector>

#include "objheap/objheap_internal.h"
#include "zr/files.h"
#include "zr/link_info.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/vi.h"
#include "zr/vi_search_path.h"

namespace {
constexpr char kSource[] = "linker";

bool WritesPath(const LinkObj *pub, const LinkRef *ref) {
  if (!ref->target || !pub->path || !ref->target->path) return false;
  return pub->linkClass == kLinkVI || pub->linkClass == kLinkControl || ref->linkClass == kLinkFunction ||
         (ref->linkClass == kLinkSubroutine && pub->linkClass == kLinkSubroutine);
}

// 0 when both absolute paths lie on one volume; a relative path between
// volumes would climb out of one into the other.
MgErr OnSameVolume(Path a, Path b) {
  Path volumeA = FEmptyPath(nullptr), volumeB = FEmptyPath(nullptr);
  MgErr err = volumeA && volumeB ? FVolName(a, volumeA) : kErrMemFull;
  if (err == kErrNone) err = FVolName(b, volumeB);
  if (err == kErrNone && !FPathEqual(volumeA, volumeB)) err = kErrArg;
  if (volumeA) FDisposePath(volumeA);
  if (volumeB) FDisposePath(volumeB);
  return err;
}

// The special folders a symbolic path may name, the narrower before the
// folders that hold them.
struct SymbolicFolder {
  int32 kind;
  const char *name;
};
constexpr SymbolicFolder kSymbolicFolders[] = {
    {kSpecialDirCoreLib, "<corelib>"}, {kSpecialDirUserLib, "<userlib>"}, {kSpecialDirDrvLib, "<drvlib>"},
    {kSpecialDirLibDir, "<libdir>"},   {kSpecialDirTopVI, "<topvi>"},
};

// True when item lies below folder.
bool LiesInside(Path item, Path folder) {
  PathHolder prefix(FEmptyPath(nullptr));
  if (!prefix.get() || FPathCpy(prefix.get(), item) != kErrNone) return false;
  if (FCommonPrefixPath(prefix.get(), folder) != kErrNone) return false;
  return FDepth(item) > FDepth(folder) && FPathEqual(prefix.get(), folder);
}

// The symbolic form of an absolute item path inside a special folder,
// into out: false when it lies in none.
bool SymbolicPath(Path item, Path out) {
  PathHolder folder(FEmptyPath(nullptr)), below(FEmptyPath(nullptr));
  if (!folder.get() || !below.get()) return false;
  for (const SymbolicFolder &f : kSymbolicFolders) {
    if (FEmptyPath(folder.get()) == nullptr || FGetSpecialDir(f.kind, folder.get()) != kErrNone ||
        !FIsAbsPath(folder.get()) || !LiesInside(item, folder.get()))
      continue;
    uInt8 name[16];
    CToPStr(f.name, name);
    PathHolder symbolic(FMakePath(nullptr, kPathAbsolute, name, nullptr));
    return symbolic.get() && FRelPath(folder.get(), item, below.get()) == kErrNone &&
           FAddPath(symbolic.get(), below.get(), out) == kErrNone;
  }
  return false;
}

// The path to write for the reference, made for the writing alone, or
// NULL for none.
Path PathToWrite(const LinkObj *pub, const LinkRef *ref) {
  if (!WritesPath(pub, ref)) return nullptr;
  Path item = ref->target->path;
  Path out = FEmptyPath(nullptr);
  if (!out) return nullptr;
  MgErr err = kErrNone;
  if (!FIsAbsPath(item)) {
    err = FPathCpy(out, item);
  } else if (SymbolicPath(item, out)) {
    err = kErrNone;
  } else {
    err = OnSameVolume(pub->path, item);
    Path folder = err == kErrNone ? FEmptyPath(nullptr) : nullptr;
    if (err == kErrNone) err = folder ? FDirName(pub->path, folder) : kErrMemFull;
    if (err == kErrNone) err = FRelPath(folder, item, out);
    if (folder) FDisposePath(folder);
  }
  if (err != kErrNone) {
    FDisposePath(out);
    return nullptr;
  }
  return out;
}

// A call of a bound VI carries the VI's connector pane as it is now; a
// call through a proxy, and every other entry, its stored qualifier.
const TypeDesc *QualifierToWrite(const LinkObj *pub, const LinkRef *ref) {
  const bool callerIsVI = pub->linkClass == kLinkVI || pub->linkClass == kLinkControl;
  const bool calleeIsVI = ref->linkClass == kLinkVI || ref->linkClass == kLinkControl;
  if (callerIsVI && calleeIsVI && ref->target && ref->target->value) {
    const VI *callee = static_cast<const VI *>(ref->target->value);
    if (callee->connPane && *callee->connPane) return *callee->connPane;
  }
  return LinkRefQualifier(ref);
}

// Writes (or counts) the public's section: 0 or the writer's error.
MgErr WriteSection(const LinkObj *pub, LinkInfoWriter *writer) {
  writer->BeginSection(pub->linkClass, pub->name->name, uInt32(LinkObjRefCount(pub)));
  std::vector<int32> offsets;
  for (int32 i = 0; i < LinkObjRefCount(pub); ++i) {
    const LinkRef *ref = LinkObjRefAt(pub, i);
    offsets.resize(size_t(LinkRefOffsetCount(ref)));
    for (size_t k = 0; k < offsets.size(); ++k) offsets[k] = LinkRefOffsetAt(ref, int32(k));
    Path path = PathToWrite(pub, ref);
    const LinkInfoEntryOut entry{ref->linkClass, ref->name->name, int32(offsets.size()), offsets.data(),
                                 QualifierToWrite(pub, ref), path};
    const MgErr err = writer->AddEntry(entry);
    if (path) FDisposePath(path);
    if (err != kErrNone) return err;
  }
  writer->EndSection();
  return kErrNone;
}
}  // namespace

MgErr GetLinkInfo(const LinkObj *pub, UHandle *out) {
  *out = nullptr;
  if (!pub) return kErrNone;
  LinkInfoWriter counter(nullptr, 0);
  if (MgErr err = WriteSection(pub, &counter)) {
    OH_INTERNAL("GetLinkInfo: a reference of \"%p\" cannot be written (err=%d)", pub->name->name, int(err));
    return err;
  }
  // Cleared, so that the reserved bytes of every entry are zeros.
  UHandle h = AZNewHClr(size_t(counter.Size()));
  if (!h) return kErrMemFull;
  LinkInfoWriter writer(*h, counter.Size());
  MgErr err = WriteSection(pub, &writer);
  if (err == kErrNone && (writer.Overran() || writer.Size() != counter.Size())) {
    OH_INTERNAL("GetLinkInfo overwrote mem");
    err = kErrBadData;
  }
  if (err != kErrNone) {
    AZDisposeHandle(h);
    return err;
  }
  *out = h;
  return kErrNone;
}
