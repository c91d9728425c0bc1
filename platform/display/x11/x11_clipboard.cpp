/*
 * Carries text between the engine's clipboard and the X CLIPBOARD selection, driven by X events
 * and by a wake from the engine. Outward, a change noted in an atomic flag makes ServeRequests
 * take the selection, and later requests are answered from the engine's current text, in one
 * property or in pieces. Inward, a new owner starts a conversion whose reply goes through
 * Received, perhaps ReadPiece, then Deliver and HandIn. Items the engine cannot take yet wait in
 * pendingItems_ for the next ServeRequests.
 */
#include "platform/display/x11/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>

#include "platform/locale/utf8_text.h"

namespace platform::x11 {
namespace {
// The engine's change of its clipboard, told on the closing thread, and
// the wake of the desktop's thread that takes it up.
std::atomic<bool> gEngineChanged{false};
// Held while gWake is called as well as while it is changed, so the bridge's destructor waits for
// a running call and none can begin after it.
std::mutex gWakeLock;
std::function<void()> gWake;

// The flag is set before the wake, so the woken thread is sure to see it. Several changes before
// the next ServeRequests merge into one taking of the selection.
void EngineChangedClipboard() {
  gEngineChanged.store(true);
  std::lock_guard<std::mutex> hold(gWakeLock);
  if (gWake) gWake();
}

// A piece of an INCR transfer: well below the server's request limit.
constexpr size_t kLargestPiece = size_t(256) << 10;

// Goes through UTF-16: the first call measures, the second fills. The bytes C3 A9 become U+00E9
// and then the single byte E9, while U+20AC, being above FF, becomes '?'.
PoolBytes Latin1FromUtf8(const PoolBytes &utf8) {
  std::u16string wide(Utf8ToWideUnits(utf8.data(), utf8.size(), nullptr), u'\0');
  Utf8ToWideUnits(utf8.data(), utf8.size(), wide.data());
  PoolBytes latin1;
  latin1.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const char16_t unit = wide[i];
    latin1.push_back(unit <= 0xFF ? char(unit) : '?');
    // A surrogate pair is one character.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) ++i;
  }
  return latin1;
}

// Text of another client as wide clipboard text: the units and a NUL unit,
// in machine order, in a global block; 0 when memory is short.
HGLOBAL WideClipboardBlock(bool latin1, const char *text, size_t size) {
  const size_t units = latin1 ? size : Utf8ToWideUnits(text, size, nullptr);
  // Keeps room for the closing NUL: with units below half the limit, (units + 1) * 2 neither
  // passes the limit nor overflows.
  if (units >= kGlobalMemoryLimit / sizeof(char16_t)) return 0;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (units + 1) * sizeof(char16_t));
  auto *wide = block ? static_cast<char16_t *>(GlobalLock(block)) : nullptr;
  if (!wide) {
    if (block) (void)GlobalFree(block);
    return 0;
  }
  if (latin1) {
    // A Latin-1 byte is its own code point. The cast stops a signed char from being sign-extended,
    // which would turn E9 into FFE9.
    for (size_t i = 0; i < units; ++i) wide[i] = uint8_t(text[i]);
  } else {
    Utf8ToWideUnits(text, size, wide);
  }
  wide[units] = u'\0';
  GlobalUnlock(block);
  return block;
}

void FreeItems(const std::vector<ClipboardItem> &items) {
  for (const ClipboardItem &item : items) (void)GlobalFree(item.data);
}
}  // namespace

