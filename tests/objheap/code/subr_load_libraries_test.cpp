// External functions named by a data space: the function's library is
// loaded (or found loaded), the function bound through it, and the
// caller's slot holds the function's address.
#include <cstring>

#include "tests/objheap/code/subr_load_fixture.h"
#include "zr/extcode.h"
#include "zr/server.h"

namespace {

typedef int (*AddProc)(int, int);

// A function's linker name: "library:function", a blank and the flag
// letter.
std::string FunctionName(const std::string &library, const std::string &function) {
  return library + ":" + function + " C";
}

class SubrLoadLibrariesTest : public SubrLoadTest {
 protected:
  // Loads the function for a data-space reference of caller at kSlot, the
  // library looked for in the folder of linkPath.
  int32 LoadFunction(VI *caller, const std::string &name, const std::string &linkPath) {
    (void)DSRef(caller, kLinkFunction, name, {kSlot});
    return LinkObjLoad(PName(name).p(), kLinkFunction, nullptr, PathOf(linkPath), kLinkDataSpace, nullptr, 0);
  }
  static LinkObj *Library(const std::string &name) { return FindLinkObj(PName(name).p(), kLinkLibrary, nullptr); }
};

// The slot of the caller holds the function itself: calling it adds.
TEST_F(SubrLoadLibrariesTest, AFunctionIsBoundThroughItsLibrary) {
  const struct {
    std::string library;  // as the function's name gives it
    std::string bound;    // the library public's name
  } cases[] = {
      {"libextcode_test_lib.so", "libextcode_test_lib.so"},
      {"libextcode_test_lib.*", "libextcode_test_lib.so"},  // the platform's extension
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.library);
    VI *caller = WithDS(kVIKindSubVI, "Adds.vi");
    const std::string name = FunctionName(c.library, "ExtAdd");
    EXPECT_EQ(LoadFunction(caller, name, TestLibrary("Adds.vi")), kLoadStatusLoaded) << "loaded from the path";
    LinkObj *library = Library(c.bound);
    ASSERT_NE(library, nullptr);
    LinkObj *function = FindLinkObj(PName(name).p(), kLinkFunction, nullptr);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(LinkObjClientCount(library), 1);
    const auto add = reinterpret_cast<AddProc>(uintptr_t(Slot(caller, kSlot)));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 40), 42);
    EXPECT_FALSE(LinkUnboundFunction());
    Dispose(caller);  // the last client takes the function, and it its library
    EXPECT_EQ(FindLinkObj(PName(name).p(), kLinkFunction, nullptr), nullptr);
    EXPECT_EQ(Library(c.bound), nullptr);
  }
}

// A second function of a loaded library: 2 when the library lies where
// the function looks for it, 1 when it was loaded from elsewhere; both
// bind to the one library.
TEST_F(SubrLoadLibrariesTest, ASecondFunctionUsesTheLoadedLibrary) {
  VI *first = WithDS(kVIKindSubVI, "First.vi");
  ASSERT_EQ(LoadFunction(first, FunctionName("libextcode_test_lib.so", "ExtAdd"), TestLibrary("First.vi")), kLoadStatusLoaded);
  VI *second = WithDS(kVIKindSubVI, "Second.vi");
  EXPECT_EQ(LoadFunction(second, FunctionName("libextcode_test_lib.so", "_ExtUnder"), TestLibrary("Second.vi")),
            kLoadStatusLoaded);
  VI *third = WithDS(kVIKindSubVI, "Third.vi");
  EXPECT_EQ(LoadFunction(third, FunctionName("libextcode_test_lib.so", "ExtUnder"), Native("Third.vi")), kLoadStatusPresent);
  EXPECT_EQ(LinkObjClientCount(Library("libextcode_test_lib.so")), 3);
  typedef int (*Seven)(void);
  EXPECT_EQ(reinterpret_cast<Seven>(uintptr_t(Slot(third, kSlot)))(), 7) << "bound with a leading '_'";
  Dispose(first);
  Dispose(second);
  EXPECT_NE(Library("libextcode_test_lib.so"), nullptr);
  Dispose(third);
  EXPECT_EQ(Library("libextcode_test_lib.so"), nullptr);
}

