// Large reads land byte for byte where they were asked to, whatever the
// place of the destination within a page against the file's position:
// some places make the system's copy slow, and reads into those go
// through a block of their own, piece by piece.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/files/file_manager/file_fixture.h"

namespace {
constexpr int32 kFileBytes = 300001;  // three staging pieces, the last one short
constexpr size_t kPage = 4096;
constexpr uInt8 kUntouched = 0xA5;

uInt8 FileByte(int32 at) { return uInt8(at * 131 + at / 251); }

TEST_F(FileTest, LargeReadsFillExactlyTheirBytesAtEveryPlaceOfTheDestination) {
  std::string bytes(size_t(kFileBytes), '\0');
  for (int32 i = 0; i < kFileBytes; ++i) bytes[size_t(i)] = char(FileByte(i));
  Write("f", bytes);
  File file = nullptr;
  ASSERT_EQ(FMOpen(&file, P("f"), kAccessRead, kDenyNone), 0);
  // lead: how far past the file position's place in a page the
  // destination starts (1 to 31 are the slow places).
  const struct {
    int32 position;
    size_t lead;
    int32 count, actual;
    MgErr answer;
  } rows[] = {
      {0, 16, kFileBytes, kFileBytes, 0},  // the whole file, as a string handle's bytes lie
      {0, 16, 400000, kFileBytes, 4},      // past the end: what there is, and 4
      {4090, 20, 200000, 200000, 0},       // a position inside a page
      {1000, 31, 262144, 262144, 0},       // two whole pieces
      {262144, 1, 37857, 37857, 0},        // one piece, up to the end exactly
      {0, 0, kFileBytes, kFileBytes, 0},   // places the copy takes at speed
      {7, 32, 250000, 250000, 0},          // the first place past the slow ones
      {100, 4095, 250000, 250000, 0},      // the destination just before the source
      {5, 16, 16383, 16383, 0},            // a short read
      {kFileBytes, 16, 20000, 0, 4},       // at the end: nothing
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.position << " +" << row.lead << " " << row.count);
    const size_t room = (size_t(row.count) / kPage + 3) * kPage;
    const std::unique_ptr<uInt8, decltype(&std::free)> block(static_cast<uInt8 *>(std::aligned_alloc(kPage, room)),
                                                             &std::free);
    ASSERT_NE(block, nullptr);
    std::memset(block.get(), kUntouched, room);
    const size_t start = kPage + (size_t(row.position) + row.lead) % kPage;
    uInt8 *destination = block.get() + start;
    ASSERT_EQ(FMSeek(file, row.position, kSeekFromStart), 0);
    int32 actual = -1;
    EXPECT_EQ(FMRead(file, row.count, &actual, destination), row.answer);
    ASSERT_EQ(actual, row.actual);
    int32 at = -1;
    ASSERT_EQ(FMTell(file, &at), 0);
    EXPECT_EQ(at, row.position + row.actual);
    int32 wrong = 0;
    for (int32 i = 0; i < actual; ++i) wrong += destination[i] != FileByte(row.position + i);
    EXPECT_EQ(wrong, 0);
    size_t touched = 0;
    for (size_t i = 0; i < start; ++i) touched += block.get()[i] != kUntouched;
    for (size_t i = start + size_t(actual); i < room; ++i) touched += block.get()[i] != kUntouched;
    EXPECT_EQ(touched, 0u);
  }
  EXPECT_EQ(FMClose(file), 0);
}
}  // namespace