ClipboardBridge::ClipboardBridge(::Display *connection, ::Window window, std::function<void()> wake)
    : connection_(connection), window_(window), wake_(std::move(wake)) {
  clipboard_ = XInternAtom(connection_, "CLIPBOARD", False);
  targets_ = XInternAtom(connection_, "TARGETS", False);
  utf8_ = XInternAtom(connection_, "UTF8_STRING", False);
  string_ = XA_STRING;
  text_ = XInternAtom(connection_, "TEXT", False);
  incr_ = XInternAtom(connection_, "INCR", False);
  property_ = XInternAtom(connection_, "ZR_CLIPBOARD", False);
  // Xlib counts request size in units of four bytes. With 65535 units this gives 262140 bytes, and
  // after 1024 are held back for the request's own fields a piece is 261116, just under
  // kLargestPiece.
  const long maxRequest = XMaxRequestSize(connection_) * 4;
  pieceBytes_ = std::min(kLargestPiece, size_t(std::max(1024L, maxRequest - 1024)));
  int fixesError = 0, major = 0, minor = 0;
  if (XFixesQueryExtension(connection_, &fixesEvent_, &fixesError) && XFixesQueryVersion(connection_, &major, &minor)) {
    XFixesSelectSelectionInput(connection_, window_, clipboard_, XFixesSetSelectionOwnerNotifyMask);
  } else {
    fixesEvent_ = -1;
    fprintf(stderr, "the X server has no XFIXES: other clients' clipboard text is not seen\n");
  }
  {
    std::lock_guard<std::mutex> hold(gWakeLock);
    gWake = wake_;
  }
  // Registered last, once gWake is set, so that the first change told already finds a wake to
  // call.
  SetClipboardChangeListener(EngineChangedClipboard);
}

ClipboardBridge::~ClipboardBridge() {
  // The reverse of the constructor: the listener goes first, then the blocks still waiting, which
  // the bridge owns, and last the wake.
  SetClipboardChangeListener(nullptr);
  FreeItems(pendingItems_);
  std::lock_guard<std::mutex> hold(gWakeLock);
  gWake = nullptr;
}

void ClipboardBridge::ServeRequests() {
  if (gEngineChanged.exchange(false)) {
    XSetSelectionOwner(connection_, clipboard_, window_, CurrentTime);
    // Asked back from the server because setting an owner reports no failure; Answer refuses
    // requests while owning_ is false.
    owning_ = XGetSelectionOwner(connection_, clipboard_) == window_;
  }
  // The flag is tested rather than the list, since an empty list can wait too: it is how a
  // clipboard without text is handed in.
  if (pending_) {
    std::vector<ClipboardItem> waiting;
    // Emptied first because HandIn frees whatever it finds in pendingItems_, which would otherwise
    // be the very blocks being handed in.
    waiting.swap(pendingItems_);
    HandIn(std::move(waiting));
  }
}

bool ClipboardBridge::Handle(const XEvent &event) {
  switch (event.type) {
    case SelectionRequest:
      if (event.xselectionrequest.owner != window_) return false;
      Answer(event.xselectionrequest);
      return true;
    case SelectionClear:
      if (event.xselectionclear.window != window_) return false;
      if (event.xselectionclear.selection == clipboard_) owning_ = false;
      return true;
    case SelectionNotify:
      if (event.xselection.requestor != window_) return false;
      Received(event.xselection);
      return true;
    case PropertyNotify: {
      const XPropertyEvent &change = event.xproperty;
      if (change.window == window_) {
        // The property that announces an INCR transfer also raises this event, but before Received
        // has set incremental, so it is not mistaken for a piece. The deletions made by our own
        // reads are passed over by the state test.
        if (change.atom == property_ && change.state == PropertyNewValue && incoming_.incremental) ReadPiece();
        return change.atom == property_;
      }
      const auto transfer = outgoing_.find(change.window);
      if (transfer == outgoing_.end()) return false;
      // The requestor's deletion of the property says that it has read the last piece and wants
      // the next.
      if (change.atom == transfer->second.property && change.state == PropertyDelete) SendPiece(change.window);
      return true;
    }
    default: break;
  }
  // Extension events are numbered from a base the server assigns at run time, so this cannot be a
  // case of the switch.
  if (fixesEvent_ >= 0 && event.type == fixesEvent_ + XFixesSelectionNotify) {
    const auto &notice = reinterpret_cast<const XFixesSelectionNotifyEvent &>(event);
    if (notice.selection == clipboard_) OwnerChanged(notice.owner, notice.selection_timestamp);
    return true;
  }
  return false;
}

