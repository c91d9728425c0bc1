// The heap images a VI file stores, written with the heap-image builder:
// the front-panel heap ("FPHP") and the VI's type heap ("DTHP").
//
// Both start with the root record, an "ObjHeapHdrExtension" (class 126,
// 148 bytes). Its stored words: 0 the top object (the panel's
// "Front Panel"), 8 the type list (a "List" of the type heap), 16 the list
// of instrument type records; the words a running engine keeps there
// (owner VI 4, window 12, data space 20, the 256-byte block 24, the loading
// file 28) are stored as 0.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/rsrc_builder.h"

namespace vifix {

constexpr uint32_t kRootClass = 126;            // "ObjHeapHdrExtension"
constexpr uint32_t kRootSize = 148;
constexpr uint32_t kRootTopObjectWord = 0;
constexpr uint32_t kRootTypeListWord = 8;
constexpr uint32_t kRootInstrTypeRecordsWord = 16;
constexpr uint32_t kFrontPanelClass = 76;       // "Front Panel"
constexpr uint32_t kFrontPanelSize = 76;
constexpr uint32_t kListClass = 7;              // "List"
constexpr uint32_t kTypeDescriptorClass = 131;  // "TypeDescriptor"

// A panel heap: the root, then a zero-filled "Front Panel" whose scratch
// word holds loadId (the load broadcast calls the Load method of objects
// with a nonzero load id).
Bytes FrontPanelHeap(uint32_t loadId = 1);
// A type heap whose type list names one "TypeDescriptor" per stored
// descriptor given, type ID k + 1 for descriptor k.
Bytes TypeHeap(const std::vector<Bytes> &storedDescriptors);

}  // namespace vifix
