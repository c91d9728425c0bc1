// The clipboard's state: who holds it open, its owner, the data of each
// format, the sequence number and the first window of the viewer chain,
// all under one lock. Messages to viewers and the change listener are
// called after the lock is let go, since they may read the clipboard.
#include "platform/clipboard/clipboard.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/clipboard/clipboard_outside.h"
#include "platform/clipboard/clipboard_text.h"
#include "platform/gdi/gdi.h"
#include "platform/metafile.h"
#include "platform/threads/os_thread.h"

namespace platform {
namespace {
// One format's data, owned by the list. SetClipboardData and ClipboardTakenByOtherProgram add what
// they are given, and GetClipboardData adds the text forms it makes. An entry's data goes through
// FreeData when the entry leaves the list.
struct ClipEntry {
  UINT format;
  HANDLE data;
};

struct ClipState {
  std::mutex lock;
  bool open = false;
  // This and openThread keep their old values after a close, so they mean something only while
  // open is true.
  HWND openWindow = 0;
  uint32_t openThread = 0;
  bool changed = false;  // since it was opened
  HWND owner = 0;
  uint32_t sequence = 1;
  std::vector<ClipEntry> entries;
  HWND firstViewer = 0;
  ClipboardChangeListener listener = nullptr;
};

ClipState &State() {
  static ClipState *state = new ClipState;  // outlives every static user
  return *state;
}

std::atomic<bool> gSequenceHidden{false};

// Handles in these formats name drawing objects; data in other formats is treated as a global
// memory block.
bool IsPictureFormat(UINT format) { return format == CF_BITMAP || format == CF_PALETTE || format == CF_ENHMETAFILE; }

void FreeData(const ClipEntry &entry) {
  // Tested before the general picture case, because IsPictureFormat is also true for an enhanced
  // metafile, which needs its own delete call.
  if (entry.format == CF_ENHMETAFILE) {
    (void)DeleteEnhMetaFile(entry.data);
  } else if (IsPictureFormat(entry.format)) {
    (void)DeleteObject(entry.data);
  } else {
    (void)GlobalFree(entry.data);
  }
}

// Under the lock.
void FreeEntries(ClipState &state) {
  for (const ClipEntry &entry : state.entries) FreeData(entry);
  state.entries.clear();
}

// Call it under the lock. It compares the thread and not the window, so any code on the opening
// thread may go on using the clipboard.
bool HeldByCaller(const ClipState &state) { return state.open && state.openThread == OsThreadId(); }

ClipEntry *Find(ClipState &state, UINT format) {
  for (ClipEntry &entry : state.entries)
    if (entry.format == format) return &entry;
  return nullptr;
}

// The text format that was put on, the others being made from it: the
// wide form first, since it loses nothing.
const ClipEntry *TextSource(ClipState &state) {
  for (const UINT format : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT})
    if (const ClipEntry *entry = Find(state, format)) return entry;
  return nullptr;
}

// What `read` makes of a global block's bytes, read where they lie (no
// bytes for a stale block).
template <typename Read>
auto ReadBlock(HGLOBAL block, const Read &read) {
  const size_t size = GlobalSize(block);
  const void *bytes = GlobalLock(block);
  static constexpr uint8_t kNoBytes[2] = {};
  auto made = bytes ? read(static_cast<const uint8_t *>(bytes), size) : read(kNoBytes, 0);
  if (bytes) GlobalUnlock(block);
  return made;
}

void TellViewers(HWND firstViewer) {
  // The window may have been destroyed since it joined the chain, hence the IsWindow test.
  if (firstViewer && IsWindow(firstViewer)) (void)SendMessage(firstViewer, WM_DRAWCLIPBOARD, 0, 0);
}
}  // namespace

bool OpenClipboard(HWND window) {
  ClipState &state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  const uint32_t thread = OsThreadId();
  // Opening again for the same window on the same thread succeeds and leaves the changed flag
  // alone. Opens are not counted: after two of them, one close ends the hold.
  if (state.open) return state.openThread == thread && state.openWindow == window;
  state.open = true;
  state.openWindow = window;
  state.openThread = thread;
  state.changed = false;
  return true;
}

bool CloseClipboard() {
  ClipState &state = State();
  HWND viewer = 0;
  ClipboardChangeListener listener = nullptr;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    if (!HeldByCaller(state)) return false;
    state.open = false;
    if (!state.changed) return true;
    state.changed = false;
    ++state.sequence;
    // Copied under the lock, because both are used after it is let go, when another thread may
    // already have replaced them.
    viewer = state.firstViewer;
    listener = state.listener;
  }
  TellViewers(viewer);
  if (listener) listener();
  return true;
}

