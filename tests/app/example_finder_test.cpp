// The example finder's libraries: opening and closing by name and kind,
// unloading only libraries that attached to the engine and only at their
// last close, calls reaching the right library's function with the
// caller's arguments, and the error word: an error already set leaves
// everything, 1 for bad arguments, 2 for a library or function not bound.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"
#include "app/shell/example_finder.h"
#include "zr/manager.h"

namespace {

// These tests drive the finder through real shared libraries whose loads and unloads are counted
// by a helper library that stays open for the whole process. The fixture notes the counters and
// the engine's init nesting before each test, so the checks compare differences and not absolute
// values. Each test opens libraries by path, calls through the ZR functions and reads the answer
// numbers and the error word. Teardown finishes the finder first and then checks that the nesting
// is back where it began.
const std::string kLibDir = ZR_TEST_LIB_DIR;
const std::string kPlain = kLibDir + "/libexample_lib_plain.so";
const std::string kAttach = kLibDir + "/libexample_lib_attach.so";
const std::string kPartial = kLibDir + "/libexample_lib_partial.so";
// The ids index the shim's two counter arrays. They start at 1, so slot 0 belongs to no library
// here.
enum { kPlainId = 1, kAttachId = 2, kPartialId = 3 };

// The shim the example libraries count their loads in.
struct Shim {
  // This points to the shim's own function pointer variable, not to a function, so the test can
  // store a hook there through it.
  void (**attach)(void);
  void (**detach)(void);
  // One counter per library id. The counts run for the whole process and are not reset between
  // tests.
  int *loads;
  int *unloads;
};

// The static is initialised by the first call only, so the shim is opened and its hooks are set
// once. The handle is not closed, which keeps the returned pointers valid in later tests.
Shim &TheShim() {
  static Shim shim = [] {
    // RTLD_GLOBAL makes the shim's symbols available to libraries loaded afterwards, so the shim
    // must be open before a test opens an example library.
    void *library = dlopen((kLibDir + "/libexample_attach_shim.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
    EXPECT_NE(library, nullptr) << dlerror();
    Shim s{};
    // The zeroed pointers returned here make SetUp's check of loads fail, which stops the test
    // before a counter is read.
    if (!library) return s;
    s.attach = static_cast<void (**)(void)>(dlsym(library, "gExampleAttach"));
    s.detach = static_cast<void (**)(void)>(dlsym(library, "gExampleDetach"));
    s.loads = static_cast<int *>(dlsym(library, "gExampleLoads"));
    s.unloads = static_cast<int *>(dlsym(library, "gExampleUnloads"));
    *s.attach = [] { (void)MgInit(0, nullptr, nullptr); };
    *s.detach = [] { (void)MgShutdown(); };
    return s;
  }();
  return shim;
}

class ExampleFinderTest : public testing::Test {
 protected:
  // The nesting is read after the fixture's own MgInit, so base_ already includes it and a library
  // that attaches shows as base_ + 1.
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    home_.emplace(folder_);
    ASSERT_EQ(MgInit(0, nullptr, nullptr), kErrNone);
    ASSERT_NE(TheShim().loads, nullptr);
    base_ = MgInitNesting();
    for (int i = 0; i < 4; ++i) loadsBefore_[i] = Loads(i), unloadsBefore_[i] = Unloads(i);
  }
  void TearDown() override {
    // Closes whatever the test left open, which is why tests may end with open libraries. It must
    // come before the nesting check and the fixture's own MgShutdown, or attached libraries would
    // still count.
    ExampleFinderFinish();
    EXPECT_EQ(MgInitNesting(), base_) << "every attached library detached";
    (void)MgShutdown();
    home_.reset();
    std::filesystem::remove_all(folder_);
  }
  int Loads(int id) const { return TheShim().loads[id] - loadsBefore_[id]; }
  int Unloads(int id) const { return TheShim().unloads[id] - unloadsBefore_[id]; }
  // Both counts are relative to SetUp, so this is true only for a library loaded during the
  // current test and not yet unloaded.
  bool Loaded(int id) const { return Loads(id) > Unloads(id); }

  std::string folder_;
  std::optional<ScratchHome> home_;
  int32 base_ = 0;
  int loadsBefore_[4] = {};
  int unloadsBefore_[4] = {};
};

TEST_F(ExampleFinderTest, TwoOpensAndTwoClosesUnloadOnceAndOnlyAnAttachedLibrary) {
  const struct {
    const char *what;
    const std::string &path;
    int id;
    bool attaches;
  } cases[] = {
      {"a library that attaches", kAttach, kAttachId, true},
      {"a library that does not", kPlain, kPlainId, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32 error = 0;
    ZROpenLibRefs(c.path.c_str(), &error, kExampleLibrary);
    ZROpenLibRefs(c.path.c_str(), &error, kExampleLibrary);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Loads(c.id), 1);
    // Two opens raise the nesting by one, not two, because the second open only adds a reference
    // to the loaded library.
    EXPECT_EQ(MgInitNesting(), base_ + (c.attaches ? 1 : 0));
    // -1 is neither of the expected answers, so a close that left the value unwritten would fail
    // the check below.
    Bool32 attached = -1;
    ZRCloseLibRefs(c.path.c_str(), &error, &attached, kExampleLibrary);
    EXPECT_EQ(attached, c.attaches ? 1 : 0);
    EXPECT_TRUE(Loaded(c.id)) << "still open once";
    ZRCloseLibRefs(c.path.c_str(), &error, &attached, kExampleLibrary);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Unloads(c.id), c.attaches ? 1 : 0);
    EXPECT_EQ(MgInitNesting(), base_);
  }
  // The library that did not attach goes at shutdown.
  ExampleFinderFinish();
  EXPECT_EQ(Unloads(kPlainId), 1);
  // Still 1: finishing does not unload the attached library again after its last close.
  EXPECT_EQ(Unloads(kAttachId), 1);
}

TEST_F(ExampleFinderTest, CallsReachTheFunctionsWithTheArguments) {
  int32 error = 0;
  ZROpenLibRefs(kPlain.c_str(), &error, kExampleLibrary);
  ZROpenLibRefs(kPlain.c_str(), &error, kDeviceLibrary);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(Loads(kPlainId), 1) << "both kinds share the loaded library";
  using Call = void (*)(const char *, int32 *, int32 *, int32 *);
  const struct {
    const char *what;
    Call call;
    // Each library function writes its own number through the first argument, so a call bound to
    // the wrong function shows as a wrong number.
    int32 answered;
  } cases[] = {
      {"LaunchExample",
       [](const char *l, int32 *a, int32 *b, int32 *e) { ZRLaunchExample(l, a, b, e); }, 11},
      {"SoftwareName",
       [](const char *l, int32 *a, int32 *b, int32 *e) { ZRGetSoftwareName(l, a, b, e); }, 12},
      {"ExamplesPath",
       [](const char *l, int32 *a, int32 *b, int32 *e) { ZRGetExamplesPath(l, a, b, e); }, 13},
      {"InstalledDevices of the device library",
       [](const char *l, int32 *a, int32 *b, int32 *e) { ZRGetInstalledDevices(l, a, b, e); }, 15},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32 a = 0, b = 4321, e = 0;
    c.call(kPlain.c_str(), &a, &b, &e);
    EXPECT_EQ(a, c.answered);
    EXPECT_EQ(e, 4321) << "the function set the error word from its second argument";
  }
  int32 a = 0, b = 30, c = 12, e = 0;
  // Here three values are passed before the error word. The 42 expected in it is 30 + 12, so both
  // b and c must have arrived, in their own places.
  ZRGetExampleDescription(kPlain.c_str(), &a, &b, &c, &e);
  EXPECT_EQ(a, 14);
  EXPECT_EQ(e, 42);
}

TEST_F(ExampleFinderTest, AnErrorAlreadySetLeavesEverything) {
  int32 error = 0;
  ZROpenLibRefs(kPlain.c_str(), &error, kExampleLibrary);
  ASSERT_EQ(error, 0);
  int32 a = 0, b = 0, c = 0;
  // 56 differs from the codes 1 and 2 that the null name and the unknown library below would
  // otherwise give, so an overwrite would be seen.
  error = 56;
  ZRLaunchExample(kPlain.c_str(), &a, &b, &error);
  ZRGetExampleDescription(kPlain.c_str(), &a, &b, &c, &error);
  ZRLaunchExample(nullptr, nullptr, nullptr, &error);
  ZRLaunchExample("no such library", &a, &b, &error);
  EXPECT_EQ(error, 56);
  EXPECT_EQ(a, 0) << "no function was called";
  // Without an error word nothing happens either.
  ZRLaunchExample(kPlain.c_str(), &a, &b, nullptr);
  ZROpenLibRefs(kAttach.c_str(), nullptr, kExampleLibrary);
  ZRCloseLibRefs(kPlain.c_str(), nullptr, nullptr, kExampleLibrary);
  EXPECT_EQ(a, 0);
  // The open without an error word did not even load the library.
  EXPECT_EQ(Loads(kAttachId), 0);
}

TEST_F(ExampleFinderTest, MissingNamesLibrariesAndFunctions) {
  int32 error = 0;
  // The failed open still leaves the library open with what it had bound so far; the cases below
  // and the last call rely on that.
  ZROpenLibRefs(kPartial.c_str(), &error, kExampleLibrary);
  EXPECT_EQ(error, 15) << "the missing ExampleDescription ends the open";
  int32 a = 0, b = 0, c = 0;
  const struct {
    const char *what;
    // std::function is needed because these lambdas capture a, b and c, which a plain function
    // pointer cannot hold.
    std::function<void(int32 *)> call;
    int32 error;
  } cases[] = {
      {"no library name: launch", [&](int32 *e) { ZRLaunchExample(nullptr, nullptr, nullptr, e); }, 1},
      {"no library name, arguments given", [&](int32 *e) { ZRGetSoftwareName(nullptr, &a, &b, e); }, 1},
      {"no library name: open", [&](int32 *e) { ZROpenLibRefs(nullptr, e, kExampleLibrary); }, 1},
      {"no library name: close", [&](int32 *e) { ZRCloseLibRefs(nullptr, e, nullptr, kExampleLibrary); }, 1},
      {"a kind other than 0 and 1", [&](int32 *e) { ZROpenLibRefs(kPlain.c_str(), e, 2); }, 1},
      {"a library not open", [&](int32 *e) { ZRLaunchExample(kPlain.c_str(), &a, &b, e); }, 2},
      {"closing a library not open", [&](int32 *e) { ZRCloseLibRefs(kPlain.c_str(), e, nullptr, 0); }, 2},
      {"a function the library lacks",
       [&](int32 *e) { ZRGetExampleDescription(kPartial.c_str(), &a, &b, &c, e); }, 2},
      {"open only as an example library", [&](int32 *e) { ZRGetInstalledDevices(kPartial.c_str(), &a, &b, e); }, 2},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    // Each case needs a fresh zero, since an error left by the case before would turn the call
    // into a no-op.
    int32 e = 0;
    k.call(&e);
    EXPECT_EQ(e, k.error);
  }
  EXPECT_EQ(a, 0);
  // The open with kind 2 was refused before the library was loaded.
  EXPECT_EQ(Loads(kPlainId), 0);
  // The functions bound before the missing one work.
  int32 e = 0;
  ZRLaunchExample(kPartial.c_str(), &a, &b, &e);
  EXPECT_EQ(a, 31);
}

// A library that does not load leaves nothing behind: the next open tries
// it again instead of counting a reference to nothing.
TEST_F(ExampleFinderTest, ALibraryThatDoesNotLoadIsTriedAgain) {
  const std::string missing = folder_ + "/libnone.so";
  // The second round matters: an entry left by the first would let this open succeed by merely
  // adding a reference.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    int32 error = 0;
    ZROpenLibRefs(missing.c_str(), &error, kExampleLibrary);
    EXPECT_NE(error, 0);
  }
  int32 error = 0;
  ZRCloseLibRefs(missing.c_str(), &error, nullptr, kExampleLibrary);
  EXPECT_EQ(error, 2);
}

