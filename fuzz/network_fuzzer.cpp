// Fuzzes what the network layer reads from outside. The first byte
// chooses the reader; the rest is its input:
//   0 a host text ("host" or "host::service::rest"), with name lookups
//     turned off: an address read is written as dotted text and reads back;
//   1 a Bluetooth address text: one read is written and reads back;
//   2 a GUID text: one read is written as the same text in lower case;
//   3 bytes arriving on a stream connection: a count n (1 to 8), n pairs
//     {read mode, byte count}, then the bytes, sent by the peer. The reads
//     run without waiting, then the rest is drained: what each read hands
//     out fits its mode, and all of it together is what was sent.
// Every input must be read or refused without a crash, a sanitizer report
// or a leak.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/scratch_folder.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/memory.h"
#include "zr/network.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

namespace {
constexpr char kSection[] = "fuzzapp";
constexpr int32 kMostReads = 8;

// Runs this thread's occurrences, where the layer's events complete.
void ServiceOccurrencesHere() {
  if (ServiceMyOccurrences() != kErrNone) CheckFailed("this thread's occurrences could not be run", "");
}

// Runs this thread's occurrences (where the layer's events complete) until
// done holds; false after ten seconds.
template <typename Done>
bool PumpUntil(Done done) {
  for (int i = 0; i < 10000; ++i) {
    ServiceOccurrencesHere();
    if (done()) return true;
    usleep(1000);
  }
  return false;
}

void OnAccept(NCEvt *event, NCConnID) { *static_cast<NCEvt *>(event->context) = *event; }

// The layer started with lookups turned off by its configuration, and one
// loopback connection: the layer's end and the peer's raw socket.
struct Network {
  bool up = false;
  NCConnID conn = 0;
  int peer = -1;
  int socket = -1;
};

const Network &Net() {
  static const Network net = [] {
    Network n;
    if (MemInit() != kErrNone) return n;
    ThInit();
    if (OccurInit() != kErrNone || NCInit() != kErrNone || ScratchFolder().empty()) return n;
    std::strcpy(TheAppGlobals()->shortName, kSection);
    std::string prefs = ScratchFolder() + "/network.ini";
    FILE *file = std::fopen(prefs.c_str(), "w");
    if (!file || std::fputs("[fuzzapp]\nDNSLookupEnabled=False\n", file) < 0 || std::fclose(file) != 0) return n;
    std::string app = "app", option = "-pref";
    char *argv[] = {app.data(), option.data(), prefs.data()};
    CfgSetPrefsPath(3, argv);

    NCAddr local{};
    local.family = kNCFamilyIP;
    local.ip.address = INADDR_LOOPBACK;
    NCConnID listener = 0;
    uInt16 port = 0;
    if (NCCreateListenerAddr(&local, &listener, 0, &port) != kErrNone) return n;
    n.peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (n.peer < 0 || connect(n.peer, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) return n;
    NCEvt accepted{};
    const MgErr waited = NCWaitOnListen(listener, -1, OnAccept, &accepted, &n.conn, nullptr);
    if (waited == kNCErrPending && PumpUntil([&] { return accepted.what == kNCEvtAccept; }) && accepted.err == 0)
      n.conn = accepted.newConnOrCount;
    if (n.conn == 0 || NCGetSocket(n.conn, &n.socket) != kErrNone) return n;
    if (NCClose(listener) != kErrNone) CheckFailed("the listener could not be closed", "");
    n.up = true;
    return n;
  }();
  return net;
}

std::string PascalText(const uInt8 *p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

void ReadHost(const uint8_t *bytes, size_t size) {
  uInt8 host[256];
  host[0] = uInt8(size < 255 ? size : 255);
  std::memcpy(host + 1, bytes, host[0]);
  uInt32 first = 0;
  const MgErr err = NCStrToFirstIP(host, &first);
  UHandle list = nullptr;
  const MgErr listed = NCStrToIPArray(host, nullptr, &list);
  if (listed != err || (err == kErrNone && reinterpret_cast<uInt32 *>(*list)[1] != first))
    CheckFailed("the first address and the list disagree", PascalText(host));
  DSDisposeHandle(list);
  NCAddr addr{};
  if (NCAddrFromHostName(host, &addr) != err || (err == kErrNone && addr.ip.address != first))
    CheckFailed("the address record disagrees", PascalText(host));
  if (err != kErrNone) return;
  // The dotted text of the address names it again (also through an
  // address record's text).
  uInt8 dotted[256];
  uInt32 again = 0;
  if (NCIPToStr2(first, dotted, 1) != kErrNone || NCStrToFirstIP(dotted, &again) != kErrNone || again != first)
    CheckFailed("dotted text does not read back", PascalText(dotted));
  if (NCAddrToStr(&addr, dotted, 1) != kErrNone) CheckFailed("an address record has no text", PascalText(host));
}

void ReadBtAddress(const std::string &text) {
  uInt32 address[2] = {};
  if (NCBtAddrFromText(text.c_str(), address) != kErrNone || text.empty()) return;
  char written[18];
  uInt32 again[2] = {};
  if (NCBtAddrToText(address[0], address[1], written) != kErrNone || std::strlen(written) != 17 ||
      NCBtAddrFromText(written, again) != kErrNone || again[0] != address[0] || again[1] != address[1])
    CheckFailed("Bluetooth address text does not read back", text);
}

void ReadGuid(const std::string &text) {
  ZrGuid guid{};
  if (GuidFromText(text.c_str(), &guid) != kErrNone) return;
  char written[37];
  std::string lower = text;
  for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (GuidToText(guid, written) != kErrNone || lower != written) CheckFailed("GUID text does not read back", text);
}

// Whether bytes holds "\r\n" before its last two bytes.
bool EarlyLineEnd(const std::string &bytes) {
  const size_t at = bytes.find("\r\n");
  return at != std::string::npos && at + 2 < bytes.size();
}

void ReadStream(const uint8_t *bytes, size_t size) {
  const Network &net = Net();
  if (size < 1) return;
  const int32 reads = bytes[0] % kMostReads + 1;
  if (size < 1 + 2 * size_t(reads)) return;
  const uint8_t *ops = bytes + 1;
  const std::string sent(reinterpret_cast<const char *>(ops + 2 * reads), size - 1 - 2 * size_t(reads));
  if (!sent.empty()) {
    if (send(net.peer, sent.data(), sent.size(), MSG_NOSIGNAL) != ssize_t(sent.size())) return;
    // libFuzzer's alarm (a per-input time-out) may interrupt the wait:
    // it is waited again.
    pollfd ready{net.socket, POLLIN, 0};
    int polled;
    while ((polled = poll(&ready, 1, 10000)) < 0 && errno == EINTR) {
    }
    if (polled != 1) CheckFailed("sent bytes do not arrive", "");
  }
  std::string received;
  for (int32 i = 0; i < reads; ++i) {
    const int32 mode = ops[2 * i] % 4;
    const int32 requested = ops[2 * i + 1];
    std::string buffer(size_t(requested) + 1, '\0');
    int32 count = requested;
    const MgErr err = NCReadConn(net.conn, buffer.data(), &count, 0, nullptr, nullptr, mode);
    if (count < 0 || count > requested) CheckFailed("a read hands out more than was asked", std::to_string(count));
    buffer.resize(size_t(count));
    const bool whole = count == requested;
    if (err == kErrNone && mode == kNCReadBuffered && !whole) CheckFailed("a buffered read ends short", buffer);
    if (mode == kNCReadCRLF && err == kErrNone &&
        (EarlyLineEnd(buffer) || (!whole && (buffer.size() < 2 || buffer.compare(buffer.size() - 2, 2, "\r\n") != 0))))
      CheckFailed("a line read does not end at its first CR LF", buffer);
    if (err != kErrNone && err != kNCErrTimedOut) CheckFailed("a read without waiting failed", std::to_string(err));
    if (err == kNCErrTimedOut && count != 0 && (mode == kNCReadBuffered || mode == kNCReadCRLF))
      CheckFailed("a read that timed out kept bytes", buffer);
    received += buffer;
  }
  // The rest comes out whole: the layer keeps nothing back and loses nothing.
  for (int i = 0; received.size() < sent.size() && i < 1000; ++i) {
    char chunk[4096];
    int32 count = int32(sizeof chunk);
    const MgErr err = NCReadConn(net.conn, chunk, &count, 0, nullptr, nullptr, kNCReadImmediate);
    if (err == kErrNone) {
      received.append(chunk, size_t(count));
    } else {
      pollfd ready{net.socket, POLLIN, 0};
      poll(&ready, 1, 10);
    }
  }
  if (received != sent) CheckFailed("bytes read differ from bytes sent", std::to_string(received.size()));
  // The layer's notes of the reads are handled before the next input.
  ServiceOccurrencesHere();
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Net().up) CheckFailed("the network layer and its connection did not start", "");
  if (size < 1 || size > 0x10000) return;
  const uint8_t *rest = bytes + 1;
  const size_t left = size - 1;
  const std::string text(reinterpret_cast<const char *>(rest), strnlen(reinterpret_cast<const char *>(rest), left));
  switch (bytes[0] % 4) {
    case 0:
      ReadHost(rest, left);
      break;
    case 1:
      ReadBtAddress(text);
      break;
    case 2:
      ReadGuid(text);
      break;
    case 3:
      ReadStream(rest, left);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
