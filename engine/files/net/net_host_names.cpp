// Host names, dotted text and IPv4 addresses.
#include <cstring>
#include <string>

#include "files/net/net_internal.h"
#include "platform/net/socket.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
// Bounds the address array on the stack of NCStrToIPArray, and so its list handle to 4 + 4 * 64 =
// 260 bytes.
constexpr int kMostAddresses = 64;
constexpr uInt32 kLoopback = 0x7F000001;

// The host part of "host::service::rest" forms.
std::string HostPart(ConstPStr text) {
  const std::string s(reinterpret_cast<const char *>(text + 1), text[0]);
  // "a::b::c" gives "a", but with a single separator, as in "a::b", the host counts as absent and
  // the result is empty, which NCStrToIPArray takes as this machine.
  const size_t first = s.find("::");
  if (first == std::string::npos) return s;
  if (s.find("::", first + 2) == std::string::npos) return std::string();
  return s.substr(0, first);
}

// Four dotted numbers of at most 255, digits and dots only.
bool ParseDotted(const std::string &s, uInt32 *ip) {
  uInt32 value = 0;
  int parts = 0, digits = 0, part = 0;
  // Runs one step past the end, where a made-up dot closes the last number. "1.2.3.4." therefore
  // fails, as its last part has no digits.
  for (size_t i = 0; i <= s.size(); ++i) {
    const char ch = i < s.size() ? s[i] : '.';
    if (ch >= '0' && ch <= '9') {
      part = part * 10 + (ch - '0');
      if (++digits > 3 || part > 255) return false;
    } else if (ch == '.') {
      if (!digits || ++parts > 4) return false;
      value = value << 8 | uInt32(part);
      digits = part = 0;
    } else {
      return false;
    }
  }
  if (parts != 4) return false;
  *ip = value;
  return true;
}

bool IsLocalhost(const std::string &s) { return StrCaseCmp(s.c_str(), "localhost") == 0; }
}  // namespace

// With first given, only the first address is stored and list is left untouched, even when both
// are passed.
MgErr NCStrToIPArray(ConstPStr host, uInt32 *first, UHandle *list) {
  if (!first && !list) return kErrArg;
  if (!host) return kErrArg;
  if (const MgErr err = NCEnsureInit()) return err;
  std::string name = HostPart(host);
  const bool empty = name.empty();
  uInt32 addresses[kMostAddresses];
  int count = 0;
  // The broadcast address is not taken as dotted text: it goes to the lookup, or is not found when
  // lookups are off.
  if (!empty && name != "255.255.255.255" && ParseDotted(name, &addresses[0])) {
    count = 1;
  } else if (gNC.dnsLookup) {
    if (empty) {
      char self[256];
      if (platform::SockHostName(self, sizeof self) < 0) return kNCErrHostNotFound;
      name = self;
    }
    // The lookup may take long: it runs without the network rights lock,
    // so other connections go on meanwhile.
    count = platform::SockLookupHost(name.c_str(), addresses, kMostAddresses);
    // Keeps the copy below within the array should the lookup report more addresses than fit.
    if (count > kMostAddresses) count = kMostAddresses;
  } else if (empty || IsLocalhost(name)) {
    addresses[0] = kLoopback;
    count = 1;
  }
  if (count <= 0) return kNCErrHostNotFound;
  if (first) {
    *first = addresses[0];
    return kErrNone;
  }
  // One count word, then the addresses: three of them take 16 bytes.
  if (const MgErr err = DSSetHandleSizeOrNew(list, int32(4 + 4 * count))) return err;
  int32 *words = reinterpret_cast<int32 *>(**list);
  words[0] = count;
  memcpy(words + 1, addresses, size_t(count) * 4);
  return kErrNone;
}

MgErr NCStrToFirstIP(ConstPStr host, uInt32 *address) {
  if (!address) return kErrArg;
  return NCStrToIPArray(host, address, nullptr);
}

MgErr NCIPToStr2(uInt32 address, PStr text, int32 numeric) {
  if (!text) return kErrArg;
  // A layer that fails to start or a failed name lookup is no error here; the dotted form is
  // written instead.
  if (NCEnsureInit() == kErrNone && gNC.dnsLookup && !numeric) {
    char name[256];
    if (platform::SockNameOfAddress(address, name, sizeof name) == 0) {
      CToPStr(name, text);
      return kErrNone;
    }
  }
  std::string dotted;
  for (int shift = 24; shift >= 0; shift -= 8) {
    dotted += std::to_string((address >> shift) & 0xFF);
    if (shift) dotted += '.';
  }
  CToPStr(dotted.c_str(), text);
  return kErrNone;
}

MgErr NCAddrFromHostName(ConstPStr host, NCAddr *addr) {
  if (!addr) return kErrArg;
  *addr = NCAddr{};
  // The address is reset before the lookup, so after a failure its earlier contents are gone.
  addr->family = kNCFamilyIP;
  return NCStrToIPArray(host, &addr->ip.address, nullptr);
}

MgErr NCAddrToStr(const NCAddr *addr, PStr text, int32 numeric) {
  if (!addr || !text) return kErrArg;
  switch (addr->family) {
    case kNCFamilyIrda: {
      // One zeroed byte more than the field, so a service name that fills it still ends in a zero.
      char name[sizeof addr->irda.serviceName + 1] = {};
      memcpy(name, addr->irda.serviceName, sizeof addr->irda.serviceName);
      CToPStr(name, text);
      return kErrNone;
    }
    case kNCFamilyIP:
      return NCIPToStr2(addr->ip.address, text, numeric);
    default:
      return kErrArg;
  }
}
