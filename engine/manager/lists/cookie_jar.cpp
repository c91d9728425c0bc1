// Cookie jars.
//
// A jar is a table of entries in blocks of 1024. Each entry holds
// {i32 sequence, i32 link, information}: the sequence is 0 while the entry
// is free and the 12-bit sequence of its cookie while it is in use; the
// link is -1 while in use, otherwise the index of the next free entry, so
// the free entries form a chain that starts at the jar's free head. A new
// block links each entry to the index after it, so the chain of a full
// block runs into the first index of the next block, which is allocated
// only when the chain reaches it. Blocks never move: a pointer to an
// entry's information stays valid until the jar is disposed.
//
// A cookie is (sequence << 20) | index. Sequences run 1..4095 across the
// whole jar, so a disposed cookie differs from the cookie that next takes
// its entry, and it is never 0 nor below 0x100000.
//
// Readers look a cookie up without the lock (block pointers are published
// before the block count, and the sequence and link words are read and
// written atomically). Every write, and every copy of information larger
// than one word, happens under the jar's lock after the cookie was looked
// up again there, so a get or set that races with the cookie's disposal
// and the reuse of its entry never touches the new owner's information.
// A one-word read needs no lock: it reads the word, then checks that the
// cookie is still live, and reports a dead cookie if not.
#include "zr/cookie_jar.h"

#include <climits>
#include <cstring>

#include "zr/memory.h"
#include "zr/thread.h"
#include "zr/time.h"

struct CookieJarRec {
  ThMutex *lock;
  int32 nextSequence;
  int32 blockCount;
  int32 infoSize;
  int32 entrySize;
  int32 freeHead;
  uInt8 **blocks;
};

namespace {
constexpr int32 kEntriesPerBlock = 1024;
constexpr int32 kMaxBlocks = 1024;
constexpr int32 kMaxEntries = kEntriesPerBlock * kMaxBlocks;  // 2^20
constexpr Cookie kIndexMask = 0xFFFFF;
constexpr int32 kSequenceShift = 20;
constexpr int32 kInUse = -1;

// Entry header words.
struct Entry {
  int32 sequence;
  int32 link;
};
uInt8 *InfoOf(Entry *e) { return reinterpret_cast<uInt8 *>(e) + sizeof(Entry); }

int32 LoadWord(const int32 *w) { return __atomic_load_n(w, __ATOMIC_ACQUIRE); }
void StoreWord(int32 *w, int32 v) { __atomic_store_n(w, v, __ATOMIC_RELEASE); }

CookieJarRec *RecOf(CookieJar jar) { return jar ? *jar : nullptr; }

// Indexes are never negative: the block and the place in it come by
// unsigned shift and mask, not by signed division.
Entry *EntryAt(CookieJarRec *r, int32 index) {
  const uInt32 block = uInt32(index) / kEntriesPerBlock;
  if (block >= uInt32(LoadWord(&r->blockCount))) return nullptr;
  uInt8 *base = __atomic_load_n(&r->blocks[block], __ATOMIC_ACQUIRE);
  return reinterpret_cast<Entry *>(base + size_t(uInt32(index) % kEntriesPerBlock) * size_t(r->entrySize));
}

bool IsLive(const Entry *e, Cookie cookie) {
  return cookie > kIndexMask && LoadWord(&e->link) == kInUse &&
         uInt32(LoadWord(&e->sequence)) == (cookie >> kSequenceShift);
}

// The cookie's entry when it is live, else NULL. Inline: every get of a
// handler's, occurrence's or unit's information starts with it.
[[gnu::always_inline]] inline Entry *Lookup(CookieJarRec *r, Cookie cookie) {
  if (!r) return nullptr;
  Entry *e = EntryAt(r, int32(cookie & kIndexMask));
  return e && IsLive(e, cookie) ? e : nullptr;
}

void LinkBlock(uInt8 *block, int32 firstIndex, int32 entrySize) {
  for (int32 i = 0; i < kEntriesPerBlock; ++i)
    reinterpret_cast<Entry *>(block + size_t(i) * size_t(entrySize))->link = firstIndex + i + 1;
}

uInt8 *NewBlock(int32 entrySize) { return DSNewPClr(size_t(kEntriesPerBlock) * size_t(entrySize)); }
}  // namespace

