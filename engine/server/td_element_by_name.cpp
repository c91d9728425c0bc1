// Finding an element of a cluster, or a terminal of a function type, by
// its name: the names are compared byte for byte (case matters), as the
// engine's own callers pass them.
#include "zr/strings.h"
#include "zr/type_desc.h"
#include "zr/vi_server_ops.h"

int32 ZRTDElementIndexByName(const TypeDesc *td, ConstPStr name, int32 *offset) {
  if (offset) *offset = 0;
  if (!td || !name) return -1;
  const uInt8 code = TDCode(TDPSkipNames(td));
  if (code != uInt8(TypeCode::Cluster) && code != uInt8(TypeCode::FunctionType)) return -1;
  const int32 count = TDCount(td);
  for (int32 i = 0; i < count; ++i) {
    const TypeDesc *element = NthTDPtr(td, i);
    const ConstPStr elementName = element ? TDName(element) : nullptr;
    if (!elementName || !PStrEqual(elementName, name)) continue;
    if (offset) *offset = int32(element - td);
    return i;
  }
  return -1;
}
