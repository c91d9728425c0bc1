// The table of open resource refnums and the null file that answers for
// unknown ones.
//
// The refnums are the cookies of a jar of registrations. Every
// registration is also published in a fixed table of words at the slot of
// its refnum's low bits, so that resolving an open refnum takes no lock:
// a word holds the refnum in its low half and the object, with the kind in
// its lowest bit, in its high half, and is written whole and read whole
// with one atomic access. The jar hands out its lowest free entries and a
// cookie's low bits are its entry's index, so open refnums rarely share a
// slot; one whose slot is taken is found in the jar, under the table's
// lock. That lock is never held while a resource file works, so that
// several threads may use the resource manager at once.
#include <atomic>
#include <cstring>
#include <mutex>

#include "files/resources/rsrc_internal.h"
#include "zr/cookie_jar.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {

struct Registration {
  ResLookup *object;
  int32 kind;  // 1: a resource file
};

// Every operation answers "not open", except the ones a missing file
// cannot do at all.
class NullResFile final : public ResFile {
 public:
  MgErr Close() override { return kErrNotResFile; }
  MgErr Get(uInt32, int32, ResHolderRef *out) override { return Clear(out); }
  MgErr GetHandle(uInt32, int32, bool, UHandle *out) override { return Clear(out); }
  MgErr Exists(uInt32, int32, int32 *flag) override {
    if (flag) *flag = 0;
    return kErrNotResFile;
  }
  MgErr GetNamedHandle(uInt32, ConstPStr, UHandle *out) override { return Clear(out); }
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
  MgErr GetHandleByIndex(uInt32, int32, UHandle *out) override { return Clear(out); }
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
  static MgErr Clear(UHandle *out) {
    if (out) *out = nullptr;
    return kErrNotResFile;
  }
};

NullResFile gNullFile;
std::mutex gTableLock;  // the jar's pointer, and every change of the slots
CookieJar gJar = nullptr;

constexpr uInt32 kSlots = 1024;
std::atomic<uint64_t> gSlots[kSlots];

static_assert(alignof(ResLookup) > 1, "the lowest bit of an object's address holds its kind");

std::atomic<uint64_t> &SlotOf(ResRefnum refnum) { return gSlots[uInt32(refnum) % kSlots]; }

uint64_t SlotWord(ResRefnum refnum, const Registration &record) {
  const uInt32 object = uInt32(reinterpret_cast<uintptr_t>(record.object)) | (record.kind == 1 ? 1u : 0u);
  return uint64_t(object) << 32 | uInt32(refnum);
}

// The registration of an open refnum.
bool Lookup(ResRefnum refnum, Registration *record) {
  if (refnum == 0) return false;
  const uint64_t word = SlotOf(refnum).load(std::memory_order_acquire);
  if (uInt32(word) == uInt32(refnum)) {
    const uInt32 object = uInt32(word >> 32);
    *record = Registration{reinterpret_cast<ResLookup *>(uintptr_t(object & ~1u)), int32(object & 1u)};
    return true;
  }
  std::lock_guard<std::mutex> guard(gTableLock);
  return gJar && MCGetCookieInfo(gJar, Cookie(refnum), record) == kErrNone;
}

ResLookup *Find(ResRefnum refnum, bool filesOnly) {
  Registration record{};
  if (!Lookup(refnum, &record) || (filesOnly && record.kind != 1)) return nullptr;
  return record.object;
}

}  // namespace

MgErr ResMapStart() {
  std::lock_guard<std::mutex> guard(gTableLock);
  if (gJar) return kErrNone;
  gJar = MCNewBigJar(sizeof(Registration));
  return gJar ? kErrNone : kErrMemFull;
}

void ResMapStop() {
  ResClearHandleCache();
  std::lock_guard<std::mutex> guard(gTableLock);
  if (!gJar) return;
  UHandle list = nullptr;
  if (MCGetCookieList(gJar, &list) != kErrNone || !list) {
    DWarn("ResFileMap::~ResFileMap. Bad Cookie Jar()");
  } else if (*reinterpret_cast<int32 *>(*list) > 0) {
    DInternalWarn("The Resource Manager is being shut down with open files!");
  }
  if (list) AZDisposeHandle(list);
  MCDisposeJar(gJar);
  gJar = nullptr;
  for (std::atomic<uint64_t> &slot : gSlots) slot.store(0, std::memory_order_release);
}

ResRefnum ResRegister(ResLookup *object, int32 kind) {
  const Registration record{object, kind};
  std::lock_guard<std::mutex> guard(gTableLock);
  const ResRefnum refnum = gJar ? ResRefnum(MCNewCookie(gJar, &record)) : 0;
  if (refnum == 0) return 0;
  std::atomic<uint64_t> &slot = SlotOf(refnum);
  if (slot.load(std::memory_order_relaxed) == 0) slot.store(SlotWord(refnum, record), std::memory_order_release);
  return refnum;
}

ResLookup *ResUnregister(ResRefnum refnum, int32 *kind) {
  if (refnum == 0) return nullptr;
  std::lock_guard<std::mutex> guard(gTableLock);
  Registration record{};
  if (!gJar || MCDisposeCookie(gJar, Cookie(refnum), &record) != kErrNone) return nullptr;
  std::atomic<uint64_t> &slot = SlotOf(refnum);
  if (uInt32(slot.load(std::memory_order_relaxed)) == uInt32(refnum)) slot.store(0, std::memory_order_release);
  if (kind) *kind = record.kind;
  return record.object;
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
    ThMutexLock lock(ResLock());
    found.Set(ResRememberedHolder(h));
  }
  if (found.get()) return found;
  // Every registered object is asked, the last registered first; the file
  // that has it remembers it.
  UHandle list = nullptr;
  {
    std::lock_guard<std::mutex> guard(gTableLock);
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
  return found;
}
