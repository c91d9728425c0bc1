/*
 * Follows one incoming drag through the events given to Handle. An enter message fixes the source
 * and the wanted type, the first position asks for the data, and the reply becomes the session
 * that later positions move. Once the data is asked for, the drop and the reply may come in either
 * order, and whichever is second finishes the drop. source_, wanted_, session_ and the flags
 * record how far the drag has got; Reset puts them all back to idle.
 */
#include "platform/display/x11/x11_xdnd.h"

#include <X11/Xatom.h>

#include <string>
#include <vector>

#include "platform/display/x11/x11_xdnd_uri_list.h"
#include "platform/locale/utf8_text.h"

namespace platform::x11 {
namespace {
constexpr long kOurVersion = 5;
constexpr long kOldestVersion = 3;
// Atoms read from a source's type list, at most.
constexpr long kMaxOfferedTypes = 256;

// A name in the engine's code page, or empty when the code page cannot
// hold it (it would name another file).
std::string CodePageName(const std::string &utf8) {
  std::string name = Utf8ToCodePage(utf8);
  // The way back exposes a character the code page replaced or lost: the result then differs from
  // utf8.
  return CodePageToUtf8(name) == utf8 ? name : std::string();
}
}  // namespace

XdndReceiver::XdndReceiver(::Display *connection, ::Window window, std::function<POINT(int, int)> toScreen)
    : connection_(connection), window_(window), toScreen_(std::move(toScreen)) {
  // The indexes below follow this order, so a name added or moved here must change there too,
  // along with the array size and the count passed.
  const char *names[] = {"XdndAware",    "XdndEnter",
                         "XdndPosition", "XdndStatus",
                         "XdndLeave",    "XdndDrop",
                         "XdndFinished", "XdndSelection",
                         "XdndTypeList", "XdndActionCopy",
                         "ZR_XDND_DATA", "text/uri-list",
                         "UTF8_STRING",  "text/plain;charset=utf-8",
                         "text/plain"};
  Atom atoms[15];
  XInternAtoms(connection_, const_cast<char **>(names), 15, False, atoms);
  aware_ = atoms[0], enter_ = atoms[1], position_ = atoms[2], status_ = atoms[3], leave_ = atoms[4];
  drop_ = atoms[5], finished_ = atoms[6], selection_ = atoms[7], typeList_ = atoms[8], actionCopy_ = atoms[9];
  property_ = atoms[10], uriList_ = atoms[11], utf8_ = atoms[12], plainUtf8_ = atoms[13], plain_ = atoms[14];
  // Xlib takes format 32 data as an array of long, even where long has 64 bits, so a 32-bit
  // integer would not do here.
  const long version = kOurVersion;
  XChangeProperty(connection_, window_, aware_, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&version), 1);
}

XdndReceiver::~XdndReceiver() { Reset(); }

bool XdndReceiver::Handle(const XEvent &event) {
  if (event.type == SelectionNotify) {
    // Replies for another window or selection are left to the caller's other handlers.
    if (event.xselection.requestor != window_ || event.xselection.selection != selection_) return false;
    Received(event.xselection);
    return true;
  }
  if (event.type != ClientMessage || event.xclient.window != window_ || event.xclient.format != 32) return false;
  const XClientMessageEvent &message = event.xclient;
  const Atom type = message.message_type;
  if (type == enter_) {
    Enter(message);
  } else if (type == position_ || type == leave_ || type == drop_) {
    // Messages of a drag that is not the one in progress are ignored.
    if (source_ == None || ::Window(message.data.l[0]) != source_) return true;
    if (type == position_) Position(message);
    if (type == leave_) Reset();
    if (type == drop_) Drop(message);
  } else {
    return false;
  }
  return true;
}

void XdndReceiver::Enter(const XClientMessageEvent &message) {
  Reset();
  // The top byte holds the version and bit 0 says that the types are in a property of the source:
  // 0x05000001 is version 5 with such a list. Without the bit, up to three types stand in the
  // message itself.
  const long version = (unsigned long)(message.data.l[1]) >> 24;
  // source_ is still None here, so the later messages of an ignored drag are passed over in
  // Handle.
  if (version < kOldestVersion || version > kOurVersion) return;
  source_ = ::Window(message.data.l[0]);
  std::vector<Atom> offered;
  if (message.data.l[1] & 1) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(connection_, source_, typeList_, 0, kMaxOfferedTypes, False, XA_ATOM, &actual, &format,
                           &count, &after, &data) == Success &&
        actual == XA_ATOM && format == 32) {
      const auto *atoms = reinterpret_cast<const unsigned long *>(data);
      offered.assign(atoms, atoms + count);
    }
    if (data) XFree(data);
  } else {
    for (int i = 2; i < 5; ++i)
      if (message.data.l[i]) offered.push_back(Atom(message.data.l[i]));
  }
  // Our order decides, not the source's: text/plain offered ahead of text/uri-list still gives
  // uriList_. If nothing matches, source_ stays set and the source gets refusals.
  for (Atom preferred : {uriList_, utf8_, plainUtf8_, plain_}) {
    for (Atom a : offered)
      if (a == preferred && wanted_ == None) wanted_ = a;
  }
}

