// Flattening and unflattening with each allocation failing in turn: every
// run ends with the value written or read whole, or with the door's error,
// and leaves its input as it was and nothing allocated behind.
#include <cstring>
#include <string>

#include "data/xml/xml_data.h"
#include "tests/data/data_fixture.h"
#include "tests/data/fault_sample.h"
#include "tests/support/fault_sweep.h"
#include "zr/data_compare.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

using FlattenFaultTest = DataTest;

std::string FlattenFaultText(LStrHandle h) { return std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt)); }

std::string SampleText() { return std::string(SampleFlat().begin(), SampleFlat().end()); }

// The sample's flat form is the hand-written one, so the sweeps below
// compare against a known answer.
TEST_F(FlattenFaultTest, SampleFlattensToItsHandWrittenForm) {
  SampleValue sample;
  LStrHandle out = nullptr;
  ASSERT_EQ(FlattenToLStr(&out, sample.td(), sample.data(), 0), kErrNone);
  EXPECT_EQ(FlattenFaultText(out), SampleText());
  EXPECT_EQ(DSDisposeHandle(reinterpret_cast<UHandle>(out)), kErrNone);
}

// Into a new string and into one that must grow: 2 or the whole form.
TEST_F(FlattenFaultTest, FlattenToStringFailsCleanly) {
  SampleValue sample;
  SampleValue reference;
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "into an existing string" : "into a new string");
    const int runs = SweepAllocationFaults("FlattenToLStr", [&](FaultRun &faulty) {
      LStrHandle out = existing ? reinterpret_cast<LStrHandle>(StringHandle("old")) : nullptr;
      const MgErr err = faulty([&] { return FlattenToLStr(&out, sample.td(), sample.data(), 0); });
      if (err == kErrNone) {
        EXPECT_EQ(FlattenFaultText(out), SampleText());
      } else {
        EXPECT_EQ(err, kErrMemFull);
      }
      if (existing) {
        EXPECT_NE(out, nullptr) << "the caller's string is kept";
      }
      EXPECT_EQ(CompareData(sample.td(), sample.data(), reference.data()), 0) << "the value changed";
      EXPECT_EQ(DSDisposeHandle(reinterpret_cast<UHandle>(out)), kErrNone);
    });
    EXPECT_GE(runs, 1);
  }
}

// Flattening into the caller's buffer cannot report a failure, so it must
// not allocate at all.
TEST_F(FlattenFaultTest, FlattenIntoABufferMakesNoAllocation) {
  SampleValue sample;
  std::string buffer(SampleFlat().size(), '\0');
  const int runs = SweepAllocationFaults("FlattenData", [&](FaultRun &faulty) {
    UPtr start = reinterpret_cast<UPtr>(buffer.data());
    EXPECT_EQ(faulty([&] { return FlattenData(start, sample.td(), sample.data()); }), start + buffer.size());
  });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(buffer, SampleText());
}

// Reading from a string (1 after any error) and through the core door
// (size + 1 after an error, the value emptied by the OrFree form).
TEST_F(FlattenFaultTest, UnflattenFailsCleanly) {
  SampleValue reference;
  LStrHandle text = reinterpret_cast<LStrHandle>(StringHandle(SampleText()));
  const int runs = SweepAllocationFaults("UnflattenFromLStr", [&](FaultRun &faulty) {
    TypedValue read(SampleDesc(), false);
    const MgErr err = faulty([&] { return UnflattenFromLStr(text, read.td(), read.data(), 0); });
    if (err == kErrNone) {
      EXPECT_EQ(CompareData(read.td(), read.data(), reference.data()), 0);
    } else {
      EXPECT_EQ(err, kErrArg);
    }
    EXPECT_EQ(FlattenFaultText(text), SampleText()) << "the input changed";
  });
  EXPECT_GE(runs, 10);
  const flat::Bytes &bytes = SampleFlat();
  const int32 size = int32(bytes.size());
  SweepAllocationFaults("UnflattenDataOrFree", [&](FaultRun &faulty) {
    TypedValue read(SampleDesc(), false);
    const int32 used = faulty([&] { return UnflattenDataOrFree(bytes.data(), 0, read.td(), read.data(), size, 0); });
    if (used == size) {
      EXPECT_EQ(CompareData(read.td(), read.data(), reference.data()), 0);
    } else {
      EXPECT_EQ(used, size + 1);
    }
  });
  EXPECT_EQ(DSDisposeHandle(reinterpret_cast<UHandle>(text)), kErrNone);
}

// The XML form through the same doors, and the AZ handle of the binary
// form: the whole text or an error, the value untouched, the text read back
// whole or the value left at its default.
TEST_F(FlattenFaultTest, XMLAndHandleFormsFailCleanly) {
  SampleValue sample;
  SampleValue reference;
  LStrHandle xml = nullptr;
  ASSERT_EQ(FlattenToXML(&xml, sample.td(), sample.data(), 0), kErrNone);
  const std::string expectedXML = FlattenFaultText(xml);
  int runs = SweepAllocationFaults("FlattenToXML", [&](FaultRun &faulty) {
    LStrHandle out = nullptr;
    const MgErr err = faulty([&] { return FlattenToXML(&out, sample.td(), sample.data(), 0); });
    if (err == kErrNone) {
      EXPECT_EQ(FlattenFaultText(out), expectedXML);
    } else {
      EXPECT_EQ(err, kErrMemFull);
    }
    EXPECT_EQ(CompareData(sample.td(), sample.data(), reference.data()), 0) << "the value changed";
    EXPECT_EQ(DSDisposeHandle(reinterpret_cast<UHandle>(out)), kErrNone);
  });
  EXPECT_GE(runs, 1);

  // The XML form holds no variant attributes: a read without faults is the
  // answer.
  TypedValue expected(SampleDesc(), false);
  ASSERT_EQ(UnflattenFromXML(&xml, expected.td(), expected.data(), 0), kErrNone);
  TypedValue defaults(SampleDesc(), true);
  runs = SweepAllocationFaults("UnflattenFromXML", [&](FaultRun &faulty) {
    TypedValue read(SampleDesc(), false);
    const MgErr err = faulty([&] { return UnflattenFromXML(&xml, read.td(), read.data(), 0); });
    if (err == kErrNone) {
      EXPECT_EQ(CompareData(read.td(), read.data(), expected.data()), 0);
    } else {
      EXPECT_EQ(err, kErrMemFull);
      EXPECT_EQ(CompareData(read.td(), read.data(), defaults.data()), 0) << "not left at the default";
    }
    EXPECT_EQ(FlattenFaultText(xml), expectedXML) << "the input changed";
  });
  EXPECT_GE(runs, 5);
  EXPECT_EQ(DSDisposeHandle(reinterpret_cast<UHandle>(xml)), kErrNone);

  runs = SweepAllocationFaults("FlattenToAZHandle", [&](FaultRun &faulty) {
    UHandle h = faulty([&] { return FlattenToAZHandle(nullptr, sample.td(), sample.data(), 0); });
    if (h) {
      EXPECT_EQ(std::string(reinterpret_cast<const char *>(*h), size_t(AZGetHandleSize(h))), SampleText());
      EXPECT_EQ(AZDisposeHandle(h), kErrNone);
    }
  });
  EXPECT_GE(runs, 1);
}

}  // namespace
