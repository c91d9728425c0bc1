// The exported, refnum-based resource manager: files and chains by refnum,
// resources fetched as AZ handles that stay owned by their file, and the
// per-resource calls that name a resource by its handle. The handle cache
// needs no clearing here: a file forgets its holders there as it lets
// them go.
#include <vector>

#include "files/resources/rsrc_internal.h"
#include "zr/debug.h"
#include "zr/strings.h"

namespace {

// Type codes have exactly four characters, so the trailing space is part of this one.
constexpr uInt32 kStringType = FourCharTag("STR ");
constexpr uInt32 kStringListType = FourCharTag("STR#");

// A file that cannot be given a refnum (no memory, or the resource
// manager is not started) is closed again rather than lost.
MgErr Register(ZRResFile *file, ResRefnum *refnum) {
  *refnum = ResRegister(file, 1);
  // 0 is not a valid refnum; it reports that the registration failed, and the file is then still
  // owned here.
  if (*refnum != 0) return kErrNone;
  (void)file->Close();  // nothing was changed
  delete file;
  return kErrMemFull;
}

}  // namespace

MgErr ROpenFile(Path path, int32 mode, ResRefnum *refnum, uInt32 *type, uInt32 *creator) {
  if (!refnum) return kErrArg;
  *refnum = 0;
  ZRResFile *file = nullptr;
  const MgErr err = ResFileFactory::OpenPath(path, mode, &file, type, creator);
  return err != kErrNone ? err : Register(file, refnum);
}

MgErr RCreateFile(Path path, Bool32 replace, uInt32 creator, uInt32 type, int32 permissions) {
  return ResFileFactory::RCreateFile(path, replace, creator, type, permissions);
}

// The refnum is gone and the object deleted whatever Close answers, so a failed close cannot be
// tried again. Files are registered as kind 1 and chains as kind 0; a chain is closed by its
// destructor and answers kErrNotResFile.
MgErr RCloseFile(ResRefnum refnum) {
  int32 kind = 0;
  ResLookup *object = ResUnregister(refnum, &kind);
  if (!object) return kErrNotResFile;
  const MgErr err = kind == 1 ? object->Close() : kErrNotResFile;
  delete object;
  return err;
}

// The result of ResGetFile is used without a null test here and below: a refnum that names no file
// gives a null source object, which ResIsNullSource recognises.
MgErr RUpdateFile(ResRefnum refnum) { return ResGetFile(refnum)->Update(); }

// Lookups that a chain can answer go through ResGetSource. Calls that need one particular file,
// such as those by index, count or attribute, go through ResGetFile, as ResFileChain has no such
// methods.
MgErr RGet(ResRefnum refnum, uInt32 type, int32 id, UHandle *out) {
  if (!out) return kErrArg;
  *out = nullptr;
  return ResGetSource(refnum)->GetHandle(type, id, true, out);
}

MgErr RGetNamed(ResRefnum refnum, uInt32 type, ConstPStr name, UHandle *out) {
  if (!out) return kErrArg;
  *out = nullptr;
  return ResGetSource(refnum)->GetNamedHandle(type, name, out);
}

MgErr RGetInd(ResRefnum refnum, uInt32 type, int32 index, UHandle *out) {
  if (!out) return kErrArg;
  *out = nullptr;
  return ResGetFile(refnum)->GetHandleByIndex(type, index, out);
}

// Passes false for remember, where RGet passes true.
MgErr RGetString(ResRefnum refnum, int32 id, UHandle *out) {
  if (!out) return kErrArg;
  *out = nullptr;
  return ResGetSource(refnum)->GetHandle(kStringType, id, false, out);
}

MgErr RGetIndString(ResRefnum refnum, PStr out, int32 id, int32 index) {
  return GetResListEntry(refnum, out, id, index, kStringListType);
}

// Copies one item of a list resource to out, which needs room for a Pascal string of full length,
// 256 bytes with the length byte. It is set to the empty string first, so a failed lookup leaves
// "" and not old text.
MgErr GetResListEntry(ResRefnum refnum, PStr out, int32 id, int32 index, uInt32 type) {
  if (!out) return kErrArg;
  out[0] = 0;
  ResLookup *source = ResGetSource(refnum);
  // Turns a refnum that names nothing into kErrNoSuchRes, the same answer as for a missing
  // resource.
  if (ResIsNullSource(source)) return kErrNoSuchRes;
  const uInt8 *item = nullptr;
  const MgErr err = source->GetListItem(&item, id, index, type);
  if (err == kErrNone) PStrCpy(out, item);
  return err;
}

MgErr RAdd(UHandle h, ResRefnum refnum, uInt32 type, int32 id, ConstPStr name) {
  return ResGetFile(refnum)->AddHandle(h, type, id, name);
}

MgErr RRemove(UHandle h, ResRefnum refnum) {
  ResHolderRef found = ResFindHandle(h);
  if (!found.data()) return kErrNoSuchRes;
  // The entry goes first; only then does the handle become the caller's,
  // so a removal that is refused leaves the resource as it was.
  ResHolderRef removing = found;
  // Remove gets the address of the second reference; found keeps the holder alive for the two
  // calls after it, whatever Remove does with the other.
  const MgErr err = ResGetFile(refnum)->Remove(&removing);
  if (err == kErrNone) {
    found.data()->ForgetData();
    found.data()->Disown();
  }
  return err;
}

MgErr RCount(ResRefnum refnum, uInt32 type, int32 *count) { return ResGetFile(refnum)->CountOfType(type, count); }

MgErr RCountTypes(ResRefnum refnum, int32 *count) { return ResGetFile(refnum)->CountTypes(count); }