void XdndReceiver::Position(const XClientMessageEvent &message) {
  // Root coordinates, x in the high 16 bits and y in the low. The casts to short keep negative
  // values: 0x0064FFF6 is x 100, y -10.
  const unsigned long packed = (unsigned long)(message.data.l[2]);
  int x = 0, y = 0;
  ::Window child = None;
  XTranslateCoordinates(connection_, DefaultRootWindow(connection_), window_, int(short(packed >> 16)),
                        int(short(packed & 0xFFFF)), &x, &y, &child);
  last_ = toScreen_(x, y);
  if (session_) {
    SendStatus(session_->Move(last_));
    return;
  }
  if (wanted_ != None && !asked_) {
    // Set with the request, so the positions that follow do not ask again while the reply is on
    // its way.
    asked_ = true;
    XConvertSelection(connection_, selection_, wanted_, property_, window_, Time(message.data.l[3]));
  }
  SendStatus(DROPEFFECT_NONE);
}

void XdndReceiver::Drop(const XClientMessageEvent &) {
  // In these cases no reply is left to wait for, so the drop ends now, with a refusal unless there
  // is a session.
  if (session_ || refused_ || wanted_ == None || !asked_) {
    FinishDrop();
    return;
  }
  dropWaits_ = true;
}

void XdndReceiver::Received(const XSelectionEvent &event) {
  // A reply that finds no drag, no request or an answer already taken changes nothing.
  if (source_ == None || !asked_ || session_ || refused_) return;
  IDataObject *data = event.property == None ? nullptr : ReadData();
  if (!data) {
    refused_ = true;
    if (dropWaits_) FinishDrop();
    return;
  }
  session_ = std::make_unique<DragSession>(data);
  data->vtbl->Release(data);  // the session holds it
  if (dropWaits_) {
    FinishDrop();
    return;
  }
  // Answers for the last position at once, so a pointer at rest need not move before the source
  // learns of the acceptance.
  SendStatus(session_->Move(last_));
}

IDataObject *XdndReceiver::ReadData() {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *bytes = nullptr;
  // The length counts 32-bit units, hence the division by 4. The server deletes the property only
  // when it was read to its end, so one that is too large is deleted separately below.
  const int read = XGetWindowProperty(connection_, window_, property_, 0, kMaxDropBytes / 4, True, AnyPropertyType,
                                      &actual, &format, &count, &after, &bytes);
  std::string data;
  // An incremental transfer arrives with type INCR instead of the wanted type, so it is refused
  // here.
  const bool whole = read == Success && format == 8 && after == 0 && actual == wanted_;
  if (whole && bytes) data.assign(reinterpret_cast<const char *>(bytes), count);
  if (bytes) XFree(bytes);
  if (read == Success && after != 0) XDeleteProperty(connection_, window_, property_);
  if (!whole) return nullptr;
  if (wanted_ != uriList_) return NewTextDataObject(Utf8ToCodePage(data));
  std::vector<std::string> names;
  for (const std::string &path : FilePathsOfUriList(data)) {
    std::string name = CodePageName(path);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names.empty() ? nullptr : NewFileDataObject(names);
}

void XdndReceiver::FinishDrop() {
  const uint32_t effect = session_ ? session_->Drop(last_) : DROPEFFECT_NONE;
  // Must come before Reset, which clears the source_ that the message is sent to.
  SendFinished(effect);
  Reset();
}

void XdndReceiver::SendStatus(uint32_t effect) {
  // Bit 1: send positions inside the window too, since each engine window
  // under the pointer answers for itself.
  const bool accepted = effect != DROPEFFECT_NONE;
  // Whatever effect the target chose, copy is the action reported. The flags are 3 when accepted
  // and 2 when refused.
  Send(status_, (accepted ? 1 : 0) | 2, 0, 0, accepted ? long(actionCopy_) : long(None));
}

void XdndReceiver::SendFinished(uint32_t effect) {
  const bool accepted = effect != DROPEFFECT_NONE;
  Send(finished_, accepted ? 1 : 0, accepted ? long(actionCopy_) : long(None), 0, 0);
}

void XdndReceiver::Send(Atom type, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = source_;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(window_);
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(connection_, source_, False, NoEventMask, &event);
  XFlush(connection_);
}

void XdndReceiver::Reset() {
  // last_ needs no clearing: a position sets it before the data can be asked for, and so before a
  // session can use it.
  session_.reset();  // leaves the target entered last
  source_ = None;
  wanted_ = None;
  asked_ = refused_ = dropWaits_ = false;
}
}  // namespace platform::x11
