// Builds type-descriptor bytes straight from the descriptor format, in
// machine order (as descriptors sit in memory) or big-endian (as they are
// stored), independent of the engine's own code. A Desc is a tree of body
// parts; Native() and Stored() lay it out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tdb {

using Bytes = std::vector<uint8_t>;

class Desc {
 public:
  Desc(uint8_t code, uint8_t flags = 0) : code_(code), flags_(flags) {}

  // Body parts, in order.
  Desc &U16(uint16_t v);
  Desc &I32(int32_t v);
  Desc &Raw(Bytes bytes);
  Desc &PStr(const std::string &text, bool padToEven);
  Desc &Child(const Desc &child);

  // A name after the body (sets flag 0x40 and pads to even).
  Desc &Name(const std::string &name);
  Desc &Flags(uint8_t flags);

  Bytes Native() const { return Lay(false); }
  Bytes Stored() const { return Lay(true); }

 private:
  struct Part {
    enum Kind { kU16, kI32, kRaw, kChild } kind;
    int32_t value = 0;
    Bytes raw;
    std::shared_ptr<const Desc> child;
  };
  Bytes Lay(bool bigEndian) const;

  uint8_t code_;
  uint8_t flags_;
  std::vector<Part> parts_;
  bool named_ = false;
  std::string name_;
};

// One constructor per form of body.
Desc Scalar(uint8_t code);
Desc Enum(uint8_t code, const std::vector<std::string> &items);
Desc Unit(uint8_t code, const std::vector<std::pair<int16_t, int16_t>> &terms);
Desc Str(int32_t bound = -1, uint8_t code = 0x30);  // 0x30, 0x32, 0x33, 0x3F
Desc Handle(uint16_t kind);
Desc DAQ(int32_t bound, uint16_t kind);
Desc Array(const std::vector<int32_t> &dims, const Desc &element, uint8_t code = 0x40);
Desc Cluster(const std::vector<Desc> &elements);
Desc Union(const std::vector<Desc> &elements);
Desc Optional(const std::vector<Desc> &element);  // zero or one element
Desc Measure(int16_t flavour, const Desc &inner);
Desc Wrap(uint8_t code, const Desc &inner);       // 0x61, 0x62, 0x83
Desc FixedBytes(int32_t count);                   // 0x60
Desc Opaque(int32_t count, int16_t alignment);    // 0x63
Desc ExtObject(uint16_t kind);
Desc Function(uint16_t kindWord, const std::vector<uint16_t> &terminalFlags, const std::vector<Desc> &terminals);
Desc NamedType(int32_t instance, const std::string &file, const Desc &inner);
// Refnums: the kind word, then the payload forms.
Desc Refnum(uint16_t kind);
Desc RefnumCarrying(uint16_t kind, const Desc &element);          // 1, 17, 18, 25
Desc RefnumString(uint16_t kind, const std::string &text);        // 6, 7, 10, 11, 14, 15, 24, 27
Desc RefnumGeneric(uint16_t kind, const std::string &className, const std::string *second);
Desc RefnumObject(uint16_t objectType, const Desc &carried);      // kind 8
Desc RefnumList(const std::vector<Desc> &elements);               // kind 23

}  // namespace tdb