// "ex" must not count as the open "exall": an open matches whole names
// only (case ignored); a close or a call takes the whole name first and
// else the first name that starts with the given one.
TEST_F(ExampleFinderTest, NamesMatchWhole) {
  const std::string exall = folder_ + "/exall", ex = folder_ + "/ex";
  // The links give two libraries names where one begins the other. Their different answers, 21 and
  // 11, tell which one a call reached.
  std::filesystem::create_symlink(kAttach, exall);
  std::filesystem::create_symlink(kPlain, ex);
  int32 error = 0;
  // The longer name is opened first, so a search that accepted beginnings would meet it before ex.
  ZROpenLibRefs(exall.c_str(), &error, kExampleLibrary);
  ZROpenLibRefs(ex.c_str(), &error, kExampleLibrary);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(Loads(kPlainId), 1) << "ex was loaded, not taken for exall";
  std::string upper = exall;
  // Only the last five characters change, so the folder part still matches. No file of that name
  // was created, so an attempt to load it would report an error.
  upper.replace(upper.size() - 5, 5, "EXALL");
  ZROpenLibRefs(upper.c_str(), &error, kExampleLibrary);
  EXPECT_EQ(error, 0) << "the open exall took the reference: nothing was loaded";
  EXPECT_EQ(Loads(kAttachId), 1);

  const struct {
    const char *what;
    std::string name;
    int32 answered;
  } cases[] = {
      {"the whole name ex, though exall comes first", ex, 11},
      {"the whole name exall", exall, 21},
      {"a beginning of exall only", folder_ + "/exa", 21},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32 a = 0, b = 0, e = 0;
    ZRLaunchExample(c.name.c_str(), &a, &b, &e);
    EXPECT_EQ(a, c.answered);
  }
  Bool32 attached = 0;
  // exall holds two references, its own open and the one through EXALL. This close by a beginning
  // drops the first, the next close drops the second.
  ZRCloseLibRefs((folder_ + "/exa").c_str(), &error, &attached, kExampleLibrary);
  EXPECT_EQ(attached, 1);
  ZRCloseLibRefs(exall.c_str(), &error, &attached, kExampleLibrary);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Unloads(kAttachId), 1) << "two opens, two closes";
  EXPECT_FALSE(Loaded(kAttachId));
  EXPECT_TRUE(Loaded(kPlainId));
}

