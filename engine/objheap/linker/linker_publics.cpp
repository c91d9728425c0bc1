// Publics: made for an item under its name and class, entered into the
// bucket of the name, and the point where waiting references are bound.
// A public goes with its item: its clients are unpatched and wait again,
// its own references are disposed.
#include <new>

#include "objheap/heap/objheap_internal.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"

// Two lists in each name bucket drive this code: publics that can be found, and references still
// waiting. LinkCreatePublic builds a public, inserts it and calls LinkResolveWaiting, which hands
// matching references to Bind to become clients with patched offsets. LinkDisposePublic runs the
// other way and can go on to targets that lose their last client. Name records are counted, so a
// public holds one count from creation until FreePublic.
#define OH_SOURCE "linker"

namespace {
// Takes neither the bucket nor the clients and references into account, so pub must be out of its
// bucket first. It also serves half-built publics, whose clone list or qualifier may be null. The
// destructor is called by hand because the object was placed in a block from AZNewPClr.
void FreePublic(LinkObj *pub) {
  if (pub->cloneList) DisposeObject(gLinkHeap, pub->cloneList);
  if (pub->qualifier) DisposeObject(gNameHeap, pub->qualifier);
  (void)FDestroyPath(&pub->path);
  ReleaseLinkerName(pub->name);
  pub->~LinkObj();
  AZDisposePtr(reinterpret_cast<UPtr>(pub));
}

// The target public's references decide whether a client is bad: any of
// them unresolved or bad makes the client bad; none clears the target.
void MarkBadness(LinkRef *ref, LinkObj *pub) {
  for (int32 i = 0; i < pub->references.Count(); ++i) {
    if ((*pub->references.At(i))->flags & (kLinkUnresolved | kLinkBad)) {
      ref->flags |= kLinkBad;
      if (ref->owner) ref->owner->flags |= kLinkBad;
      return;
    }
  }
  // Also reached when pub has no references at all. The owner's bad flag is left alone, as another
  // of its references may have set it.
  ref->flags &= ~kLinkBad;
  pub->flags &= ~kLinkBad;
}

// Binds a reference taken off its waiting list; a client list that cannot
// grow leaves it waiting.
bool Bind(LinkRef *ref, LinkObj *pub) {
  // The step that can fail comes first, so on false the reference has not been touched and can go
  // back to waiting.
  if (pub->clients.Insert(ref, -1) != kErrNone) return false;
  ref->target = pub;
  for (int32 i = 0; i < 3; ++i) ref->signature[i] = pub->signature[i];
  MarkBadness(ref, pub);
  ref->flags &= ~kLinkUnresolved;
  (void)FDestroyPath(&ref->path);
  ref->Patch(pub, kLinkAllOffsets);
  LinkObj *owner = ref->owner;
  // Clones of a data space have storage of their own, so the patch is repeated in each.
  if (owner && owner->linkClass == kLinkDataSpace)
    for (int32 i = 0; i < LinkObjCloneCount(owner); ++i) ref->Patch(pub, kLinkAllOffsets, LinkObjCloneAt(owner, i));
  return true;
}
}  // namespace

MgErr LinkCreatePublic(void *value, ConstPStr name, uInt32 linkClass, const TypeDesc *qualifier, Path path,
                       LinkObj **out) {
  if (out) *out = nullptr;
  if (!gLinkHeap) return kErrArg;
  // The null value matches any item, so a public of this name and class blocks the call even if it
  // belongs to a different item.
  if (FindLinkObj(name, linkClass, nullptr)) return kErrArg;  // 1: present already
  int32 bucket = 0;
  LinkerName *record = FindOrCreateLinkerName(name, &bucket);
  if (!record) return kErrMemFull;
  void *memory = AZNewPClr(sizeof(LinkObj));
  if (!memory) return kErrMemFull;
  auto *pub = new (memory) LinkObj{};
  pub->value = value;
  pub->name = record;
  // Counted before the steps that can fail, because FreePublic releases the name on that path.
  ++record->count;
  pub->linkClass = linkClass;
  bool failed = false;
  pub->qualifier = objheap::LinkCopyQualifier(qualifier, &failed);
  if (!failed) failed = !objheap::LinkSetPath(&pub->path, path);
  if (linkClass == kLinkDataSpace && !failed) failed = !(pub->cloneList = objheap::LinkNewList());
  objheap::LinkBucket *b = objheap::LinkBucketAt(bucket);
  // The insertion is tested last: a public that failed earlier never enters the bucket, and
  // FreePublic has nothing to take out.
  if (failed || !pub->references.Valid() || !pub->clients.Valid() || b->publics.Insert(pub, -1) != kErrNone) {
    FreePublic(pub);
    return kErrMemFull;
  }
  if (out) *out = pub;
  // A reference that cannot be bound here stays waiting and does not turn the result into an
  // error.
  LinkResolveWaiting(bucket, pub);
  return kErrNone;
}

LinkObj *FindLinkObj(ConstPStr name, uInt32 linkClass, const void *value) {
  objheap::LinkBucket *b = objheap::LinkBucketAt(LinkerNameBucket(name));
  if (!b) return nullptr;
  linkClass = objheap::LinkPublicClassFor(linkClass);
  for (int32 i = 0; i < b->publics.Count(); ++i) {
    LinkObj *pub = *b->publics.At(i);
    if (pub->linkClass != linkClass || (value && pub->value != value)) continue;
    if (PStrCaseCmp(pub->name->name, name ? name : reinterpret_cast<ConstPStr>("")) == 0) return pub;
  }
  return nullptr;
}