void ClipboardBridge::Answer(const XSelectionRequestEvent &request) {
  // Old clients name no property: the target's name stands for it.
  const Atom property = request.property != None ? request.property : request.target;
  // A refusal still gets a notice, with property None; without one the requestor would go on
  // waiting.
  const bool answered = owning_ && request.selection == clipboard_ && AnswerTarget(request, property);
  XEvent notify{};
  notify.xselection.type = SelectionNotify;
  notify.xselection.display = connection_;
  notify.xselection.requestor = request.requestor;
  notify.xselection.selection = request.selection;
  notify.xselection.target = request.target;
  notify.xselection.property = answered ? property : None;
  notify.xselection.time = request.time;
  XSendEvent(connection_, request.requestor, False, NoEventMask, &notify);
  XFlush(connection_);
}

bool ClipboardBridge::AnswerTarget(const XSelectionRequestEvent &request, Atom property) {
  if (request.target == targets_) {
    // Whether there is text, without converting it.
    const bool hasText = IsClipboardFormatAvailable(CF_UNICODETEXT);
    // TARGETS must stay first: without text the count of 1 cuts the list down to it alone.
    const Atom offered[] = {targets_, utf8_, text_, string_};
    XChangeProperty(connection_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(offered), hasText ? 4 : 1);
    return true;
  }
  if (request.target != utf8_ && request.target != text_ && request.target != string_) return false;
  PoolBytes utf8;
  if (!ClipboardTextUtf8(&utf8)) return false;
  // TEXT is answered in UTF-8, which a requestor of TEXT takes.
  const Atom type = request.target == string_ ? string_ : utf8_;
  PoolBytes data = request.target == string_ ? Latin1FromUtf8(utf8) : std::move(utf8);
  if (data.size() <= pieceBytes_) {
    XChangeProperty(connection_, request.requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(data.data()), int(data.size()));
    return true;
  }
  // Too large for one request: the requestor deletes the INCR property to
  // ask for each piece, and a piece of no bytes ends the transfer.
  XSelectInput(connection_, request.requestor, PropertyChangeMask);
  // Xlib takes format 32 data as an array of long, even where a long has eight bytes.
  const long size = long(data.size());
  // Written after property events were selected on the requestor's window, so its deletion cannot
  // be missed.
  XChangeProperty(connection_, request.requestor, property, incr_, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&size), 1);
  outgoing_[request.requestor] = Outgoing{property, type, std::move(data), 0};
  return true;
}

void ClipboardBridge::SendPiece(::Window requestor) {
  Outgoing &transfer = outgoing_[requestor];
  // 600000 bytes in pieces of 261116 go as 261116, 261116, 77768 and then 0; the empty one is sent
  // before the transfer is erased.
  const size_t count = std::min(pieceBytes_, transfer.data.size() - transfer.sent);
  XChangeProperty(connection_, requestor, transfer.property, transfer.type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(transfer.data.data() + transfer.sent), int(count));
  transfer.sent += count;
  if (count == 0) {
    XSelectInput(connection_, requestor, NoEventMask);
    outgoing_.erase(requestor);
  }
  XFlush(connection_);
}

void ClipboardBridge::OwnerChanged(::Window owner, Time when) {
  // Our own taking of the selection, or an owner that went away (whose
  // text the engine keeps).
  if (owner == window_ || owner == None) return;
  owning_ = false;
  // Also drops a transfer still running from the previous owner, whose text is out of date.
  incoming_ = Incoming{utf8_, false, {}};
  XConvertSelection(connection_, clipboard_, utf8_, property_, window_, when);
  XFlush(connection_);
}

