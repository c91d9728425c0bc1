/*
 * Builds whole log files in memory as byte vectors, with all links held as file offsets, so the
 * growing buffer may move freely. Fixed-size records are simply appended, while variable-size ones
 * are threaded through an index that grows as they arrive. IndexedOffset walks that index back to
 * a record.
 */
#include "tests/support/datalog_builder.h"

namespace dlb {

namespace {

constexpr uint32_t kWays = 128;
constexpr size_t kBlockBytes = kWays * 4;

void Append(Bytes &file, const Bytes &bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); }

uint32_t NewBlock(Bytes &file) {
  const uint32_t at = uint32_t(file.size());
  file.resize(file.size() + kBlockBytes, 0);
  return at;
}

// Levels of the index for c records: base-128 digits of c - 1, at least 1.
int Depth(uint32_t c) {
  int depth = 1;
  // 128 records end at number 127, which is one digit; 129 end at 128, which is two.
  for (uint32_t last = c ? c - 1 : 0; last >= kWays; last /= kWays) ++depth;
  return depth;
}

bool PowerOf128(uint32_t k) {
  // p has 64 bits so that 128^5 = 2^35 can pass k and end the loop; in 32 bits it would wrap to 0.
  for (uint64_t p = kWays; p <= k; p *= kWays)
    if (p == k) return true;
  return false;
}

}  // namespace

uint32_t GetU32(const Bytes &file, size_t offset) {
  return uint32_t(file.at(offset)) << 24 | uint32_t(file.at(offset + 1)) << 16 | uint32_t(file.at(offset + 2)) << 8 |
         file.at(offset + 3);
}

void PutU32(Bytes &file, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) file.at(offset + size_t(i)) = uint8_t(value >> (24 - 8 * i));
}

Bytes Header(uint32_t version, uint32_t count, uint32_t root) {
  Bytes header = {'D', 'T', 'L', 'G'};
  header.resize(16, 0);
  PutU32(header, 4, version);
  PutU32(header, 8, count);
  PutU32(header, 12, root);
  return header;
}

Bytes FixedLog(const Bytes &storedType, const std::vector<Bytes> &records, uint32_t version) {
  Bytes file = Header(version, uint32_t(records.size()), 0);
  Append(file, storedType);
  for (const Bytes &record : records) Append(file, record);
  return file;
}

Bytes VariableLog(const Bytes &storedType, const std::vector<Bytes> &records, uint32_t version) {
  Bytes file = Header(version, 0, 0);
  Append(file, storedType);
  uint32_t root = 0;
  for (uint32_t k = 0; k < records.size(); ++k) {
    if (k == 0 || PowerOf128(k)) {
      // At record 128 the old root becomes entry 0, which keeps records 0 to 127 reachable, and
      // the walk below adds a block at entry 1.
      const uint32_t old = root;
      root = NewBlock(file);
      if (k > 0) PutU32(file, root, old);
    }
    uint32_t block = root;
    for (int level = Depth(k + 1) - 1; level > 0; --level) {
      const size_t entry = block + 4 * ((k >> (7 * level)) % kWays);
      // 0 can mean a missing block because the header occupies that offset.
      if (GetU32(file, entry) == 0) {
        const uint32_t made = NewBlock(file);
        PutU32(file, entry, made);
      }
      block = GetU32(file, entry);
    }
    PutU32(file, block + 4 * (k % kWays), uint32_t(file.size()));
    Append(file, records[k]);
  }
  // Count and root are final only now; without records both stay 0.
  PutU32(file, 8, uint32_t(records.size()));
  PutU32(file, 12, root);
  return file;
}

// k must be below count, and count must be the log's own, as it sets the depth of the walk.
uint32_t IndexedOffset(const Bytes &file, uint32_t count, uint32_t k) {
  uint32_t at = GetU32(file, 12);
  for (int level = Depth(count) - 1; level >= 0; --level) at = GetU32(file, at + 4 * ((k >> (7 * level)) % kWays));
  return at;
}

}  // namespace dlb