// What does not load leaves the caller's reference waiting with its slot
// empty and raises the unbound-function flag; a stopping progress ends
// the load before anything is looked for.
TEST_F(SubrLoadLibrariesTest, FunctionsThatCannotBeBound) {
  const struct {
    const char *what;
    std::string name;
    std::vector<int32> answers;
    int32 status;
    bool libraryLoaded;
  } cases[] = {
      {"missing library", FunctionName("no_such_lib.so", "f"), {}, kLoadStatusFailed, false},
      {"no library part", "ExtAdd C", {}, kLoadStatusFailed, false},
      {"missing function", FunctionName("libextcode_test_lib.so", "NoSuchFunction"), {}, kLoadStatusLoaded, true},
      {"stopped", FunctionName("libextcode_test_lib.so", "ExtAdd"), {kLoadStatusStop}, kLoadStatusStop, false},
      {"gone on without", FunctionName("libextcode_test_lib.so", "ExtAdd"), {kLoadStatusGoOn}, kLoadStatusGoOn, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ScriptProgress(c.answers);
    LinkClearUnboundFunction();
    VI *caller = WithDS(kVIKindSubVI, "Unbound.vi");
    EXPECT_EQ(LoadFunction(caller, c.name, TestLibrary("Unbound.vi")), c.status);
    EXPECT_EQ(Slot(caller, kSlot), 0u);
    EXPECT_TRUE(LinkUnboundFunction());
    EXPECT_EQ(Library("libextcode_test_lib.so") != nullptr, c.libraryLoaded);
    if (!c.answers.empty()) {
      ASSERT_EQ(calls_.size(), 1u);
      EXPECT_EQ(calls_[0].action, kLoadProgressLoading);
      EXPECT_EQ(calls_[0].name, "libextcode_test_lib.so");
      EXPECT_EQ(calls_[0].linkClass, kLinkLibrary);
    }
    Dispose(caller);
    EXPECT_EQ(Library("libextcode_test_lib.so"), nullptr);
    EndProgress();
  }
}

// While a host is connected through the target protocol, a library that
// did not load is still accepted, its functions unbound: a missing file by
// a relative path of its name (1), a file that is not a library by its
// path (2). Without the host the same loads fail.
TEST_F(SubrLoadLibrariesTest, AConnectedHostAcceptsALibraryThatDidNotLoad) {
  Put("notalib.so", Bytes{'t', 'e', 'x', 't'});
  const struct {
    const char *what;
    const char *library;
    bool host;
    int32 status;
    std::string publicPath;
  } cases[] = {
      {"missing, host connected", "absent_lib.so", true, kLoadStatusPresent, "absent_lib.so"},
      {"not a library, host connected", "notalib.so", true, kLoadStatusLoaded, Native("notalib.so")},
      {"missing, no host", "absent_lib.so", false, kLoadStatusFailed, ""},
      {"not a library, no host", "notalib.so", false, kLoadStatusFailed, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ClearMissingVINames();
    SetTargetHostConnected(c.host);
    VI *caller = WithDS(kVIKindSubVI, "Host.vi");
    EXPECT_EQ(LoadFunction(caller, FunctionName(c.library, "ExtAdd"), Native("Host.vi")), c.status);
    EXPECT_EQ(Slot(caller, kSlot), 0u) << "no code to bind";
    LinkObj *public_ = Library(c.library);
    ASSERT_EQ(public_ != nullptr, c.host);
    if (public_) {
      char text[1024];
      FPathToCText(public_->path, text, sizeof text);
      EXPECT_EQ(std::string(text), c.publicPath);
      EXPECT_EQ(FIsAbsPath(public_->path) != 0, c.status == kLoadStatusLoaded);
    }
    EXPECT_EQ(IsMissingVIName(PName(c.library).p()) != 0, !c.host);
    SetTargetHostConnected(false);
    Dispose(caller);
    EXPECT_EQ(Library(c.library), nullptr);
  }
}

// A library that is not in the function's folder is looked for along the
// VI search path.
TEST_F(SubrLoadLibrariesTest, LibraryFoundAlongTheSearchPath) {
  Path entries[] = {PathOf(root_), PathOf(ZR_TEST_LIB_DIR)};
  ASSERT_EQ(SetVISearchPath(entries, 2), kErrNone);
  VI *caller = WithDS(kVIKindSubVI, "Searches.vi");
  EXPECT_EQ(LoadFunction(caller, FunctionName("libextcode_test_lib.so", "ExtAdd"), Native("Searches.vi")), kLoadStatusPresent);
  const auto add = reinterpret_cast<AddProc>(uintptr_t(Slot(caller, kSlot)));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(1, 1), 2);
  char text[1024];
  FPathToCText(Library("libextcode_test_lib.so")->path, text, sizeof text);
  EXPECT_EQ(std::string(text), TestLibrary("libextcode_test_lib.so"));
  Dispose(caller);
}

}  // namespace

