// Writes datalog files straight from the format, independent of the
// engine's writer: a 16-byte header {"DTLG", u32 version, u32 record
// count, u32 index root}, the record type's stored descriptor, then the
// records (flattened bytes given by the caller). Variable-size records get
// the radix index of 512-byte blocks of 128 big-endian offsets: a new root
// before record 0 and before every power of 128 (entry 0 the old root),
// missing blocks on the path to a record appended before the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dlb {

using Bytes = std::vector<uint8_t>;

// The version word the engine writes new files with.
constexpr uint32_t kWrittenVersion = 0x07008000;

// A header alone.
Bytes Header(uint32_t version, uint32_t count, uint32_t root);

// A file of fixed-size records, one after another after the type.
Bytes FixedLog(const Bytes &storedType, const std::vector<Bytes> &records, uint32_t version = kWrittenVersion);

// A file of variable-size records, indexed.
Bytes VariableLog(const Bytes &storedType, const std::vector<Bytes> &records, uint32_t version = kWrittenVersion);

// Big-endian fields of a built file.
uint32_t GetU32(const Bytes &file, size_t offset);
void PutU32(Bytes &file, size_t offset, uint32_t value);

// The offset of record k of a variable-size log with count records, read
// from its index as the format defines it.
uint32_t IndexedOffset(const Bytes &file, uint32_t count, uint32_t k);

}  // namespace dlb
