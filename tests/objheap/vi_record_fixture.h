// Shared set-up of the VI-record tests: the manager core and the type
// manager once per program, the event queue for posted purges, and every
// VI a test made disposed when it ends, with the VI list left empty.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "fixtures/vi_library_builder.h"
#include "tests/objheap/linker/linker_state_kept.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/pascal_name.h"
#include "zr/events.h"
#include "zr/linker.h"
#include "zr/occurrences.h"
#include "zr/vi.h"

inline std::string NameOf(const VI *vi) {
  ConstPStr name = VIName(vi);
  return std::string(reinterpret_cast<const char *>(name + 1), name[0]);
}

// The names of the listed VIs from the head.
inline std::vector<std::string> ListedNames() {
  std::vector<std::string> names;
  for (VI *v = TestSetHead(); v; v = v->next) names.push_back(NameOf(v));
  return names;
}

// caller calls callee: the links the linker would make.
inline void Link(VI *caller, VI *callee) {
  ASSERT_EQ(caller->subVIs.Insert(callee, -1), kErrNone);
  ASSERT_EQ(callee->callers.Insert(caller, -1), kErrNone);
}

// The instrument type records the type manager holds.
inline int32 TypeRecordCount() {
  return typeheap::ListCount(TheTypeHeap(), typeheap::RootWord(kHdrExtTypeRecords));
}

class VIRecordTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(InitLinker(), kErrNone);  // VIs publish themselves
    if (!TheTypeHeap()) {
      ASSERT_EQ(InitTypeManager(), kErrNone);
    }
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
    ASSERT_EQ(OccurInit(), kErrNone);  // data spaces of panel-only VIs hold a done occurrence
  }
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    records_ = TypeRecordCount();
    linker_.Note();
  }
  void TearDown() override {
    // VIs the test listed itself leave the list first, so that each VI is
    // disposed once.
    for (VI *vi : unlisted_) (void)RemoveFromTestSet(vi);
    CleanUpTestSet(0);
    for (VI *vi : unlisted_) DisposeInstrument(vi, 1);
    WEventRec event;
    while (WGetNextEvent(&event)) {
    }
    EXPECT_EQ(TestSetHead(), nullptr);
    EXPECT_EQ(TestSetTail(), nullptr);
    EXPECT_EQ(TypeRecordCount(), records_) << "instrument type records left behind";
    linker_.Restore();
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
  }
  // A VI of the kind; unlisted kinds are disposed when the test ends.
  VI *Make(int32 kind, const std::string &name) {
    const PName p(name);
    VI *vi = NewVICore(kind, p.p(), -1, 0);
    EXPECT_NE(vi, nullptr) << "kind " << kind;
    if (vi && !IsValidVI(vi)) unlisted_.push_back(vi);
    return vi;
  }
  // An unlisted VI (kind 1) that a test puts on the list itself.
  VI *MakeUnlisted(const std::string &name) { return Make(kVIKindUnlisted, name); }
  // Takes a VI out of the test's care (the test disposed it).
  void Forget(VI *vi) { std::erase(unlisted_, vi); }
  // Writes the bytes as a file of the test's scratch folder (made on first
  // use, removed when the test ends): the file's path text.
  std::string OnDisk(const std::string &name, const Bytes &bytes) {
    if (scratch_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "virecordXXXXXX").string();
      EXPECT_NE(mkdtemp(pattern.data()), nullptr);
      scratch_ = pattern;
    }
    const std::string path = scratch_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  // A small VI file (or one of another type) in the scratch folder.
  std::string VIFileOnDisk(const std::string &name, const std::string &type = "ZRIN") {
    return OnDisk(name, LibTestVIFile(type, Bytes{1, 2, 3}));
  }

 private:
  std::vector<VI *> unlisted_;
  int32 records_ = 0;
  LinkerStateKept linker_;
  std::string scratch_;
};
