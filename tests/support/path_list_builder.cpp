/*
 * Flattens each parsed text behind a count that is filled in last, since rejected texts are not
 * counted.
 */
#include "tests/support/path_list_builder.h"

#include <gtest/gtest.h>

#include "zr/path.h"

Bytes PathList(const std::vector<std::string> &texts) {
  Bytes list(4, 0);
  uint32_t count = 0;
  for (const std::string &text : texts) {
    Path p = nullptr;
    if (FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &p) != kErrNone ||
        p == nullptr) {
      ADD_FAILURE() << "not a path: " << text;
      FDestroyPath(&p);
      continue;
    }
    // The first call only measures; the second writes.
    Bytes flat(size_t(FFlattenPath(p, nullptr)));
    FFlattenPath(p, flat.data());
    FDestroyPath(&p);
    list.insert(list.end(), flat.begin(), flat.end());
    // A list of 18 bytes grows to 20.
    list.resize((list.size() + 3) & ~size_t(3), 0);
    ++count;
  }
  PutBig32(list, 0, count);
  return list;
}