CookieJar MCNewBigJar(int32 infoSize) {
  if (infoSize < 0 || infoSize > INT32_MAX / kEntriesPerBlock - 16) return nullptr;
  CookieJar jar = reinterpret_cast<CookieJar>(DSNewHClr(sizeof(CookieJarRec)));
  if (!jar) return nullptr;
  CookieJarRec *r = *jar;
  if (ThMutexCreate(&r->lock, "JarRights") != kErrNone) {
    DSDisposeHandle(reinterpret_cast<UHandle>(jar));
    return nullptr;
  }
  const int32 start = int32(MilliSecs() & 0xFFF);
  r->nextSequence = start ? start : 1;
  r->infoSize = infoSize;
  r->entrySize = (infoSize + int32(sizeof(Entry)) + 3) & ~3;
  r->freeHead = 0;
  r->blocks = reinterpret_cast<uInt8 **>(DSNewPClr(sizeof(uInt8 *) * kMaxBlocks));
  uInt8 *first = r->blocks ? NewBlock(r->entrySize) : nullptr;
  if (!first) {
    if (r->blocks) DSDisposePtr(reinterpret_cast<UPtr>(r->blocks));
    ThMutexDestroy(r->lock);
    DSDisposeHandle(reinterpret_cast<UHandle>(jar));
    return nullptr;
  }
  LinkBlock(first, 0, r->entrySize);
  r->blocks[0] = first;
  r->blockCount = 1;
  return jar;
}

CookieJar MCNewJar(void) { return MCNewBigJar(4); }

MgErr MCDisposeJar(CookieJar jar) {
  CookieJarRec *r = RecOf(jar);
  if (!r) return kErrNone;
  ThMutexDestroy(r->lock);
  for (int32 b = 0; b < r->blockCount; ++b) DSDisposePtr(r->blocks[b]);
  DSDisposePtr(reinterpret_cast<UPtr>(r->blocks));
  DSDisposeHandle(reinterpret_cast<UHandle>(jar));
  return kErrNone;
}

Cookie MCNewCookie(CookieJar jar, const void *info) {
  CookieJarRec *r = RecOf(jar);
  if (!r) return 0;
  ThMutexLock hold(r->lock);
  const int32 index = r->freeHead;
  if (index >= kMaxEntries) return 0;
  Entry *e = EntryAt(r, index);
  if (e) {
    r->freeHead = e->link;
  } else {
    // The chain ran into the first index of a block that is not there yet.
    uInt8 *block = NewBlock(r->entrySize);
    if (!block) return 0;
    LinkBlock(block, index, r->entrySize);
    __atomic_store_n(&r->blocks[r->blockCount], block, __ATOMIC_RELEASE);
    StoreWord(&r->blockCount, r->blockCount + 1);
    e = reinterpret_cast<Entry *>(block);
    r->freeHead = index + 1;
  }
  const int32 sequence = r->nextSequence & 0xFFF;
  r->nextSequence = ((r->nextSequence + 1) & 0xFFF) ? r->nextSequence + 1 : 1;
  if (info) std::memcpy(InfoOf(e), info, size_t(r->infoSize));
  StoreWord(&e->sequence, sequence);
  StoreWord(&e->link, kInUse);
  return Cookie(sequence) << kSequenceShift | Cookie(index);
}

MgErr MCDisposeCookie(CookieJar jar, Cookie cookie, void *info) {
  CookieJarRec *r = RecOf(jar);
  if (!r) return kErrArg;
  ThMutexLock hold(r->lock);
  Entry *e = Lookup(r, cookie);
  if (!e) return kErrArg;
  if (info) std::memcpy(info, InfoOf(e), size_t(r->infoSize));
  StoreWord(&e->sequence, 0);
  StoreWord(&e->link, r->freeHead);
  std::memset(InfoOf(e), 0, size_t(r->infoSize));
  r->freeHead = int32(cookie & kIndexMask);
  return kErrNone;
}

