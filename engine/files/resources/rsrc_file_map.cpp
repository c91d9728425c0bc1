// The table of open resource refnums (a cookie jar of registrations) with
// its two-entry lookup caches, the null file that answers for unknown
// refnums, and the cache of the last two handles handed out.
//
// The caches are guarded by their own lock, which is never held while a
// resource file works, so that several threads may use the resource
// manager at once.
#include <cstring>
#include <mutex>
#include <new>

#include "files/resources/rsrc_internal.h"
#include "zr/cookie_jar.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {

struct Registration {
  int32 kind;
  ResLookup *object;
};

struct CacheEntry {
  ResRefnum refnum = 0;
  ResLookup *object = nullptr;
};

struct HandleEntry {
  UHandle h = nullptr;
  ResHolderRef holder;
};

// Every operation answers "not open", except the ones a missing file
// cannot do at all.
class NullResFile final : public ResFile {
 public:
  MgErr Close() override { return kErrNotResFile; }
  MgErr Get(uInt32, int32, ResHolderRef *out) override { return Clear(out); }
  MgErr Exists(uInt32, int32, int32 *flag) override {
    if (flag) *flag = 0;
    return kErrNotResFile;
  }
  MgErr GetNamed(uInt32, ConstPStr, ResHolderRef *out) override { return Clear(out); }
  MgErr GetListItem(const uInt8 **out, int32, int32, uInt32) override {
    if (out) *out = nullptr;
    return kErrNotResFile;
  }
  MgErr FindByHandle(UHandle, ResHolderRef *out) override {
    if (out) out->Reset();
    return kErrNoSuchRes;
  }
  MgErr Update() override { return kErrNotResFile; }
  MgErr AddBytes(const void *, int32, uInt32, int32, ConstPStr) override { return kErrNotResFile; }
  MgErr AddHandle(UHandle, uInt32, int32, ConstPStr) override { return kErrNotResFile; }
  MgErr AddZoneHandle(UHandle, int32, uInt32, int32, ConstPStr) override { return kErrNotResFile; }
  MgErr ReplaceBytes(const void *, int32, uInt32, int32) override { return kErrNotResFile; }
  MgErr ReplaceHandle(UHandle, uInt32, int32) override { return kErrNotResFile; }
  MgErr Remove(ResHolderRef *holder) override { return Clear(holder); }
  MgErr CountOfType(uInt32, int32 *count) override {
    if (count) *count = 0;
    return kErrNotResFile;
  }
  MgErr CountTypes(int32 *count) override {
    if (count) *count = 0;
    return kErrNotResFile;
  }
  MgErr GetByIndex(uInt32, int32, ResHolderRef *out) override { return Clear(out); }
  MgErr TypeAtIndex(uInt32 *type, int32) override {
    if (type) *type = 0;
    return kErrNotResFile;
  }
  int32 UniqueID(uInt32) override { return kErrNotResFile; }
  MgErr GetModDate(Path, uInt32 *seconds, int32 *) override {
    if (seconds) *seconds = 0;
    return kErrNotResFile;
  }
  MgErr GetFileAttrs(int32 *attributes) override {
    if (attributes) *attributes = 0;
    return kErrNotResFile;
  }
  MgErr SetFileAttrs(int32) override { return kErrNotResFile; }

 private:
  static MgErr Clear(ResHolderRef *out) {
    if (out) out->Reset();
    return kErrNotResFile;
  }
};

NullResFile gNullFile;
std::mutex gCacheLock;
CookieJar gJar = nullptr;
CacheEntry gFileCache[2];
CacheEntry gSourceCache[2];
HandleEntry gHandleCache[2];

void Promote(CacheEntry *cache, ResRefnum refnum, ResLookup *object) {
  cache[1] = cache[0];
  cache[0] = CacheEntry{refnum, object};
}

ResLookup *Find(ResRefnum refnum, bool filesOnly) {
  if (refnum == 0) return nullptr;
  std::lock_guard<std::mutex> guard(gCacheLock);
  CacheEntry *cache = filesOnly ? gFileCache : gSourceCache;
  for (int32 i = 0; i < 2; ++i)
    if (cache[i].refnum == refnum) return cache[i].object;
  Registration *record = nullptr;
  if (!gJar || MCGetCookieInfo(gJar, Cookie(refnum), &record) != kErrNone || !record) return nullptr;
  if (filesOnly && record->kind != 1) return nullptr;
  Promote(cache, refnum, record->object);
  return record->object;
}

}  // namespace

