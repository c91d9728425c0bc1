// The clipboard shared with the other clients of the X server through the
// CLIPBOARD selection. Only text crosses: the engine's clipboard text is
// offered as UTF8_STRING, TEXT and STRING (Latin-1), and text that another
// client owns is fetched as UTF8_STRING (STRING when it offers no UTF-8)
// the moment XFixes tells that it took the selection, and put on the
// engine's clipboard as wide text. UTF-8 is met only here.
//
// Large text crosses in INCR transfers both ways. Text from another client
// is refused above kMaxIncomingBytes: the engine's clipboard is then left
// empty rather than holding part of it.
//
// Everything here runs on the desktop's thread, which owns the connection;
// the engine's change of its clipboard, told on any thread, is taken up
// there at the next wake.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clipboard/clipboard_outside.h"
#include "platform/memory/pool.h"

namespace platform::x11 {
class ClipboardBridge {
 public:
  static constexpr size_t kMaxIncomingBytes = size_t(16) << 20;

  // wake: asks the desktop's thread to call ServeRequests soon.
  ClipboardBridge(::Display *connection, ::Window window, std::function<void()> wake);
  ~ClipboardBridge();
  ClipboardBridge(const ClipboardBridge &) = delete;
  ClipboardBridge &operator=(const ClipboardBridge &) = delete;

  // The event mask the bridge needs on the display's window.
  static constexpr long kWindowEvents = PropertyChangeMask;
  // Takes the selection after the engine changed its clipboard, and hands
  // in text that came while the engine held its clipboard open.
  void ServeRequests();
  // True when the event was the clipboard's.
  bool Handle(const XEvent &event);

 private:
  // An answer to another client that goes in INCR pieces.
  struct Outgoing {
    Atom property, type;
    PoolBytes data;
    size_t sent = 0;
  };
  // Our request for another client's text.
  struct Incoming {
    Atom target = None;  // None: no request waits
    bool incremental = false;
    PoolBytes data;
  };

  void Answer(const XSelectionRequestEvent &request);
  bool AnswerTarget(const XSelectionRequestEvent &request, Atom property);
  void SendPiece(::Window requestor);
  void OwnerChanged(::Window owner, Time when);
  void Received(const XSelectionEvent &event);
  void ReadPiece();
  // The text another client gave, of the target's type; empty data of a
  // refused transfer leaves the engine's clipboard empty.
  void Deliver(Atom type, const char *data, size_t size);
  void Refuse();
  // Puts the items on the engine's clipboard, or keeps them for the next
  // call while the engine holds it open.
  void HandIn(std::vector<ClipboardItem> items);

  ::Display *const connection_;
  const ::Window window_;
  const std::function<void()> wake_;
  Atom clipboard_, targets_, utf8_, string_, text_, incr_, property_;
  int fixesEvent_ = -1;  // XFixes' first event number; -1 without XFixes
  size_t pieceBytes_;
  bool owning_ = false;
  std::map<::Window, Outgoing> outgoing_;
  Incoming incoming_;
  bool pending_ = false;  // pendingItems_ wait to be handed in
  std::vector<ClipboardItem> pendingItems_;
};
}  // namespace platform::x11
