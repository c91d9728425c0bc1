// A VI file's code activated for a data space built from the same file's
// data-space type map: slot631.vi is written by the fixture tool, read back
// through the resource manager, its 'DSTM' brought to machine order and
// laid out as a data space, its 'VICD' loaded into code memory, bound and
// activated, and its clump called through the clump-call thunk. The stored
// bytes and every word checked are written by hand from the formats.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixtures/vi_builder_fixtures.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/page_access.h"
#include "zr/compiled_code.h"
#include "zr/data_size.h"
#include "zr/exec_abi.h"
#include "zr/occurrences.h"
#include "zr/run_time_routine_table.h"
#include "zr/type_desc.h"
#include "zr/vi.h"
#include "zr/vi_data_space.h"
#include "zr/vi_library_cache.h"

extern "C" uInt32 call_clump_with_marks(uintptr_t code, QE *element, UPtr dataSpace, ExecCtx *ctx, uInt32 kept[4]);

namespace {

// The data-space map as stored (big-endian): a cluster of four whose
// values all hold their types' defaults (flag 0x08, no "DFDS"), the
// 336-byte header as an opaque block aligned to 4 (code 0x63), three I32.
const Bytes kStoredMap = {0x00, 0x1C, 0x08, 0x50, 0x00, 0x04,  // cluster of 4, flag 0x08: no default data
                          0x00, 0x0A, 0x00, 0x63, 0x00, 0x00, 0x01, 0x50, 0x00, 0x04,  // header
                          0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03};

// The code block: the initialiser (xor eax, eax; ret) at 32, the clump at
// 35. Its routine words are open (0) and its relocated word holds the
// clump's offset in the block.
constexpr uInt32 kClump = 35;
const Bytes kStoredClump = {0xE8, 0, 0, 0, 0,                    // call rel32 slot 631
                            0x89, 0x85, 0x50, 0x01, 0x00, 0x00,  // mov [ebp + 336], eax
                            0xB9, 0, 0, 0, 0,                    // mov ecx, slot 631's address
                            0xFF, 0xD1,                          // call ecx
                            0x89, 0x85, 0x54, 0x01, 0x00, 0x00,  // mov [ebp + 340], eax
                            0xC7, 0x85, 0x58, 0x01, 0x00, 0x00,  // mov dword [ebp + 344], the clump's
                            0x23, 0x00, 0x00, 0x00,              //   address (offset 35, relocated)
                            0x31, 0xC0, 0xC3};                   // xor eax, eax; ret

uInt32 WordAt(const uInt8 *bytes, uInt32 at) {
  uInt32 w;
  std::memcpy(&w, bytes + at, 4);
  return w;
}

uInt32 CodeActivateViFileAddressOf(const void *p) { return uInt32(uintptr_t(p)); }

class CodeActivateVIFileTest : public RsrcTest {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(OccurInit(), kErrNone);  // a bound data space holds a done occurrence
  }
  void TearDown() override {
    if (vi_.dataSpace) DisposeDataSpace(vi_.dataSpace, false);
    DSDisposeHandle(vi_.dsTypeDesc);
    if (vi_.code) DisposeVICode(vi_.code);
    RsrcTest::TearDown();
  }

  // The data-space type map in machine order, then a data space of its
  // size, its header cleared, holding its type map and the VI.
  void MakeDataSpace(const Bytes &storedMap, uInt32 version) {
    int32 size = 0;
    ASSERT_EQ(TDValidate(storedMap.data(), int32(storedMap.size()), true, &size), kErrNone);
    vi_.dsTypeDesc = DSNewHandle(size_t(size));
    ASSERT_NE(vi_.dsTypeDesc, nullptr);
    std::memcpy(*vi_.dsTypeDesc, storedMap.data(), size_t(size));
    ASSERT_EQ(TDStandardizeWithin(*vi_.dsTypeDesc, size, 0, version, nullptr), kErrNone);
    ASSERT_EQ(DataSize(*vi_.dsTypeDesc), int32(ZR_DS_HEADER_SIZE + 12));
    vi_.dataSpace = DSNewHClr(size_t(DataSize(*vi_.dsTypeDesc)));
    ASSERT_NE(vi_.dataSpace, nullptr);
    std::memcpy(*vi_.dataSpace + ZR_DS_TYPE_MAP, &vi_.dsTypeDesc, 4);
    VI *self = &vi_;
    std::memcpy(*vi_.dataSpace + ZR_DS_VI, &self, 4);
  }

  VI vi_;
};

bool ExecutableOnly(uintptr_t at) {
  bool w = true, x = false;
  return PageAccess(reinterpret_cast<void *>(at), &w, &x) && x && !w;
}
bool CodeActivateViFileWritableOnly(const void *at) {
  bool w = false, x = true;
  return PageAccess(at, &w, &x) && w && !x;
}

