// The hand-over server: a later start of the same application sends its
// documents here, and they arrive as open-document events for the root
// window. The listening socket and every accepted connection are message
// sources of the main thread, so requests are served by the message pump
// and never run on another thread; the handler only posts the event.
//
// A connection is served once its connect request named the application's
// short name as the service and "System" as the topic; open and new then
// post the document, bring the application forward and are acknowledged,
// activate brings it forward and is answered 0.
#include <strings.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/dde.h"
#include "platform/net/socket.h"
#include "platform/process/instance_channel.h"
#include "platform/threads/message_sources.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/diagram_dde.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/main_event_services.h"
#include "zr/path.h"

namespace {
constexpr int32 kMaxConnections = 16;

// One served connection, and whether its connect request was accepted.
struct Conversation {
  explicit Conversation(int fd) : channel(fd) {}
  platform::InstanceConnection channel;
  bool connected = false;
};

platform::InstanceListener *gListener;
Conversation *gConversations[kMaxConnections];

// Connect requests are connect transactions, the others executes of text.
constexpr long kTextFormat = 1;
bool IsConnect(platform::InstanceRequest kind) { return kind == platform::InstanceRequest::kConnect; }

// The service and topic of a connect request: two texts split by a NUL.
bool AcceptsConnection(const char *text, uint32_t length) {
  const size_t serviceLength = strnlen(text, length);
  if (serviceLength == length) return false;
  const std::string service(text, serviceLength);
  const std::string topic(text + serviceLength + 1, length - serviceLength - 1);
  // Service and topic names are compared as the names of a conversation
  // are: without regard to case.
  return topic.find('\0') == std::string::npos && strcasecmp(service.c_str(), TheAppGlobals()->shortName) == 0 &&
         strcasecmp(topic.c_str(), kHandOverTopic) == 0;
}

// Answers a request to open a document when its text names a path; once
// the answer has reached the sender, posts the open-document event and
// brings the application forward.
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
  WActivateApp();
  return platform::InstanceReply::kAcknowledged;
}

platform::InstanceReply DDECallBack(platform::InstanceRequest kind, const char *text, uint32_t length, void *context,
                                    platform::InstancePhase phase) {
  auto *conversation = static_cast<Conversation *>(context);
  if (phase == platform::InstancePhase::kAnswer)
    DPrintf("DDECallBack: %s (%ld), fmt=%ld, 0x%lx, 0x%lx, 0x%lx, 0x%lx, 0x%lx, 0x%lx",
            IsConnect(kind) ? "XTYP_CONNECT" : "XTYP_EXECUTE",
            long(IsConnect(kind) ? platform::XTYP_CONNECT : platform::XTYP_EXECUTE), IsConnect(kind) ? 0L : kTextFormat,
            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(conversation)), 0UL, 0UL,
            static_cast<unsigned long>(length), 0UL, 0UL);
  if (IsConnect(kind)) {
    if (phase == platform::InstancePhase::kDo) return platform::InstanceReply::kAcknowledged;
    conversation->connected = AcceptsConnection(text, length);
    DPrintf(conversation->connected ? "accepted connection" : "connection refused!!!");
    return conversation->connected ? platform::InstanceReply::kAcknowledged : platform::InstanceReply::kRefused;
  }
  // Nothing is served on a connection that was not accepted.
  if (!conversation->connected) return platform::InstanceReply::kRefused;
  switch (kind) {
    case platform::InstanceRequest::kOpen: return OpenDocument(text, length, kOpenDocModeOpen, phase);
    case platform::InstanceRequest::kNew: return OpenDocument(text, length, kOpenDocModeNew, phase);
    case platform::InstanceRequest::kActivate: WActivateApp(); break;
    case platform::InstanceRequest::kConnect: break;
  }
  return platform::InstanceReply::kNotProcessed;
}

void DropConversation(Conversation *conversation) {
  platform::RemoveMessageSource(conversation->channel.fd());
  for (auto &slot : gConversations)
    if (slot == conversation) slot = nullptr;
  delete conversation;
}

void ServeConversation(int, void *context) {
  auto *conversation = static_cast<Conversation *>(context);
  if (!conversation->channel.Serve(DDECallBack, conversation)) DropConversation(conversation);
}

void AcceptConnections(int, void *) {
  for (;;) {
    const int fd = gListener->Accept();
    if (fd < 0) return;
    auto *conversation = new (std::nothrow) Conversation(fd);
    Conversation **slot = nullptr;
    for (auto &s : gConversations)
      if (!s) {
        slot = &s;
        break;
      }
    if (!conversation || !slot || !platform::AddMessageSource(fd, ServeConversation, conversation)) {
      DPrintf("hand-over connection refused: too many connections");
      if (conversation)
        delete conversation;
      else
        platform::SockClose(fd);
      continue;
    }
    *slot = conversation;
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
  DiagramDdeStop();
  for (auto *conversation : gConversations)
    if (conversation) DropConversation(conversation);
  if (!gListener) return;
  platform::RemoveMessageSource(gListener->fd());
  delete gListener;
  gListener = nullptr;
}
