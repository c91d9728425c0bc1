// Ordering a concatenated Pascal-string list in place: sorting it by
// PStrCmp and removing repeated strings. Both read the strings out, work on
// the copies and write the list back, so the handle only ever shrinks.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
// The strings of the list, each with its length byte.
std::vector<std::string> ReadStrings(UHandle list) {
  std::vector<std::string> items;
  int32 count;
  memcpy(&count, *list, sizeof count);
  const uInt8 *at = *list + 4;
  for (int32 i = 0; i < count; ++i, at += 1 + at[0])
    items.emplace_back(reinterpret_cast<const char *>(at), size_t(at[0]) + 1);
  return items;
}

void WriteStrings(UHandle list, const std::vector<std::string> &items) {
  const int32 count = int32(items.size());
  memcpy(*list, &count, sizeof count);
  uInt8 *at = *list + 4;
  for (const std::string &item : items) {
    memcpy(at, item.data(), item.size());
    at += item.size();
  }
  (void)AZSetHandleSize(list, int32(at - *list));  // never larger than before
}

ConstPStr Bytes(const std::string &item) { return reinterpret_cast<ConstPStr>(item.data()); }
}  // namespace

void CPStrSort(UHandle list) {
  if (!list || !*list) {
    DPrintf("no list in CPStrSort");
    return;
  }
  try {
    std::vector<std::string> items = ReadStrings(list);
    std::sort(items.begin(), items.end(),
              [](const std::string &a, const std::string &b) { return PStrCmp(Bytes(a), Bytes(b)) < 0; });
    WriteStrings(list, items);
  } catch (const std::bad_alloc &) {
    DPrintf("no memory to sort a string list");
  }
}

void CPStrRemoveDuplicates(UHandle list) {
  if (!list || !*list) {
    DPrintf("no list in CPStrRemoveDuplicates");
    return;
  }
  try {
    std::vector<std::string> kept;
    for (std::string &item : ReadStrings(list))
      if (std::none_of(kept.begin(), kept.end(), [&](const std::string &k) { return k == item; }))
        kept.push_back(std::move(item));
    WriteStrings(list, kept);
  } catch (const std::bad_alloc &) {
    DPrintf("no memory to thin a string list");
  }
}