// Execution threads of several VIs open, call and close at once: the
// references stay exact, so the library goes only at the last close.
TEST_F(ExampleFinderTest, ThreadsKeepTheReferencesExact) {
  int32 error = 0;
  // This reference is held while the threads run, so their closes never reach the last one and the
  // load count must stay at 1.
  ZROpenLibRefs(kAttach.c_str(), &error, kExampleLibrary);
  ASSERT_EQ(error, 0);
  constexpr int kThreads = 4, kRounds = 200;
  std::vector<std::thread> threads;
  // Each thread writes only its own element, so no lock is needed; the elements are read after the
  // joins.
  std::vector<int32> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kRounds; ++i) {
        int32 e = 0, a = 0, b = 0;
        ZROpenLibRefs(kAttach.c_str(), &e, kExampleLibrary);
        ZRLaunchExample(kAttach.c_str(), &a, &b, &e);
        ZRCloseLibRefs(kAttach.c_str(), &e, nullptr, kExampleLibrary);
        // An error from the open or the call stays in e through the round, so one check covers all
        // three steps; 21 is this library's launch answer.
        if (e != 0 || a != 21) ++failures[size_t(t)];
      }
    });
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int32>(kThreads, 0));
  EXPECT_EQ(Loads(kAttachId), 1);
  EXPECT_EQ(Unloads(kAttachId), 0);
  // After 800 balanced rounds only the first reference is left, so this single close must unload
  // the library.
  ZRCloseLibRefs(kAttach.c_str(), &error, nullptr, kExampleLibrary);
  EXPECT_EQ(Unloads(kAttachId), 1);
}

}  // namespace
