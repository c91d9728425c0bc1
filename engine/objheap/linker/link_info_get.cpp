// Writing the link info of one public from the linker's memory: one
// section with an entry per reference. Paths go out only where a reader
// can use them: for a bound reference of a VI's public, of an external
// function, or between subroutines, and only when both the owner and the
// item have paths. An item inside one of the engine's special folders is
// written as a symbolic path ("<userlib>/...", as FMakeSymPath makes it
// for link information), so that it is found again in another
// installation; another absolute item path is written relative to the
// owner's folder (a relative one as it is), and an item on another volume
// goes without. The connector pane of a called VI is written as
// the VI has it now; a proxy call keeps its stored qualifier, since no
// proxy type is known that its cluster could be made of.
#include <vector>

#include "objheap/heap/objheap_internal.h"
#include "zr/files.h"
#include "zr/link_info.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/special_folders.h"
#include "zr/strings.h"
#include "zr/vi.h"

#define OH_SOURCE "linker"

namespace {
bool WritesPath(const LinkObj *pub, const LinkRef *ref) {
  if (!ref->target || !pub->path || !ref->target->path) return false;
  return pub->linkClass == kLinkVI || pub->linkClass == kLinkControl || ref->linkClass == kLinkFunction ||
         (ref->linkClass == kLinkSubroutine && pub->linkClass == kLinkSubroutine);
}

// The link-info form of an absolute item path: symbolic inside one of the
// special folders that link information names, else relative to the
// owner's folder; NULL when neither can be made (another volume, or a
// failure).
Path WrittenAbsolutePath(Path owner, Path item) {
  PathHolder folder(FEmptyPath(nullptr));
  Path out = FEmptyPath(nullptr);
  const bool made = folder.get() && out && FDirName(owner, folder.get()) == kErrNone &&
                    FPathCpy(out, item) == kErrNone && FMakeSymPath(out, folder.get(), kSymPathLinkInfo) &&
                    !FPathEqual(out, item);
  if (!made) FDestroyPath(&out);
  return out;
}

// The path to write for the reference, made for the writing alone, or
// NULL for none.
Path PathToWrite(const LinkObj *pub, const LinkRef *ref) {
  if (!WritesPath(pub, ref)) return nullptr;
  Path item = ref->target->path;
  if (FIsAbsPath(item)) return WrittenAbsolutePath(pub->path, item);
  Path out = FEmptyPath(nullptr);
  if (out && FPathCpy(out, item) != kErrNone) FDestroyPath(&out);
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
    (void)FDestroyPath(&path);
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

#undef OH_SOURCE
