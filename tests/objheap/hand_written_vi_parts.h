// Resources that several hand-written VI files share, each written field
// by field: the settings ("ZRSR"), link-info blocks, compiled-code blocks
// with their patch lists, and a complete runnable top-level VI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/objheap/hand_written_vi.h"

namespace handvi {

// Presence bits at byte 17 of "ZRSR".
constexpr uint8_t kHasTypeMap = 0x1;  // "DSTM"
constexpr uint8_t kHasCode = 0x2;     // "VICD"
// instrState bit 0x2000: the VI needs compiling, so it may come without code.
constexpr uint32_t kNeedsCompiling = 0x2000;

struct Settings {
  uint32_t viFlags = 0;
  uint8_t presence = 0;
  uint32_t instrState = 0;
  uint16_t kind = 4;
};
// "ZRSR", 96 bytes, saved by engine version 0x07158001.
Bytes ZRSR(const Settings &s);

// One link entry: its class and name, the offsets it patches in the
// owner, and a qualifier (a stored type descriptor; empty for none).
struct LinkEntry {
  std::string linkClass;
  std::string name;
  std::vector<uint32_t> offsets;
  Bytes qualifier;
};
// A link-info block of one public section, owner class and name, with the
// entries; every entry carries the empty path and 12 reserved bytes.
Bytes LinkInfo(const std::string &ownerClass, const std::string &name, const std::vector<LinkEntry> &entries = {});

// A compiled-code block: the 32-byte header, the body from offset 32, the
// trailer, then the patch list. Words are in machine order.
struct CodeParts {
  Bytes body;                                      // machine code, placed at offset 32
  uint32_t initialiser = 32;                       // header word 0: offset of the initialiser
  std::vector<std::pair<uint32_t, int32_t>> calls;  // routine entries: {offset in the block, slot}
  std::vector<uint32_t> relocations;               // offsets (below 64 KB) of words holding block offsets
  bool olderHeader = false;                        // platform at 16, no "code" tag at 20
  char platform[5] = "i386";
};
Bytes CodeBlock(const CodeParts &parts);
// Code whose initialiser and only clump both return 0.
CodeParts ReturnZeroCode();

// A front-panel heap ("FPHP"): the root record at 68, whose top object
// is the "Front Panel" at kFrontPanel (load id 1, its flag word stored as
// 0x04000001), and whose saved window rectangle is {10, 20, 110, 220}
// and saved origin {5, 6}.
constexpr uint32_t kFrontPanel = 228;
Bytes PanelHeap();
// A type heap ("DTHP") whose type list names one I32: type ID 1.
Bytes TypeHeap();

// The runnable top-level VI "run.vi" (kind 2, empty connector pane). Its
// data space, 564 bytes:
//   0    the 336-byte header
//   336  the layout record, 48 words: the parameter table by type index
//        (word 14), no connectors (word 12)
//   528  room for the parameter table's 7 words
//   556  source, an I32 whose default is kRunSource
//   560  destination, an I32
// Its initialiser fills the standard procedures (slot 446) and makes the
// diagram procedure 16; the diagram copies the source into the
// destination and ends the run. Its panel is PanelHeap() with TypeHeap().
// paramTypeIndex replaces word 14.
constexpr uint32_t kRunLayout = 336;
constexpr uint32_t kRunParamTable = 528;
constexpr uint32_t kRunSource = 556;
constexpr uint32_t kRunDestination = 560;
constexpr uint32_t kRunDataSpaceSize = 564;
constexpr uint32_t kRunSourceDefault = 0xC0FFEE42;
Bytes RunnableVI(int32_t paramTypeIndex = 2);

}  // namespace handvi
