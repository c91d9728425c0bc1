// Linker scenarios on VIs and data spaces made in memory: VIs of a kind
// with a data space of kDSSize bytes and its public, references of their
// data spaces, and the words in their slots.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/objheap/vi_record_fixture.h"
#include "zr/compiled_code.h"
#include "zr/editor.h"
#include "zr/exec_abi.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/vi_data_space.h"


constexpr int32 kDSSize = 400;
constexpr int32 kSlot = 340;

// Type descriptors in machine order: the 16-bit size, then the code byte
// and the flags byte of the type word.
const uInt8 kI32[] = {4, 0, 3, 0};
const uInt8 kDBL[] = {4, 0, 10, 0};

class LinkerScenarioTest : public VIRecordTest {
 protected:
  // A VI of the kind with a data space of kDSSize bytes and its public.
  VI *WithDS(int32 kind, const std::string &name, bool reentrant = false) {
    VI *vi = Make(kind, name);
    if (!vi) return nullptr;
    EXPECT_EQ(NewVIDataSpace(vi), kErrNone);
    EXPECT_EQ(DSSetHSzClr(vi->dataSpace, kDSSize), kErrNone);
    if (reentrant) {
      const uInt8 ret = 0xC3;
      EXPECT_EQ(NewVICode(&ret, 1, &vi->code), kErrNone);
      vi->viFlags |= kVIReentrant;
    }
    EXPECT_EQ(InitDataSpace(vi->dataSpace), kErrNone);
    EXPECT_EQ(LinkPublishDataSpace(vi, vi->dataSpace), kErrNone);
    return vi;
  }
  static LinkObj *DSPublic(VI *vi) { return LinkDataSpacePublic(vi->dataSpace); }
  // Refreshes of the run-state display that the action asked for.
  template <class Action>
  static int32 RefreshesOf(Action action) {
    const int32 before = VIStateDisplayRefreshCount();
    action();
    return VIStateDisplayRefreshCount() - before;
  }
  // A reference of the owner's data space to name at the offsets.
  static LinkRef *DSRef(VI *owner, uInt32 linkClass, const std::string &name, std::vector<int32> offsets) {
    LinkRef *ref = nullptr;
    EXPECT_EQ(LinkNewRef(DSPublic(owner), linkClass, PName(name).p(), offsets.data(), int32(offsets.size()), nullptr,
                         nullptr, &ref),
              kErrNone);
    return ref;
  }
  static uInt32 Slot(VI *vi, int32 offset) {
    uInt32 word;
    std::memcpy(&word, *vi->dataSpace + offset, 4);
    return word;
  }
  static uInt32 Address(UHandle h) { return uInt32(uintptr_t(h)); }
  // What a subVI slot holds for a data space: its block address.
  static uInt32 Block(UHandle ds) { return uInt32(uintptr_t(*ds)); }
  // The data space whose block a subVI slot holds, through the block's
  // own handle word; null for an empty slot.
  static UHandle DSInSlot(VI *vi, int32 offset) {
    const uInt32 block = Slot(vi, offset);
    return block ? *reinterpret_cast<UHandle *>(uintptr_t(block) + ZR_DS_SELF_HANDLE) : nullptr;
  }
  static bool Waiting(const LinkRef *ref) {
    const int32 bucket = LinkerNameBucket(ref->name->name);
    for (int32 i = 0; i < LinkBucketWaitingCount(bucket); ++i)
      if (LinkBucketWaitingAt(bucket, i) == ref) return true;
    return false;
  }
  void Dispose(VI *vi) {
    Forget(vi);
    if (IsValidVI(vi)) (void)RemoveFromTestSet(vi);
    DisposeInstrument(vi, 1);
  }
};