void ClipboardBridge::Received(const XSelectionEvent &event) {
  if (event.selection != clipboard_ || incoming_.target == None) return;
  if (event.property == None) {
    if (incoming_.target == utf8_) {
      // No UTF-8 on offer: ask for Latin-1.
      incoming_.target = string_;
      XConvertSelection(connection_, clipboard_, string_, property_, window_, event.time);
      XFlush(connection_);
      return;
    }
    // The owner offers no text: the engine's clipboard holds none.
    incoming_ = Incoming{};
    HandIn({});
    return;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  // The length is asked in four-byte words: 16 MiB gives 4194305. The server deletes the property
  // only when the read reached its end.
  const long words = long(kMaxIncomingBytes / 4 + 1);
  if (XGetWindowProperty(connection_, window_, property_, 0, words, True, AnyPropertyType, &type, &format, &count,
                         &after, &data) != Success) {
    Refuse();
    return;
  }
  if (type == incr_) {
    const long announced = format == 32 && count >= 1 ? reinterpret_cast<const long *>(data)[0] : 0;
    XFree(data);
    if (announced < 0 || size_t(announced) > kMaxIncomingBytes) {
      Refuse();
      return;
    }
    // Deleting the property (done by the read) asks for the first piece.
    // The size told is room enough for the pieces unless it was wrong.
    incoming_.incremental = true;
    incoming_.data.clear();
    incoming_.data.reserve(size_t(announced));
    XFlush(connection_);
    return;
  }
  // Bytes left over mean that the text is larger than was asked for, and part of a text is not
  // delivered.
  const bool whole = after == 0 && format == 8;
  if (whole) Deliver(type, data ? reinterpret_cast<const char *>(data) : "", data ? count : 0);
  if (data) XFree(data);
  if (!whole) Refuse();
}

void ClipboardBridge::ReadPiece() {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  // Shrinks with each piece, so the limit holds for the whole transfer and not just for one piece.
  const size_t room = kMaxIncomingBytes - incoming_.data.size();
  if (XGetWindowProperty(connection_, window_, property_, 0, long(room / 4 + 1), True, AnyPropertyType, &type, &format,
                         &count, &after, &data) != Success) {
    Refuse();
    return;
  }
  // No property: a notice of a value already read.
  if (type == None) return;
  // Rounding up to words can return slightly more than room: room 10 asks for 3 words, up to 12
  // bytes. Hence the test of count.
  const bool fits = format == 8 && after == 0 && count <= room;
  if (fits && count > 0) incoming_.data.append(reinterpret_cast<const char *>(data), count);
  if (data) XFree(data);
  XFlush(connection_);
  // An empty piece is the end mark whatever its format, so only one with content is refused.
  if (!fits && count + after > 0) {
    Refuse();
  } else if (count == 0) {
    // Moved out first because Deliver resets incoming_, which would destroy the text it is still
    // to read.
    const auto text = std::move(incoming_.data);
    Deliver(type, text.data(), text.size());
  }
}

void ClipboardBridge::Deliver(Atom type, const char *data, size_t size) {
  incoming_ = Incoming{};
  const HGLOBAL block = WideClipboardBlock(type == string_, data, size);
  if (!block) {
    Refuse();
    return;
  }
  HandIn({ClipboardItem{CF_UNICODETEXT, block}});
}

// Resetting incoming_ also clears incremental, so later pieces of the refused transfer are ignored
// by Handle.
void ClipboardBridge::Refuse() {
  fprintf(stderr, "clipboard text of another client refused: over %zu bytes or unreadable\n", kMaxIncomingBytes);
  incoming_ = Incoming{};
  HandIn({});
}

void ClipboardBridge::HandIn(std::vector<ClipboardItem> items) {
  // Items that still wait give way to the newer ones.
  FreeItems(pendingItems_);
  pendingItems_.clear();
  // Blocks that were taken are no longer the bridge's to free; those that were not stay in
  // pendingItems_ until a later call or the destructor.
  pending_ = !ClipboardTakenByOtherProgram(items.data(), items.size());
  if (pending_) pendingItems_ = std::move(items);
}
}  // namespace platform::x11