namespace objheap {
// Without a name there is no bucket to pick, so every chain is searched. VI classes stand in for
// each other: a control public answers a request for kLinkVI if the value is the same.
LinkObj *LinkFindPublicOf(const void *value, uInt32 linkClass) {
  const bool viClass = LinkIsVIClass(linkClass);
  for (int32 chain = 0; chain < kLinkerNameChains; ++chain) {
    LinkBucket *b = LinkBucketAt(chain);
    for (int32 i = 0; b && i < b->publics.Count(); ++i) {
      LinkObj *pub = *b->publics.At(i);
      if (pub->value != value) continue;
      if (pub->linkClass == linkClass || (viClass && LinkIsVIClass(pub->linkClass))) return pub;
    }
  }
  return nullptr;
}
}  // namespace objheap

void LinkResolveWaiting(int32 bucket, LinkObj *pub) {
  objheap::LinkBucket *b = objheap::LinkBucketAt(bucket);
  if (!b || !pub) return;
  // The index moves only past entries that stay. With A, B, C waiting and B bound at index 1, C
  // slides to index 1 and is looked at next.
  for (int32 i = 0; i < b->waiting.Count();) {
    LinkRef *ref = *b->waiting.At(i);
    // Names are compared as records, not as text, so both sides must hold the same LinkerName.
    if (ref->name != pub->name || !objheap::LinkClassesMatch(ref->linkClass, pub->linkClass)) {
      ++i;
      continue;
    }
    (void)b->waiting.RemoveAt(i);
    if (!Bind(ref, pub)) {
      OH_WARN("could not bind \"%p\": out of memory", ref->name->name);
      (void)b->waiting.Insert(ref, i++);  // removed a moment ago: the room is there
    }
  }
}

// Unbinding takes a client off pub's list, which is what ends the first loop.
void LinkDisposePublic(LinkObj *pub) {
  if (!pub) return;
  while (pub->clients.Count() > 0) LinkUnbindRef(*pub->clients.At(pub->clients.Count() - 1));
  while (pub->references.Count() > 0) {
    LinkRef *ref = *pub->references.At(pub->references.Count() - 1);
    (void)pub->references.RemoveAt(pub->references.Count() - 1);
    LinkObj *target = ref->target;
    if (target) {
      LinkUnbindRef(ref);
      // LinkUnbindRef has just put the reference on this waiting list; it must come off before it
      // is freed below.
      objheap::LinkBucket *b = objheap::LinkBucketAt(LinkerNameBucket(ref->name->name));
      (void)b->waiting.RemoveKey(ref);
      if (target->clients.Count() == 0) objheap::LinkDisposeUnusedTarget(target);
    } else {
      (void)objheap::LinkBucketAt(LinkerNameBucket(ref->name->name))->waiting.RemoveKey(ref);
    }
    objheap::LinkFreeRef(ref);
  }
  (void)objheap::LinkBucketAt(LinkerNameBucket(pub->name->name))->publics.RemoveKey(pub);
  // Last, since the bucket lookup above still reads the name that this releases.
  FreePublic(pub);
}

namespace objheap {

uInt32 LinkPublicClassFor(uInt32 refClass) {
  return refClass == kLinkProxy || refClass == kLinkPoly ? kLinkVI : refClass;
}

// The match works both ways but needs kLinkVI on one side unless the classes are equal: a proxy
// reference does not match a poly public.
bool LinkClassesMatch(uInt32 refClass, uInt32 publicClass) {
  if (refClass == publicClass) return true;
  const auto isVIish = [](uInt32 c) { return c == kLinkVI || c == kLinkPoly || c == kLinkProxy; };
  return (refClass == kLinkVI && isVIish(publicClass)) || (publicClass == kLinkVI && isVIish(refClass));
}

bool LinkIsVIClass(uInt32 c) { return c == kLinkVI || c == kLinkControl || c == kLinkProxy || c == kLinkPoly; }

// Lowest byte first: 0x44434241 gives "ABCD".
void LinkClassText(uInt32 linkClass, char out[5]) {
  for (int32 i = 0; i < 4; ++i) out[i] = char(linkClass >> (8 * i));
  out[4] = 0;
}

VI *LinkOwnerVI(const LinkObj *pub) {
  if (!pub || !pub->value) return nullptr;
  switch (pub->linkClass) {
    case kLinkVI: case kLinkControl:
      return static_cast<VI *>(pub->value);
    case kLinkDataSpace: {
      UHandle ds = static_cast<UHandle>(pub->value);
      return *ds ? DSField<VI *>(*ds, ZR_DS_VI) : nullptr;
    }
    case kLinkPanelHeap:
      return ObjHeapOwnerVI(static_cast<ObjHeap>(pub->value));
    default:
      return nullptr;
  }
}

// A null ownerValue means the owner's own data space, otherwise it is a clone; ref->owner must be
// set in the first case.
UHandle LinkOwnerDS(const LinkRef *ref, void *ownerValue) {
  return static_cast<UHandle>(ownerValue ? ownerValue : ref->owner->value);
}

}  // namespace objheap

#undef OH_SOURCE