TEST_F(CodeActivateVIFileTest, Slot631CodeRunsForADataSpaceOfItsOwnMap) {
  const std::optional<Bytes> file = vifix::Fixture("slot631.vi");
  ASSERT_TRUE(file.has_value());
  WriteBytes("slot631.vi", *file);
  const ResRefnum r = Open("slot631.vi", 1 /* read-only */);
  ASSERT_FALSE(HasFailure()) << "slot631.vi opens";
  uInt32 version = 0;
  ASSERT_EQ(ArchiveFileVersion(r, &version), kErrNone);

  const Bytes storedMap = Get(r, "DSTM", 0);
  EXPECT_EQ(storedMap, kStoredMap);
  const Bytes block = Get(r, "VICD", 0);
  ASSERT_GE(block.size(), kClump + kStoredClump.size() + 20);
  EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 8), BytesOf("i386"));
  EXPECT_EQ(WordAt(block.data(), 12), 0u) << "self, open in the file";
  EXPECT_EQ(Bytes(block.begin() + 20, block.begin() + 24), BytesOf("code"));
  EXPECT_EQ(Bytes(block.begin() + kClump, block.begin() + kClump + kStoredClump.size()), kStoredClump);
  const uInt32 trailer = WordAt(block.data(), 28);
  ASSERT_LE(trailer + 20, block.size());
  EXPECT_EQ(Bytes(block.begin() + trailer, block.begin() + trailer + 4), BytesOf("CODE"));
  EXPECT_EQ(WordAt(block.data(), trailer + 16), trailer);

  ASSERT_NO_FATAL_FAILURE(MakeDataSpace(storedMap, version));
  ASSERT_EQ(NewVICode(block.data(), block.size(), &vi_.code), kErrNone);
  ASSERT_EQ(InitDataSpace(vi_.dataSpace), kErrNone);
  UPtr ds = *vi_.dataSpace;
  const uInt32 at = uInt32(vi_.code->address);
  EXPECT_EQ(WordAt(ds, ZR_DS_CODE_WORD), at);
  EXPECT_EQ(std::memcmp(ds + ZR_DS_TAG, "DATA", 4), 0);
  EXPECT_EQ(vi_.viFlags & 0x10000, 0u) << "bound code is runnable";

  CodeActivate(vi_.code, ds);
  EXPECT_EQ(vi_.viFlags, 0u);

  const uInt8 *code = vi_.code->writable;
  EXPECT_EQ(WordAt(code, 12), at) << "self";
  EXPECT_EQ(WordAt(code, 24), CodeActivateViFileAddressOf(&vi_)) << "header's VI";
  EXPECT_EQ(WordAt(code, trailer + 4), CodeActivateViFileAddressOf(&vi_)) << "trailer's VI";
  EXPECT_EQ(WordAt(code, trailer + 8), CodeActivateViFileAddressOf(RunTimeRoutineTable())) << "routine table";
  EXPECT_EQ(WordAt(code, trailer + 12), CodeActivateViFileAddressOf(vi_.dsTypeDesc)) << "the data space's second word";
  const uInt32 routine = CodeActivateViFileAddressOf(reinterpret_cast<void *>(&NotSupportedRoutine));
  EXPECT_EQ(WordAt(code, kClump + 1), routine - (at + kClump + 5)) << "call rel32";
  EXPECT_EQ(WordAt(code, kClump + 12), routine) << "mov ecx, imm32";
  EXPECT_EQ(WordAt(code, kClump + 30), at + kClump) << "relocated by the run address";

  EXPECT_TRUE(ExecutableOnly(vi_.code->address));
  EXPECT_TRUE(CodeActivateViFileWritableOnly(vi_.code->writable));
  EXPECT_EQ(std::memcmp(vi_.code->writable, reinterpret_cast<void *>(vi_.code->address), block.size()), 0);

  ExecCtx ctx{};
  uInt32 kept[4] = {};
  QE *root = reinterpret_cast<QE *>(ds + ZR_DS_ROOT_QE);
  EXPECT_EQ(call_clump_with_marks(at + kClump, root, ds, &ctx, kept), 0u);
  EXPECT_EQ(WordAt(ds, 336), 53u);
  EXPECT_EQ(WordAt(ds, 340), 53u);
  EXPECT_EQ(WordAt(ds, 344), at + kClump);
  EXPECT_EQ(kept[0], 0x11111111u) << "EBX";
  EXPECT_EQ(kept[1], 0x22222222u) << "ESI";
  EXPECT_EQ(kept[2], 0x33333333u) << "EDI";
  EXPECT_EQ(kept[3], 0x44444444u) << "EBP";
}

}  // namespace
