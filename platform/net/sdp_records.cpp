// Building the record a listener publishes, and reading RFCOMM services
// out of the attribute lists a device returns.
#include "platform/net/sdp_records.h"

#include <cstring>

#include "platform/net/sdp_elements.h"

namespace platform {
namespace {
// Converts between the bytes of SDP records and SdpService values. Reading runs from
// SdpParseServices to ReadRecord, which walks one record's pairs and hands the values it knows to
// ReadClass, ReadChannel and ReadText. Writing happens in SdpServiceRecord, which builds the
// innermost lists first and wraps them outward, since a sequence's header needs the length of its
// contents. Values being read point into the caller's bytes until they are copied into an
// SdpService.
enum : uint16_t {
  kServiceClassIdList = 0x0001,
  kProtocolDescriptorList = 0x0004,
  kBrowseGroupList = 0x0005,
  kLanguageBaseList = 0x0006,
  kServiceName = 0x0100,
  kServiceDescription = 0x0101,
};
constexpr uint16_t kL2capUuid = 0x0100;
constexpr uint16_t kPublicBrowseRoot = 0x1002;
constexpr uint16_t kLanguageEnglish = 0x656E;  // "en"
constexpr uint16_t kEncodingUtf8 = 0x006A;     // its character set number
constexpr uint16_t kPrimaryLanguageBase = 0x0100;

// 00000000-0000-1000-8000-00805F9B34FB; a short UUID fills the first four
// bytes.
constexpr uint8_t kBaseUuid[16] = {0, 0, 0, 0, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};

// A UUID element as 16 big-endian bytes; false for any other element.
bool WideUuid(const SdpElement &e, uint8_t out[16]) {
  if (e.type != kSdpUuid) return false;
  if (e.size == 16) {
    memcpy(out, e.value, 16);
    return true;
  }
  memcpy(out, kBaseUuid, 16);
  // The offset right-aligns a short UUID in the first four bytes: the two bytes 00 03 go to
  // positions 2 and 3, four bytes start at 0. The subtraction needs a size of at most 4, which
  // rests on the element reader admitting no other UUID sizes.
  memcpy(out + 4 - e.size, e.value, e.size);  // sizes 2 and 4 only
  return true;
}

// Compares the widened forms, so a UUID matches whether the device wrote it in 2, 4 or 16 bytes.
bool IsUuid16(const SdpElement &e, uint16_t value) {
  uint8_t wide[16], expected[16];
  memcpy(expected, kBaseUuid, 16);
  expected[2] = uint8_t(value >> 8);
  expected[3] = uint8_t(value);
  return WideUuid(e, wide) && memcmp(wide, expected, 16) == 0;
}

// The first UUID of the service class id list.
void ReadClass(const SdpElement &value, SdpService *service) {
  if (value.type != kSdpSequence) return;
  SdpElementReader classes(value);
  SdpElement first;
  // An empty list leaves hasClass as it was, and a first element that is not a UUID makes it
  // false.
  if (classes.Next(&first)) service->hasClass = WideUuid(first, service->serviceClass);
}

// The channel of a descriptor {RFCOMM UUID, u8 channel}, or 0.
uint8_t DescriptorChannel(const SdpElement &descriptor) {
  if (descriptor.type != kSdpSequence) return 0;
  SdpElementReader parts(descriptor);
  SdpElement protocol, channel;
  // An L2CAP descriptor ends here with 0, which sends ReadChannel on to the next descriptor.
  if (!parts.Next(&protocol) || !IsUuid16(protocol, kSdpRfcommUuid)) return 0;
  if (!parts.Next(&channel) || channel.type != kSdpUint || channel.size != 1) return 0;
  return channel.value[0];
}

// A protocol descriptor list is a sequence of descriptors, or an
// alternative of such sequences (one level only, so hostile nesting cannot
// deepen the walk).
uint8_t ReadChannel(const SdpElement &value, bool alternativeAllowed) {
  const bool alternative = value.type == kSdpAlternative;
  if (value.type != kSdpSequence && !(alternative && alternativeAllowed)) return 0;
  SdpElementReader items(value);
  SdpElement item;
  while (items.Next(&item)) {
    // The items of an alternative are whole descriptor lists, those of a sequence single
    // descriptors. The first channel other than 0 wins, so an unusable entry does not hide a later
    // good one.
    const uint8_t channel = alternative ? ReadChannel(item, false) : DescriptorChannel(item);
    if (channel) return channel;
  }
  return 0;
}

std::string ReadText(const SdpElement &value) {
  if (value.type != kSdpText) return {};
  // The value has no terminator of its own, so the search is bounded by its size. The bytes 41 42
  // 00 43 give "AB"; without a NUL the whole value is taken.
  const void *nul = memchr(value.value, 0, value.size);
  const size_t length = nul ? size_t(static_cast<const uint8_t *>(nul) - value.value) : value.size;
  return std::string(reinterpret_cast<const char *>(value.value), length);
}

// One record: {u16 id, value} pairs.
bool ReadRecord(const SdpElement &record, SdpService *service) {
  if (record.type != kSdpSequence) return false;
  SdpElementReader pairs(record);
  SdpElement id, value;
  while (pairs.Next(&id)) {
    uint32_t attribute;
    // SdpUintValue also accepts 1 and 4 bytes, hence the separate size test. An id with no value
    // after it fails the record.
    if (id.size != 2 || !SdpUintValue(id, &attribute) || !pairs.Next(&value)) return false;
    // The value has been consumed by now, so an id not listed here is skipped and the walk stays
    // in step with the pairs. A repeated name replaces the earlier one.
    switch (attribute) {
      case kServiceClassIdList:
        ReadClass(value, service);
        break;
      case kProtocolDescriptorList:
        service->channel = ReadChannel(value, true);
        break;
      case kServiceName:
        service->name = ReadText(value);
        break;
      case kServiceDescription:
        service->comment = ReadText(value);
        break;
    }
  }
  // Next answers false both at the end and on a malformed element; Failed tells the two apart.
  return !pairs.Failed();
}

// The value must already be a complete element, header included, as it is appended unchanged.
void PutAttribute(std::vector<uint8_t> *record, uint16_t id, const std::vector<uint8_t> &value) {
  SdpPutUint16(record, id);
  record->insert(record->end(), value.begin(), value.end());
}

std::vector<uint8_t> Sequence(const std::vector<uint8_t> &contents) {
  std::vector<uint8_t> out;
  SdpPutSequence(&out, contents);
  return out;
}
}  // namespace

bool SdpParseServices(const uint8_t *lists, size_t size, std::vector<SdpService> *services) {
  const uint8_t *p = lists;
  SdpElement all;
  // The outer sequence must end exactly at the end of the input, so trailing bytes are refused.
  if (!SdpReadElement(&p, lists + size, &all) || all.type != kSdpSequence || p != lists + size) return false;
  SdpElementReader records(all);
  SdpElement record;
  // Services gather in a local vector, so a failure midway leaves the caller's vector untouched.
  // Records without an RFCOMM channel are kept, with channel 0.
  std::vector<SdpService> found;
  while (records.Next(&record)) {
    SdpService service;
    if (!ReadRecord(record, &service)) return false;
    found.push_back(std::move(service));
  }
  if (records.Failed()) return false;
  *services = std::move(found);
  return true;
}

std::vector<uint8_t> SdpServiceRecord(const uint8_t serviceClass[16], uint8_t channel, const std::string &name,
                                      const std::string &comment) {
  std::vector<uint8_t> classes, l2cap, rfcomm, protocols, browse, languages, record;
  SdpPutUuid128(&classes, serviceClass);
  SdpPutUuid16(&l2cap, kL2capUuid);
  SdpPutUuid16(&rfcomm, kSdpRfcommUuid);
  SdpPutUint8(&rfcomm, channel);
  // Each descriptor becomes a sequence of its own inside protocols; the call to Sequence below
  // adds the list around them.
  SdpPutSequence(&protocols, l2cap);
  SdpPutSequence(&protocols, rfcomm);
  SdpPutUuid16(&browse, kPublicBrowseRoot);
  // These three numbers form one entry: language, encoding and base. The name and description ids
  // are that base plus 0 and plus 1.
  SdpPutUint16(&languages, kLanguageEnglish);
  SdpPutUint16(&languages, kEncodingUtf8);
  SdpPutUint16(&languages, kPrimaryLanguageBase);
  PutAttribute(&record, kServiceClassIdList, Sequence(classes));
  PutAttribute(&record, kProtocolDescriptorList, Sequence(protocols));
  PutAttribute(&record, kBrowseGroupList, Sequence(browse));
  PutAttribute(&record, kLanguageBaseList, Sequence(languages));
  SdpPutUint16(&record, kServiceName);
  SdpPutText(&record, name);
  SdpPutUint16(&record, kServiceDescription);
  SdpPutText(&record, comment);
  return Sequence(record);
}
}  // namespace platform
