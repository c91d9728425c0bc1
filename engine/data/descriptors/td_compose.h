// Composing descriptors in code, for the engine's own constant types. Each
// function returns a complete descriptor in machine order; composite
// forms take complete element descriptors and set every size word.
#pragma once

#include <initializer_list>
#include <vector>

#include "zr/type_desc.h"

namespace tdc {

using Bytes = std::vector<uInt8>;

Bytes Scalar(uInt8 code);
// Appends a name (flag 0x40, padded to even).
Bytes Named(Bytes td, const char *name);
Bytes Enum(uInt8 code, std::initializer_list<const char *> items);
Bytes EnumItems(uInt8 code, const std::vector<const char *> &items);
Bytes Unit(uInt8 code, std::initializer_list<std::pair<int16, int16>> terms);
Bytes Str(uInt8 code = TypeCode::String, int32 bound = kBoundVariable);
Bytes Handle(uInt16 kind);
Bytes DAQ(uInt16 kind, int32 bound = kBoundVariable);
Bytes Array(const Bytes &element, int32 dims = 1, int32 bound = kBoundVariable);
Bytes Cluster(std::initializer_list<Bytes> elements);
Bytes ClusterOf(const std::vector<Bytes> &elements);
Bytes Union(std::initializer_list<Bytes> elements);
Bytes Measure(int16 flavour, const Bytes &inner);
Bytes NamedType(const char *file, const Bytes &inner);
Bytes Function(std::initializer_list<Bytes> terminals);
Bytes ExtObject(uInt16 kind);
Bytes Refnum(uInt16 kind);
Bytes RefnumPayload(uInt16 kind, const Bytes &payload, uInt8 flags = 0);
Bytes RefnumCarrying(uInt16 kind, const Bytes &element);
Bytes RefnumString(uInt16 kind, const char *text);
Bytes RefnumGeneric(uInt16 kind, const char *className, const char *second);
Bytes ObjectRefnum(uInt16 objectType, const Bytes &carried = Scalar(TypeCode::Void));

}  // namespace tdc
