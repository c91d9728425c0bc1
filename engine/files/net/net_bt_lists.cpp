// The lists that Bluetooth operations hand to callers, and their disposal.
// A list is a DS handle {i32 count, count packed entries}: devices and
// radios {address text, name} (8 bytes), services {i16 channel, class GUID
// text, name, comment} (14 bytes); each text is a long-string handle of its
// own, so a list is disposed of text by text, then as a whole. A list grows
// by one cleared entry at a time, so after a failure it holds the entries
// stored before it and nothing half-made.
#include <cstring>

#include "files/net/net_internal.h"
#include "platform/locale/utf8_text.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
struct Layout {
  int32 entrySize;
  int32 firstText;  // offset of the first text handle in an entry
  int32 texts;
};
constexpr Layout kDeviceLayout{8, 0, 2};
constexpr Layout kServiceLayout{14, 2, 3};

const Layout &LayoutOf(NCBtListKind kind) { return kind == kNCBtServices ? kServiceLayout : kDeviceLayout; }

int32 Count(UHandle list) {
  int32 count = 0;
  if (DSGetHandleSize(list) >= 4) memcpy(&count, *list, sizeof count);
  return count;
}

// Disposes the text handles of every whole entry the list holds.
void DisposeTexts(UHandle list, const Layout &layout) {
  const int32 size = DSGetHandleSize(list), count = Count(list);
  for (int32 i = 0; i < count && 4 + (i + 1) * layout.entrySize <= size; ++i) {
    for (int32 k = 0; k < layout.texts; ++k) {
      UHandle h;
      memcpy(&h, *list + 4 + i * layout.entrySize + layout.firstText + k * 4, sizeof h);
      if (h) DSDisposeHandle(h);
    }
  }
}

MgErr DisposeList(UHandle *list, const Layout &layout) {
  if (!list) return kErrArg;
  if (!*list) return kErrNone;
  DisposeTexts(*list, layout);
  DSDisposeHandle(*list);
  *list = nullptr;
  return kErrNone;
}

// A new long-string handle holding the bytes.
MgErr NewText(const std::string &text, UHandle *out) {
  UHandle h = DSNewHandle(4 + text.size());
  if (!h) return kErrMemFull;
  const int32 count = int32(text.size());
  memcpy(*h, &count, sizeof count);
  if (count) memcpy(*h + 4, text.data(), text.size());
  *out = h;
  return kErrNone;
}

// Adds an entry: the bytes before its first text, then its texts. On a
// failure the list keeps its earlier entries only.
MgErr AddEntry(UHandle list, const Layout &layout, const void *head, const std::string *texts) {
  UHandle made[3] = {};
  MgErr err = kErrNone;
  for (int32 k = 0; k < layout.texts && !err; ++k) err = NewText(texts[k], &made[k]);
  const int32 count = Count(list);
  if (!err) err = DSSetHandleSize(list, 4 + (count + 1) * layout.entrySize);
  if (err) {
    for (UHandle h : made)
      if (h) DSDisposeHandle(h);
    return err;
  }
  uInt8 *entry = *list + 4 + count * layout.entrySize;
  if (layout.firstText) memcpy(entry, head, size_t(layout.firstText));
  memcpy(entry + layout.firstText, made, size_t(layout.texts) * sizeof(UHandle));
  const int32 grown = count + 1;
  memcpy(*list, &grown, sizeof grown);
  return kErrNone;
}
}  // namespace

MgErr NCBtListReset(UHandle *list, NCBtListKind kind) {
  if (!*list) {
    *list = DSNewHClr(4);
    return *list ? kErrNone : kErrMemFull;
  }
  DisposeTexts(*list, LayoutOf(kind));
  if (const MgErr err = DSSetHandleSize(*list, 4)) return err;
  memset(**list, 0, 4);
  return kErrNone;
}

MgErr NCBtAddDevice(UHandle list, uInt64 address, const std::string &name) {
  char text[18];
  if (const MgErr err = NCBtAddrToText(uInt32(address), uInt32(address >> 32), text)) return err;
  const std::string texts[] = {text, platform::Utf8ToCodePage(name)};
  return AddEntry(list, kDeviceLayout, nullptr, texts);
}

MgErr NCBtAddService(UHandle list, const platform::SdpService &service) {
  const ZrGuid serviceClass = service.hasClass ? NCGuidFromUuidBytes(service.serviceClass) : ZrGuid{};
  char classText[37];
  if (const MgErr err = GuidToText(serviceClass, classText)) return err;
  const int16 channel = service.channel;
  const std::string texts[] = {classText, platform::Utf8ToCodePage(service.name),
                               platform::Utf8ToCodePage(service.comment)};
  return AddEntry(list, kServiceLayout, &channel, texts);
}

MgErr NCBtDisposeDeviceList(UHandle *list) { return DisposeList(list, kDeviceLayout); }
MgErr NCBtDisposeServiceList(UHandle *list) { return DisposeList(list, kServiceLayout); }