MgErr ResMapStart() {
  if (gJar) return kErrNone;
  gJar = MCNewJar();
  return gJar ? kErrNone : kErrMemFull;
}

void ResMapStop() {
  if (!gJar) return;
  UHandle list = nullptr;
  if (MCGetCookieList(gJar, &list) != kErrNone || !list) {
    DWarn("ResFileMap::~ResFileMap. Bad Cookie Jar()");
  } else if (*reinterpret_cast<int32 *>(*list) > 0) {
    DInternalWarn("The Resource Manager is being shut down with open files!");
  }
  if (list) AZDisposeHandle(list);
  ResClearHandleCache();
  std::lock_guard<std::mutex> guard(gCacheLock);
  MCDisposeJar(gJar);
  gJar = nullptr;
  for (int32 i = 0; i < 2; ++i) gFileCache[i] = gSourceCache[i] = CacheEntry();
}

ResRefnum ResRegister(ResLookup *object, int32 kind) {
  Registration *record = new (std::nothrow) Registration{kind, object};
  if (!record) return 0;
  std::lock_guard<std::mutex> guard(gCacheLock);
  const Cookie cookie = gJar ? MCNewCookie(gJar, &record) : 0;
  if (!cookie) {
    delete record;
    return 0;
  }
  Promote(kind == 1 ? gFileCache : gSourceCache, ResRefnum(cookie), object);
  return ResRefnum(cookie);
}

ResLookup *ResUnregister(ResRefnum refnum, int32 *kind) {
  if (refnum == 0) return nullptr;
  std::lock_guard<std::mutex> guard(gCacheLock);
  Registration *record = nullptr;
  if (!gJar || MCDisposeCookie(gJar, Cookie(refnum), &record) != kErrNone || !record) return nullptr;
  ResLookup *object = record->object;
  if (kind) *kind = record->kind;
  delete record;
  for (int32 i = 0; i < 2; ++i) gFileCache[i] = gSourceCache[i] = CacheEntry();
  return object;
}

ResFile *ResGetFile(ResRefnum refnum) {
  ResLookup *object = Find(refnum, true);
  if (!object) return &gNullFile;
  return static_cast<ZRResFile *>(object);
}

ResLookup *ResGetSource(ResRefnum refnum) {
  ResLookup *object = Find(refnum, false);
  return object ? object : &gNullFile;
}

bool ResIsNullSource(const ResLookup *source) { return source == &gNullFile; }

ResHolderRef ResFindHandle(UHandle h) {
  ResHolderRef found;
  if (!h) return found;
  {
    std::lock_guard<std::mutex> guard(gCacheLock);
    for (int32 i = 0; i < 2; ++i)
      if (gHandleCache[i].h == h && gHandleCache[i].holder.data()) return gHandleCache[i].holder;
  }
  // Every registered object is asked, the last registered first.
  UHandle list = nullptr;
  {
    std::lock_guard<std::mutex> guard(gCacheLock);
    if (!gJar || MCGetCookieList(gJar, &list) != kErrNone) {
      if (list) AZDisposeHandle(list);
      return found;
    }
  }
  const int32 count = *reinterpret_cast<int32 *>(*list);
  for (int32 i = count - 1; i >= 0 && !found.data(); --i) {
    Cookie cookie = 0;
    std::memcpy(&cookie, *list + 4 + 4 * i, 4);
    ResLookup *object = Find(ResRefnum(cookie), false);
    if (object) (void)object->FindByHandle(h, &found);
  }
  AZDisposeHandle(list);
  if (found.data()) ResCacheHandle(h, found);
  return found;
}

void ResCacheHandle(UHandle h, const ResHolderRef &holder) {
  std::lock_guard<std::mutex> guard(gCacheLock);
  gHandleCache[1].h = gHandleCache[0].h;
  gHandleCache[1].holder = gHandleCache[0].holder;
  gHandleCache[0].h = h;
  gHandleCache[0].holder = holder;
}

void ResClearHandleCache() {
  // The references are dropped outside the lock.
  ResHolderRef dropped[2];
  std::lock_guard<std::mutex> guard(gCacheLock);
  for (int32 i = 0; i < 2; ++i) {
    dropped[i] = gHandleCache[i].holder;
    gHandleCache[i].holder.Reset();
    gHandleCache[i].h = nullptr;
  }
}