MgErr RGetIndType(ResRefnum refnum, uInt32 *type, int32 index) { return ResGetFile(refnum)->TypeAtIndex(type, index); }

int32 RUniqueID(ResRefnum refnum, uInt32 type) { return ResGetFile(refnum)->UniqueID(type); }

// This and the following calls go from the handle to its holder, and the ResHolderRef keeps that
// holder during the call. A handle that belongs to no resource gives kErrNoSuchRes and leaves the
// outputs untouched.
MgErr RGetInfo(UHandle h, int32 *id, uInt32 *type, PStr name) {
  const ResHolderRef holder = ResFindHandle(h);
  return holder.data() ? holder.data()->Info(id, type, name) : kErrNoSuchRes;
}

MgErr RGetAttrs(UHandle h, int32 *attributes) {
  const ResHolderRef holder = ResFindHandle(h);
  return holder.data() ? holder.data()->Attrs(attributes) : kErrNoSuchRes;
}

MgErr RSetAttrs(UHandle h, int32 attributes) {
  const ResHolderRef holder = ResFindHandle(h);
  return holder.data() ? holder.data()->SetAttrs(attributes) : kErrNoSuchRes;
}

MgErr RSize(UHandle h, int32 *size) {
  const ResHolderRef holder = ResFindHandle(h);
  // A negative size means there is no entry; 0 is a valid size of an empty resource. With size
  // null the call merely tells whether the handle is a resource.
  const int32 bytes = holder.data() ? holder.data()->EntrySize() : -1;
  if (bytes < 0) return kErrNoSuchRes;
  if (size) *size = bytes;
  return kErrNone;
}

MgErr RChanged(UHandle h) {
  const ResHolderRef holder = ResFindHandle(h);
  return holder.data() ? holder.data()->MarkChanged() : kErrNoSuchRes;
}

MgErr RDetach(UHandle h) {
  const ResHolderRef holder = ResFindHandle(h);
  return holder.data() ? holder.data()->Detach() : kErrNoSuchRes;
}

MgErr RRelease(UHandle h) {
  const ResHolderRef holder = ResFindHandle(h);
  MgErr err = kErrNoSuchRes;
  // The warning is for handles without a holder only; an error from Release itself is just
  // returned.
  if (holder.data()) err = holder.data()->Release();
  else DInternalWarn("Releasing a non-resource");
  return err;
}

// h decides: when it is given, the image is opened and both file and mode are ignored, since an
// image is opened read-only.
MgErr ROpenImageOrFile(PlatformFile *file, int32 mode, ResRefnum *refnum, uInt32 *type, uInt32 *creator, UHandle h,
                       int32 zoneKind) {
  if (!refnum) return kErrArg;
  *refnum = 0;
  ZRResFile *object = nullptr;
  const MgErr err = h ? ResFileFactory::OpenOverImage(h, zoneKind, &object, type, creator)
                      : ResFileFactory::OpenOverFile(file, mode, &object, type, creator);
  return err != kErrNone ? err : Register(object, refnum);
}

// A null or empty path opens the engine library's own file.
MgErr ROpenAppFile(Path path, int32 mode, ResRefnum *refnum) {
  if (!refnum) return kErrArg;
  *refnum = 0;
  ZRResFile *object = nullptr;
  const MgErr err = ResFileFactory::ROpenAppResFile(path, mode, &object);
  return err != kErrNone ? err : Register(object, refnum);
}

// The chain borrows the files: they keep their own refnums and must stay open as long as the chain
// is used. A count of 0 is allowed, even with files null, and gives a chain that finds nothing.
MgErr ROpenChain(ResRefnum *refnum, int32 count, const ResRefnum *files) {
  if (!refnum) return kErrArg;
  *refnum = 0;
  if (count < 0 || (count > 0 && !files)) return kErrArg;
  std::vector<ResLookup *> members;
  for (int32 i = 0; i < count; ++i) {
    ResFile *file = ResGetFile(files[i]);
    // One refnum that names no file refuses the whole chain, before anything is registered.
    if (ResIsNullSource(file)) return kErrNotResFile;
    members.push_back(file);
  }
  ResLookup *chain = NewResFileChain(members.data(), count, false);
  if (!chain) return kErrMemFull;
  *refnum = ResRegister(chain, 0);
  if (*refnum == 0) delete chain;
  return kErrNone;
}

MgErr RFileTypeAndCreator(Path path, uInt32 *type, uInt32 *creator) {
  return ResFileFactory::HeaderQuery(path, type, creator);
}

MgErr RExists(ResRefnum refnum, uInt32 type, int32 id, int32 *flag) {
  return ResGetSource(refnum)->Exists(type, id, flag);
}

// Hands out the pointer it gets, without a copy; GetResListEntry is the variant that copies the
// item.
MgErr RGetListItem(ResRefnum refnum, const uInt8 **out, int32 id, int32 index, uInt32 type) {
  return ResGetSource(refnum)->GetListItem(out, id, index, type);
}

// Refnum 0, which no open file has, asks by path alone.
MgErr RGetModDate(Path path, ResRefnum refnum, uInt32 *seconds, int32 *readOnly) {
  if (refnum == 0) return ResFileFactory::RGetModDate(path, seconds, readOnly);
  return ResGetFile(refnum)->GetModDate(path, seconds, readOnly);
}

MgErr RGetFileAttrs(ResRefnum refnum, int32 *attributes) { return ResGetFile(refnum)->GetFileAttrs(attributes); }

MgErr RSetFileAttrs(ResRefnum refnum, int32 attributes) { return ResGetFile(refnum)->SetFileAttrs(attributes); }

MgErr RPreAllocFile(ResRefnum refnum, int32 count) { return ResGetFile(refnum)->PreAlloc(count); }
