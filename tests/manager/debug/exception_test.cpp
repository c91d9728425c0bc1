/*
 * Checks how thrown C++ exceptions become engine errors. A throw is caught and turned into a
 * ZRExcept that holds an error code, a message, a place and a call stack, or, at an exported
 * function, into a bare code. Foreign exceptions are mapped: std::bad_alloc to kErrMemFull, other
 * types to kErrGeneric with a line in the debug output. The global operator new is tested too,
 * since its failure is what starts the bad_alloc path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/modules/symbol_lookup.h"
#include "tests/support/debug_capture.h"
#include "zr/except.h"

namespace {

// Kept out of line so that it has its own stack frame, which CopyKeepsPlaceAndStack looks up by
// name.
[[noreturn]] __attribute__((noinline)) void RaiseFromHere(MgErr error) {
  ZR_THROW(error, "raised by the test");
}

// Takes a plain function pointer, so only lambdas without captures fit. If thrower returns
// normally, the result is a default ZRExcept.
ZRExcept Classify(void (*thrower)()) {
  ZRExcept out;
  try {
    thrower();
  } catch (...) {
    // This has to run inside the handler, because the current exception exists only while it is
    // being handled.
    ZRExcept::FromCurrent(&out);
  }
  return out;
}

TEST(ExceptionTest, LongMessageAndFileAreCut) {
  const std::string message(200, 'm');
  const std::string file(40, 'f');
  ZRExcept e(7, message.c_str(), file.c_str(), 12);
  EXPECT_EQ(e.Error(), 7);
  EXPECT_EQ(std::string(e.Message()), std::string(127, 'm'));
  EXPECT_EQ(std::string(e.File()), std::string(31, 'f'));
  EXPECT_EQ(e.Line(), 12);
  const std::string detail =
      "ZRExcept. Err=7, File=" + std::string(31, 'f') + ", Line=12, Detail='" + std::string(127, 'm') + "'";
  // The full text is 200 characters here (72 of frame and file, 127 of message, a closing quote),
  // so the limit of 255 cuts nothing.
  EXPECT_EQ(std::string(e.what()), detail.substr(0, 255));
}

TEST(ExceptionTest, NullMessageAndFileAreEmpty) {
  ZRExcept e(1, nullptr, nullptr, 3);
  EXPECT_STREQ(e.Message(), "");
  EXPECT_STREQ(e.File(), "");
  EXPECT_STREQ(e.what(), "ZRExcept. Err=1, File=, Line=3, Detail=''");
}

TEST(ExceptionTest, ClassificationTable) {
  struct Case {
    const char *name;
    void (*thrower)();
    MgErr error;
    const char *message;
  };
  // A thrown integer is not taken as an error code: 5 becomes kErrGeneric.
  const Case cases[] = {
      {"allocation failure", [] { throw std::bad_alloc(); }, kErrMemFull, "converted from std::bad_alloc"},
      {"engine exception", [] { RaiseFromHere(13); }, 13, "raised by the test"},
      {"integer", [] { throw 5; }, kErrGeneric, "caught unknown exception"},
      {"standard exception", [] { throw std::runtime_error("x"); }, kErrGeneric, "caught unknown exception"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ZRExcept out;
    std::string log = CaptureDebugOutput([&] { out = Classify(c.thrower); });
    EXPECT_EQ(out.Error(), c.error);
    EXPECT_STREQ(out.Message(), c.message);
    // kErrGeneric marks the unknown cases, so a known case added to the table must use another
    // code, as 13 does.
    const bool unknown = c.error == kErrGeneric;
    EXPECT_EQ(log.find("Caught unknown exception") != std::string::npos, unknown) << log;
  }
}

TEST(ExceptionTest, CopyKeepsPlaceAndStack) {
  const ZRExcept out = Classify([] { RaiseFromHere(5); });
  // The file keeps the first 31 characters of the path, not the last part.
  EXPECT_EQ(std::string(out.File()), std::string(__FILE__).substr(0, 31));
  ASSERT_GT(out.Stack().Count(), 0);
  // The newest recorded frame is the function that raised it.
  std::string function;
  uintptr_t offset = 0;
  ASSERT_TRUE(platform::FunctionOfAddress(out.Stack().Buffer()[0], &function, &offset));
  EXPECT_NE(function.find("RaiseFromHere"), std::string::npos) << function;
}

// An exported function that runs class code hands back the thrown error
// instead of letting the exception out.
extern "C" MgErr ExportShapedCall(int which) {
  // Case 2 throws a character pointer, which stands for any type the guard does not know.
  return ZRCallGuarded([&]() -> MgErr {
    if (which == 0) RaiseFromHere(8);
    if (which == 1) throw std::bad_alloc();
    if (which == 2) throw "text";
    return kErrNone;
  });
}

TEST(ExceptionTest, ExceptionsInsideAnExportBecomeErrorCodes) {
  EXPECT_EQ(ExportShapedCall(0), 8);
  EXPECT_EQ(ExportShapedCall(1), kErrMemFull);
  // The capture keeps the report about the unknown exception out of the test's own output.
  CaptureDebugOutput([] { EXPECT_EQ(ExportShapedCall(2), kErrGeneric); });
  EXPECT_EQ(ExportShapedCall(3), kErrNone);
}

TEST(ExceptionTest, GlobalAllocation) {
  // A request for no bytes still gets a usable byte.
  void *p = ::operator new(0);
  ASSERT_NE(p, nullptr);
  *static_cast<char *>(p) = 'x';
  ::operator delete(p);
  ::operator delete(nullptr);
  // A request the pool refuses throws, or gives NULL in the nothrow form.
  volatile std::size_t huge = 0x80000000u;
  // The delete is there only to release the block should the allocation succeed.
  EXPECT_THROW(::operator delete(::operator new(huge)), std::bad_alloc);
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
  try {
    ::operator delete(::operator new(huge));
  } catch (const std::bad_alloc &failure) {
    EXPECT_STREQ(failure.what(), "std::bad_alloc");
  }
}

}  // namespace