bool EmptyClipboard() {
  ClipState &state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (!HeldByCaller(state)) return false;
  FreeEntries(state);
  state.owner = state.openWindow;
  state.changed = true;
  return true;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  ClipState &state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (!HeldByCaller(state) || data == 0) return 0;
  // A text format put on replaces the forms made from the one before.
  if (IsClipboardTextFormat(format)) {
    // The predicate also frees. std::erase_if applies it exactly once to each entry, so no block
    // is freed twice. With CF_UNICODETEXT put on and CF_TEXT made from it, putting CF_OEMTEXT on
    // frees both and leaves one text entry.
    std::erase_if(state.entries, [](const ClipEntry &entry) {
      if (!IsClipboardTextFormat(entry.format)) return false;
      FreeData(entry);
      return true;
    });
  } else if (ClipEntry *old = Find(state, format)) {
    // Freed before the erase, which ends the life of the entry that old points to.
    FreeData(*old);
    std::erase_if(state.entries, [format](const ClipEntry &entry) { return entry.format == format; });
  }
  state.entries.push_back({format, data});
  state.changed = true;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  ClipState &state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (!HeldByCaller(state)) return 0;
  if (const ClipEntry *entry = Find(state, format)) return entry->data;
  if (!IsClipboardTextFormat(format)) return 0;
  const ClipEntry *source = TextSource(state);
  if (!source) return 0;
  const std::string text = ReadBlock(source->data, [source, format](const uint8_t *bytes, size_t size) {
    return ConvertClipboardText(source->format, bytes, size, format);
  });
  // The size includes the terminator that the conversion appended: "abc" asked for as
  // CF_UNICODETEXT makes a block of 8 bytes.
  const HGLOBAL made = GlobalCopyOf(text.data(), text.size());
  // Kept so that the next request finds the same handle and the clipboard frees it later. The
  // changed flag stays as it was, since reading is no change. The push may move the entries, so
  // source must not be used after it.
  if (made) state.entries.push_back({format, made});
  return made;
}

bool IsClipboardFormatAvailable(UINT format) {
  ClipState &state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (Find(state, format)) return true;
  return IsClipboardTextFormat(format) && TextSource(state);
}

HWND GetClipboardOwner() {
  ClipState &state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.owner;
}

uint32_t GetClipboardSequenceNumber() {
  ClipState &state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.sequence;
}

HWND SetClipboardViewer(HWND window) {
  ClipState &state = State();
  HWND previous;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    previous = state.firstViewer;
    state.firstViewer = window;
  }
  // Sent after the lock is let go, so the new viewer can read the clipboard while handling the
  // message.
  TellViewers(window);
  return previous;
}

bool ChangeClipboardChain(HWND remove, HWND next) {
  ClipState &state = State();
  HWND first;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    first = state.firstViewer;
    if (first == remove) {
      state.firstViewer = next;
      return true;
    }
  }
  if (first && IsWindow(first)) (void)SendMessage(first, WM_CHANGECBCHAIN, remove, LPARAM(next));
  return true;
}

ClipboardSequenceProc FindClipboardSequenceNumber() {
  return gSequenceHidden.load() ? nullptr : &GetClipboardSequenceNumber;
}

void HideClipboardSequenceNumber(bool hidden) { gSequenceHidden.store(hidden); }

bool ClipboardTakenByOtherProgram(const ClipboardItem *items, size_t count) {
  // Every item is checked before anything is freed or taken, so a refusal leaves all blocks with
  // the caller. A count of 0 passes and empties the clipboard.
  for (size_t i = 0; i < count; ++i)
    if (!IsClipboardTextFormat(items[i].format) || items[i].data == 0) return false;
  ClipState &state = State();
  HWND viewer;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.open) return false;
    FreeEntries(state);
    for (size_t i = 0; i < count; ++i) state.entries.push_back({items[i].format, items[i].data});
    state.owner = 0;
    // Raised here because this path never goes through CloseClipboard. The change listener is not
    // called, as the change did not come from the engine.
    ++state.sequence;
    viewer = state.firstViewer;
  }
  TellViewers(viewer);
  return true;
}

void SetClipboardChangeListener(ClipboardChangeListener listener) {
  ClipState &state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.listener = listener;
}

bool ClipboardTextUtf8(PoolBytes *utf8) {
  ClipState &state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  const ClipEntry *source = TextSource(state);
  if (!source) return false;
  // The lock is held through the conversion, so no other thread can free the source block through
  // the clipboard meanwhile.
  return ReadBlock(source->data, [source, utf8](const uint8_t *bytes, size_t size) {
    ClipboardTextToUtf8(source->format, bytes, size, utf8);
    return true;
  });
}
}  // namespace platform