namespace {

// The progress's clock for the test below: each reading is 500 ms later.
uInt32 gClockNow = 0;
uInt32 HalfSecondTicks() {
  const uInt32 now = gClockNow;
  gClockNow += 500;
  return now;
}

// A library found nowhere is asked for with the file dialog. A chosen file
// that is no library asks again; a cancelled dialog lets the load
// progress answer within 2000 ms on its clock (each reading here 500 ms
// on: four questions), where 4 asks again; without a "corelib" folder the
// answer is 3 (skip) at once.
TEST_F(SubrLoadLibrariesTest, TheUserIsAskedForAMissingLibrary) {
  Put("notalib.so", Bytes{'t', 'e', 'x', 't'});
  const std::string library = TestLibrary("libextcode_test_lib.so");
  enum Choice { kCancel, kNotALibrary, kTheLibrary };
  const struct {
    const char *what;
    std::vector<Choice> dialogs;
    std::vector<int32> answers;  // the progress's, after the report of the library (-1)
    bool coreLib;
    int32 status;
    int32 polls;  // progress questions after a cancel
  } cases[] = {
      {"chosen", {kTheLibrary}, {}, true, kLoadStatusPresent, 0},
      {"not a library, then chosen", {kNotALibrary, kTheLibrary}, {}, true, kLoadStatusPresent, 0},
      {"cancelled, no answer in 2000 ms", {kCancel}, {}, true, kLoadStatusFailed, 4},
      {"cancelled, then stopped", {kCancel}, {-1, -1, kLoadStatusStop}, true, kLoadStatusStop, 2},
      {"cancelled, then gone on without", {kCancel}, {-1, kLoadStatusGoOn}, true, kLoadStatusGoOn, 1},
      {"cancelled, then skipped", {kCancel}, {-1, kLoadAnswerSkip}, true, kLoadAnswerSkip, 1},
      {"cancelled, browsed again and chosen", {kCancel, kTheLibrary}, {-1, kLoadAnswerBrowse}, true,
       kLoadStatusPresent, 1},
      {"cancelled without a corelib folder", {kCancel}, {}, false, kLoadAnswerSkip, 0},
  };
  SetAppNoDialogMode(false);
  LoadProgressSetClock(&HalfSecondTicks);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ClearMissingVINames();
    DlgScriptReset();
    SetAppHasCoreLib(c.coreLib);
    for (const Choice choice : c.dialogs) {
      if (choice == kCancel) DlgScriptFileAnswer(kErrCancelled, nullptr);
      else DlgScriptFileAnswer(kErrNone, choice == kTheLibrary ? PathOf(library) : P("notalib.so"));
    }
    std::vector<int32> answers = c.answers;
    if (!answers.empty() && !c.coreLib) answers.erase(answers.begin());  // no report without corelib
    ScriptProgress(answers);
    gClockNow = 0;
    VI *caller = WithDS(kVIKindSubVI, "Asks.vi");
    EXPECT_EQ(LoadFunction(caller, FunctionName("nowhere_lib.so", "ExtAdd"), Native("Asks.vi")), c.status);
    EXPECT_EQ(DlgScriptFileDialogsShown(), int32(c.dialogs.size()));
    int32 polls = 0;
    for (const ProgressCall &call : calls_) polls += call.action == kLoadProgressSearching;
    EXPECT_EQ(polls, c.polls);
    LinkObj *public_ = Library("nowhere_lib.so");
    EXPECT_EQ(public_ != nullptr, c.status == kLoadStatusPresent);
    if (public_) {
      char text[1024];
      FPathToCText(public_->path, text, sizeof text);
      EXPECT_EQ(std::string(text), library) << "the chosen file";
      const auto add = reinterpret_cast<AddProc>(uintptr_t(Slot(caller, kSlot)));
      ASSERT_NE(add, nullptr);
      EXPECT_EQ(add(20, 22), 42);
      EXPECT_EQ(FPathCmp(findvi::FoundVIFolder(FoundVIFolderCount() - 1), PathOf(ZR_TEST_LIB_DIR)), 0)
          << "its folder is a found folder";
    } else {
      EXPECT_EQ(IsMissingVIName(PName("nowhere_lib.so").p()), c.status != kLoadStatusStop && c.status != kLoadStatusGoOn);
    }
    Dispose(caller);
    EndProgress();
  }
  LoadProgressSetClock(nullptr);
  DlgScriptReset();
}

}  // namespace