MgErr MCSetCookieInfo(CookieJar jar, Cookie cookie, const void *info) {
  CookieJarRec *r = RecOf(jar);
  if (!Lookup(r, cookie)) return kErrArg;
  ThMutexLock hold(r->lock);
  // Looked up again under the lock: the cookie may have died since, and
  // its entry may belong to another cookie by now.
  Entry *e = Lookup(r, cookie);
  if (!e) return kErrArg;
  if (r->infoSize == 4) {
    int32 word;
    std::memcpy(&word, info, 4);
    StoreWord(reinterpret_cast<int32 *>(InfoOf(e)), word);
  } else {
    std::memcpy(InfoOf(e), info, size_t(r->infoSize));
  }
  return kErrNone;
}

namespace {
// The copy of information larger than one word, under the jar's lock. Out
// of line, so that the one-word read calls nothing.
[[gnu::noinline]] MgErr CopyInfoLocked(CookieJarRec *r, Entry *e, Cookie cookie, void *info) {
  ThMutexLock hold(r->lock);
  if (!IsLive(e, cookie)) return kErrArg;
  std::memcpy(info, InfoOf(e), size_t(r->infoSize));
  return kErrNone;
}
}  // namespace

MgErr MCGetCookieInfo(CookieJar jar, Cookie cookie, void *info) {
  CookieJarRec *r = RecOf(jar);
  Entry *e = Lookup(r, cookie);
  if (!e) return kErrArg;
  if (r->infoSize != 4) return CopyInfoLocked(r, e, cookie, info);
  int32 word = LoadWord(reinterpret_cast<int32 *>(InfoOf(e)));
  MgErr err = kErrNone;
  if (!IsLive(e, cookie)) {
    word = 0;
    err = kErrArg;
  }
  std::memcpy(info, &word, 4);
  return err;
}

MgErr MCGetCookieInfoPtr(CookieJar jar, Cookie cookie, void **info) {
  Entry *e = Lookup(RecOf(jar), cookie);
  *info = e ? InfoOf(e) : nullptr;
  return e ? kErrNone : kErrArg;
}

Bool32 MCIsACookie(CookieJar jar, Cookie cookie) {
  CookieJarRec *r = RecOf(jar);
  if (!r) return false;
  ThMutexLock hold(r->lock);
  return Lookup(r, cookie) != nullptr;
}

namespace {
// Calls visit(cookie) for each live cookie in index order. Lock held.
template <typename Visit>
void ForEachLive(CookieJarRec *r, Visit visit) {
  for (int32 index = 0; index < r->blockCount * kEntriesPerBlock; ++index) {
    Entry *e = EntryAt(r, index);
    if (e->link == kInUse) visit(Cookie(e->sequence) << kSequenceShift | Cookie(index));
  }
}
}  // namespace

MgErr MCJarSize(CookieJar jar, int32 *count) {
  CookieJarRec *r = RecOf(jar);
  if (!r) {
    *count = 0;
    return kErrArg;
  }
  ThMutexLock hold(r->lock);
  ForEachLive(r, [&](Cookie) { ++*count; });
  return kErrNone;
}

MgErr MCGetCookieList(CookieJar jar, UHandle *list) {
  CookieJarRec *r = RecOf(jar);
  if (r) ThMutexAcquire(r->lock);
  int32 count = 0;
  if (r) ForEachLive(r, [&](Cookie) { ++count; });
  const size_t bytes = sizeof(int32) + sizeof(Cookie) * size_t(count);
  MgErr err = kErrNone;
  if (!*list) {
    *list = AZNewHandle(bytes);
    if (!*list) err = kErrMemFull;
  } else {
    err = AZSetHandleSize(*list, int32(bytes)) ? kErrMemFull : kErrNone;
  }
  if (!err) {
    int32 *words = reinterpret_cast<int32 *>(**list);
    words[0] = count;
    int32 n = 0;
    if (r) ForEachLive(r, [&](Cookie c) { words[1 + n++] = int32(c); });
  }
  if (r) ThMutexRelease(r->lock);
  return err;
}
