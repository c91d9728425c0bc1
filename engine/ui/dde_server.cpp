// The hand-over server: a later start of the same application sends its
// documents here, and they arrive as open-document events for the root
// window. The listening socket and every accepted connection are message
// sources of the main thread, so requests are served by the message pump
// and never run on another thread; the handler only posts the event.
#include <new>
#include <string>

#include "platform/process/instance_channel.h"
#include "platform/threads/message_sources.h"
#include "platform/net/socket.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/path.h"

namespace {
constexpr int32 kMaxConnections = 16;

platform::InstanceListener *gListener;
platform::InstanceConnection *gConnections[kMaxConnections];

// Answers a request to open a document when its text names a path; once
// the answer has reached the sender, posts the open-document event.
platform::InstanceReply OpenDocument(const char *text, uint32_t length, int16 mode, platform::InstancePhase phase) {
  // The sender's text is a system file name (UTF-8), which holds no NUL.
  const std::string name(text, length);
  Path path = nullptr;
  if (name.find('\0') != std::string::npos || FNativeTextToPath(name.c_str(), &path) != kErrNone) {
    FDestroyPath(&path);
    DPrintf("unexpected DDE exec[%s]", text);
    return platform::InstanceReply::kNotProcessed;
  }
  if (phase == platform::InstancePhase::kAnswer) {
    FDestroyPath(&path);
    return platform::InstanceReply::kAcknowledged;
  }
  if (WPostOpenDocument(path, mode) != kErrNone) {
    DPrintf("open-document event not posted for [%s]", text);
    return platform::InstanceReply::kNotProcessed;
  }
  DPrintf(mode == kOpenDocModeNew ? "path to new :%s" : "path to open :%s", text);
  return platform::InstanceReply::kAcknowledged;
}

platform::InstanceReply HandleRequest(platform::InstanceRequest kind, const char *text, uint32_t length, void *,
                                      platform::InstancePhase phase) {
  switch (kind) {
    case platform::InstanceRequest::kOpen: return OpenDocument(text, length, kOpenDocModeOpen, phase);
    case platform::InstanceRequest::kNew: return OpenDocument(text, length, kOpenDocModeNew, phase);
    case platform::InstanceRequest::kActivate: break;
  }
  // Nothing brings the application to the front here yet.
  return platform::InstanceReply::kNotProcessed;
}

void DropConnection(platform::InstanceConnection *connection) {
  platform::RemoveMessageSource(connection->fd());
  for (auto &slot : gConnections)
    if (slot == connection) slot = nullptr;
  delete connection;
}

void ServeConnection(int, void *context) {
  auto *connection = static_cast<platform::InstanceConnection *>(context);
  if (!connection->Serve(HandleRequest, nullptr)) DropConnection(connection);
}

void AcceptConnections(int, void *) {
  for (;;) {
    const int fd = gListener->Accept();
    if (fd < 0) return;
    auto *connection = new (std::nothrow) platform::InstanceConnection(fd);
    platform::InstanceConnection **slot = nullptr;
    for (auto &s : gConnections)
      if (!s) {
        slot = &s;
        break;
      }
    if (!connection || !slot || !platform::AddMessageSource(fd, ServeConnection, connection)) {
      DPrintf("hand-over connection refused: too many connections");
      if (connection)
        delete connection;
      else
        platform::SockClose(fd);
      continue;
    }
    *slot = connection;
  }
}
}  // namespace

MgErr DDEServerInit(const char *instanceKey) {
  if (gListener) return kErrNone;
  if (!instanceKey) return kErrArg;
  gListener = new (std::nothrow) platform::InstanceListener;
  if (!gListener) return kErrMemFull;
  if (!gListener->Listen(instanceKey) || !platform::AddMessageSource(gListener->fd(), AcceptConnections, nullptr)) {
    DPrintf("hand-over server not started");
    delete gListener;
    gListener = nullptr;
    return kErrIO;
  }
  return kErrNone;
}

void DDEServerTerm(void) {
  for (auto *connection : gConnections)
    if (connection) DropConnection(connection);
  if (!gListener) return;
  platform::RemoveMessageSource(gListener->fd());
  delete gListener;
  gListener = nullptr;
}
