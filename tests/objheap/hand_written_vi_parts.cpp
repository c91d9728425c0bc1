#include "tests/objheap/hand_written_vi_parts.h"

namespace handvi {

Bytes ZRSR(const Settings &s) {
  Writer w;
  w.Be32(0x07158001)       // 0 fileVersion: this engine
      .Be32(s.viFlags)     // 4 viFlags
      .Be32(0)             // 8 viFlags2
      .Be32(0)             // 12 viFlags4
      .U8(0)               // 16 not read
      .U8(s.presence)      // 17 presence bits
      .Be16(0)             // 18 viWord1
      .Be16(0)             // 20 viWord2
      .Be16(0)             // 22 viWord3
      .Be32(s.instrState)  // 24 instrState
      .Be32(1)             // 28 execState: state 1
      .Be16(1)             // 32 priority
      .Be16(s.kind)        // 34 VI kind
      .Be32(0xFFFFFFFF)    // 36 execution system: the default
      .Zeros(12)           // 40 viSignature
      .Zeros(16)           // 52 viKey1
      .Be32(1)             // 68 viCount1
      .Be32(1)             // 72 viCount2
      .Be16(0xFFFF)        // 76 savedRegion: unknown
      .Be16(0)             // 78 viWord4
      .Zeros(16);          // 80 viKey2
  return w.Done();
}

Bytes LinkInfo(const std::string &ownerClass, const std::string &name, const std::vector<LinkEntry> &entries) {
  Writer w;
  w.Be16(1)                                  // public section
      .Raw(Bytes(ownerClass.begin(), ownerClass.end()))  // its class
      .PStrEven(name)                        // the owner's name
      .Be16(0)                               // no public qualifier
      .Be32(uint32_t(entries.size()));       // entry count
  for (const LinkEntry &e : entries) {
    w.Be16(2)                                // link entry
        .Raw(Bytes(e.linkClass.begin(), e.linkClass.end()))
        .PStrEven(e.name)
        .Be32(uint32_t(e.offsets.size()));   // offset count
    for (uint32_t offset : e.offsets) w.Be32(offset);
    if (e.qualifier.empty()) {
      w.Be16(0);                             // no qualifier
    } else {
      // The descriptor without its size word, which becomes the number
      // of 16-bit words that follow.
      w.Be16(uint16_t((e.qualifier.size() - 2) / 2)).Raw(Bytes(e.qualifier.begin() + 2, e.qualifier.end()));
    }
    w.Tag("PTH0")                            // the empty path, flattened:
        .Be32(4)                             //   body length
        .Be16(0)                             //   kind 0
        .Be16(0)                             //   no components
        .Zeros(12);                          // reserved
  }
  w.Be16(3);                                 // end of the section
  return w.Done();
}

Bytes CodeBlock(const CodeParts &p) {
  Writer w;
  w.Le32(p.initialiser);  // 0 initialiser offset
  if (p.olderHeader)
    w.Zeros(4);           // 4 not the platform in an older header
  else
    w.Raw(Bytes(p.platform, p.platform + 4));  // 4 platform
  w.Le32(0)               // 8 patch-list offset, set below
      .Le32(0);           // 12 self: 0 as stored
  if (p.olderHeader)
    w.Raw(Bytes(p.platform, p.platform + 4));  // 16 platform of an older header
  else
    w.Zeros(4);           // 16
  if (p.olderHeader)
    w.Zeros(4);           // 20 no entry tag
  else
    w.Tag("code");        // 20 entry tag
  w.Le32(0)               // 24 VI: 0 as stored
      .Le32(0);           // 28 trailer offset, set below
  w.Raw(p.body).AlignTo(4);
  const uint32_t trailer = uint32_t(w.Size());
  w.Tag("CODE")           // trailer: end tag
      .Le32(0)            // VI
      .Le32(0)            // routine table
      .Le32(0)            // type map
      .Le32(trailer);     // its own offset again
  w.AlignTo(8);
  const uint32_t patchList = uint32_t(w.Size());
  for (const auto &[offset, slot] : p.calls) w.Le32(offset).Le32(uint32_t(slot));
  if (!p.relocations.empty()) {
    w.Le32(1)             // base: 1 in stored code
        .Le32(0xFFFFFFFF);  // marks a relocation block
    const size_t start = w.Size();
    // u16 words: one page, its count, its offsets.
    w.U8(1).U8(0).U8(uint8_t(p.relocations.size())).U8(0);
    for (uint32_t offset : p.relocations) w.U8(uint8_t(offset)).U8(uint8_t(offset >> 8));
    const size_t words = (w.Size() - start) / 2;
    w.Zeros(8 * ((words + 3) / 4) - (w.Size() - start));  // padded to 8 + 8 * ceil(w / 4) bytes
  }
  w.Le32(0).Le32(0);      // the terminating entry
  w.PatchLe32(8, patchList).PatchLe32(28, trailer);
  return w.Done();
}

CodeParts ReturnZeroCode() {
  CodeParts p;
  p.body = {0x31, 0xC0, 0xC3,   // 32 initialiser: xor eax, eax; ret
            0x31, 0xC0, 0xC3};  // 35 clump: the same
  return p;
}

// The panel heap, stored big-endian: the 56-byte
// header, the root record at 68 (block at 56) and a "Front Panel" at 228
// (block at 216) with load id 1.
Bytes PanelHeap() {
  Writer w;
  w.Be32(0)           // 0 heap flags
      .Tag("FPHP")    // 4 kind
      .Be32(68)       // 8 root object
      .Be32(0)        // 12 next heap
      .Be32(56)       // 16 first block
      .Be32(56)       // 20 its copy
      .Be32(0)        // 24 no free block
      .Be32(0)        // 28 scratch
      .Be32(303)      // 32 last byte
      .Be32(0)        // 36 references
      .Zeros(16);     // 40..55
  // Block at 56: the root record, class 126, 148 bytes.
  w.Be32(160)         // size word: 148 + 12
      .Be32(0)        // scratch: no load id
      .Be32(126)      // "ObjHeapHdrExtension"
      .Be32(kFrontPanel)  // 0 top object
      .Zeros(52)      // 4..55
      .Be16(10)       // 56 saved window rectangle: top
      .Be16(20)       // 58 left
      .Be16(110)      // 60 bottom
      .Be16(220)      // 62 right
      .Be16(5)        // 64 saved origin: v
      .Be16(6)        // 66 h
      .Zeros(148 - 68);
  // Block at 216: the "Front Panel", class 76, 76 bytes.
  w.Be32(88)          // size word: 76 + 12
      .Be32(1)        // scratch: load id 1
      .Be32(76)       // "Front Panel"
      .Be32(0x04000001)  // 0 flag word: 0x4000000 is cleared by its Load
      .Zeros(72);
  return w.Done();
}

// The type heap: the root record at 68 naming the type list, a "List" at
// 228 of one "TypeDescriptor" at 248, an I32: type ID 1.
Bytes TypeHeap() {
  Writer w;
  w.Be32(0).Tag("DTHP").Be32(68).Be32(0).Be32(56).Be32(56).Be32(0).Be32(0)
      .Be32(251)      // 32 last byte
      .Be32(0).Zeros(16);
  w.Be32(160).Be32(0).Be32(126)  // block at 56: the root record
      .Be32(0)        // 0 top object: none
      .Be32(0)        // 4
      .Be32(228)      // 8 the type list
      .Zeros(136);
  w.Be32(20).Be32(0).Be32(7)     // block at 216: "List", 8 bytes
      .Be32(1)        // count
      .Be32(248);     // the descriptor
  w.Be32(16).Be32(0).Be32(131)   // block at 236: "TypeDescriptor", 4 bytes
      .Raw({0x00, 0x04, 0x00, 0x03});  // I32
  return w.Done();
}

Bytes RunnableVI(int32_t paramTypeIndex) {
  const std::string name = "run.vi";
  Settings s;
  s.kind = 2;
  s.presence = kHasTypeMap | kHasCode;

  // Every element carries flag 0x20, so each one's default is in the
  // stream, in element order.
  const Bytes typeMap = {
      0x00, 0x2C, 0x00, 0x50, 0x00, 0x05,                          // cluster of 5, 44 bytes
      0x00, 0x0A, 0x20, 0x63, 0x00, 0x00, 0x01, 0x50, 0x00, 0x04,  // header: 336 bytes, aligned 4
      0x00, 0x0A, 0x20, 0x63, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x04,  // layout record: 192 bytes
      0x00, 0x0A, 0x20, 0x63, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x04,  // parameter table: 28 bytes
      0x00, 0x04, 0x20, 0x03,                                      // source: I32
      0x00, 0x04, 0x20, 0x03,                                      // destination: I32
  };
  Writer defaults;
  defaults.Zeros(336);  // the header: an opaque block flattens as its bytes
  // The layout record, an opaque block too: its words as the engine
  // reads them, in machine order.
  for (int word = 0; word < 48; ++word) defaults.Le32(word == 14 ? uint32_t(paramTypeIndex) : 0);
  defaults.Zeros(28)              // the parameter table's room
      .Be32(kRunSourceDefault)    // source
      .Be32(0);                   // destination

  CodeParts code;
  code.body = {
      0x8B, 0x44, 0x24, 0x04,              // 32 init: mov eax, [esp + 4]: the data space
      0x50,                                // 36 push eax
      0xE8, 0x00, 0x00, 0x00, 0x00,        // 37 call FillStdVIProcs (word at 38)
      0x83, 0xC4, 0x04,                    // 42 add esp, 4
      0x8B, 0x44, 0x24, 0x04,              // 45 mov eax, [esp + 4]
      0x8B, 0x80, 0xD4, 0x00, 0x00, 0x00,  // 49 mov eax, [eax + 212]: the procedure table
      0xC7, 0x40, 0x40, 0x3F, 0x00, 0x00, 0x00,  // 55 mov dword [eax + 64], 63: entry 16 (word at 58)
      0xC3,                                // 62 ret
      0x8B, 0x85, 0x2C, 0x02, 0x00, 0x00,  // 63 diagram: mov eax, [ebp + 556]: the source
      0x89, 0x85, 0x30, 0x02, 0x00, 0x00,  // 69 mov [ebp + 560], eax: the destination
      0x8B, 0x43, 0x10,                    // 75 mov eax, [ebx + 16]: the context's element
      0x8B, 0x40, 0x0C,                    // 78 mov eax, [eax + 12]: its entry, which ends the run
      0xC3,                                // 81 ret
  };
  code.calls = {{38, 446}};
  code.relocations = {58};

  return ResourceFile("ZRIN", {
                                  {"ZRSR", 0, ZRSR(s)},
                                  {"CPTM", 0, {0x00, 0x06, 0x00, 0x50, 0x00, 0x00}},  // empty cluster
                                  {"DSTM", 0, typeMap},
                                  {"DFDS", 0, defaults.Done()},
                                  {"VICD", 0, CodeBlock(code)},
                                  {"LIvi", 0, LinkInfo("ZRIN", name)},
                                  {"LIds", 0, LinkInfo("VIDS", name)},
                                  {"FPHP", 0, PanelHeap()},
                                  {"LIfp", 0, LinkInfo("FPHP", name)},
                                  {"DTHP", 0, TypeHeap()},
                                  {"ICN#", 0, Bytes(256, 0x22)},  // its icon and mask: 32 x 32 bits each
                              });
}

}  // namespace handvi
