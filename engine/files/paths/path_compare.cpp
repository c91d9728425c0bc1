// Comparing paths: equality with the index of the first difference, and a
// lexical order for sorting.
#include <cstring>

#include "files/paths/path_internal.h"
#include "zr/strings.h"

using namespace zr_path;

// 0 when equal; -1 when the kinds differ or only one is NULL; else the
// 1-based index of the first component that differs without case. When
// one path is a prefix of the other, the first difference is the component
// just past the shorter one: its count + 1 ("C:\a" against "C:\a\b" gives
// 3, as "C:\a\b" against "C:\a\c" does).
int32 FPathCmp(Path a, Path b) {
  if (!a && !b) return 0;
  if (!a || !b) return -1;
  try {
    PathParts pa, pb;
    if (!ReadParts(a, &pa) || !ReadParts(b, &pb) || pa.kind != pb.kind) return -1;
    const size_t shorter = pa.names.size() < pb.names.size() ? pa.names.size() : pb.names.size();
    for (size_t i = 0; i < shorter; ++i)
      if (!SameName(pa.names[i], pb.names[i])) return int32(i + 1);
    return pa.names.size() == pb.names.size() ? 0 : int32(shorter + 1);
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

Bool32 FPathEqual(Path a, Path b) { return FPathCmp(a, b) == 0; }

namespace {
// Drive and network paths sort as one kind.
int32 KindGroup(int16 kind) { return kind == kPathUNC ? int32(kPathAbsolute) : int32(kind); }
}  // namespace

int32 FPathCmpLexical(Path a, Path b) {
  if (a == b) return 0;
  if (!a || !*a) return -1;
  if (!b || !*b) return 1;
  const int32 ka = KindGroup(RawKind(a)), kb = KindGroup(RawKind(b));
  if (ka != kb) return ka < kb ? -1 : 1;
  if (ka == kPathNotAPath) return 0;
  try {
    PathParts pa, pb;
    const bool oka = ReadParts(a, &pa), okb = ReadParts(b, &pb);
    if (!oka || !okb) return int32(oka) - int32(okb);
    const size_t shorter = pa.names.size() < pb.names.size() ? pa.names.size() : pb.names.size();
    for (size_t i = 0; i < shorter; ++i) {
      uInt8 x[256], y[256];
      BytesToPStr(pa.names[i].data(), pa.names[i].size(), x);
      BytesToPStr(pb.names[i].data(), pb.names[i].size(), y);
      if (const int32 c = PStrCaseCmp(x, y)) return c;
    }
    return int32(pa.names.size()) - int32(pb.names.size());
  } catch (const std::bad_alloc &) {
    return 0;
  }
}
