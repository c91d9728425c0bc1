// Drops from other X clients onto the display's window (the XDND protocol,
// versions 3 to 5). The window says it is aware of version 5; a source
// that enters with version 3, 4 or 5 is served, any other is ignored.
//
// Of what the source offers, the first of text/uri-list, UTF8_STRING,
// "text/plain;charset=utf-8" and text/plain is taken (plain text is read
// as UTF-8, as the clients that offer it write it). The data is asked
// for at the first position message and, once it came, made into a data
// object: local files (platform/display/x11/x11_xdnd_uri_list.h) in the
// engine's code page, or the text. From then on each position moves a drag
// session (platform/com_objects.h) over the desktop, whose drop targets
// answer the effect that goes back in the status; the drop drops it there
// and the source is told whether it was taken. Until the data is there the
// status refuses; a drop that comes first waits for it.
//
// Everything here runs on the desktop's thread, which owns the connection
// and the windows whose drop targets are called.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <memory>

#include "platform/com_objects.h"

namespace platform::x11 {
class XdndReceiver {
 public:
  // Data larger than this is refused.
  static constexpr long kMaxDropBytes = long(16) << 20;

  // toScreen: a point of the display's window to the engine's screen.
  XdndReceiver(::Display *connection, ::Window window, std::function<POINT(int x, int y)> toScreen);
  ~XdndReceiver();
  XdndReceiver(const XdndReceiver &) = delete;
  XdndReceiver &operator=(const XdndReceiver &) = delete;

  // True when the event was the drop protocol's.
  bool Handle(const XEvent &event);

 private:
  void Enter(const XClientMessageEvent &message);
  void Position(const XClientMessageEvent &message);
  void Drop(const XClientMessageEvent &message);
  void Received(const XSelectionEvent &event);
  // The data object of the property's bytes; null when it holds nothing
  // to drop.
  IDataObject *ReadData();
  void FinishDrop();
  void SendStatus(uint32_t effect);
  void SendFinished(uint32_t effect);
  void Send(Atom type, long l1, long l2, long l3, long l4);
  // Forgets the drag, leaving the target entered last.
  void Reset();

  ::Display *const connection_;
  const ::Window window_;
  const std::function<POINT(int, int)> toScreen_;
  Atom aware_, enter_, position_, status_, leave_, drop_, finished_, selection_, typeList_, actionCopy_, property_;
  Atom uriList_, utf8_, plainUtf8_, plain_;
  ::Window source_ = None;  // None: no drag is in progress
  Atom wanted_ = None;      // the type taken; None when nothing offered can be
  bool asked_ = false;      // the data was asked for
  bool refused_ = false;    // the data came and holds nothing to drop
  bool dropWaits_ = false;  // the drop came before the data
  POINT last_{0, 0};        // the last position, on the engine's screen
  std::unique_ptr<DragSession> session_;
};
}  // namespace platform::x11
