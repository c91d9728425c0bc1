// The engine's result codes are a contract with VIs and outside code: each
// name keeps its number. The numbers here are written out by hand.
#include <gtest/gtest.h>

#include "zr/types.h"

namespace {
// A code is guarded only by its row, so a new one needs its number typed in here. Taking the
// number from the header would compare it with itself and hide a change.
TEST(ErrorCodesTest, EveryCodeKeepsItsNumber) {
  // Rows are keyed by name, and numbers may repeat: 13, 15 and 37 each belong to two names. A
  // caller that gets 37 can't tell kDevErrDriver from kNCErrBtNoSuchRadio by the number alone, so
  // don't merge or renumber such pairs.
  const struct {
    MgErr code;
    int32 number;
  } table[] = {
      {kErrNone, 0}, {kErrArg, 1}, {kErrMemFull, 2}, {kErrBadHandle, 3}, {kErrEOF, 4}, {kErrIO, 6}, {kErrNotFound, 7},
      {kErrDenied, 8}, {kErrDiskFull, 9}, {kErrExists, 10}, {kErrTooManyFiles, 11}, {kExtErrWrongFormat, 12},
      {kErrNotResFile, 13}, {kExtErrNotLoadable, 13}, {kErrResIdUsed, 14}, {kErrNoSuchRes, 15},
      {kExtErrNoFunction, 15}, {kErrNoImageRecord, 17}, {kErrCfgType, 19}, {kErrCfgMissing, 20}, {kErrCfgParse, 21},
      {kErrCfgMemory, 22}, {kExtErrNoHeader, 23}, {kDevErrUnknown, 36}, {kDevErrDriver, 37}, {kDevErrNoBlock, 38},
      {kErrGeneric, 42}, {kErrCancelled, 43}, {kErrNotSupported, 53}, {kNCErrHostNotFound, 54}, {kNCErrPending, 55},
      {kNCErrTimedOut, 56}, {kNCErrBusy, 57}, {kNCErrNotSupported, 58}, {kNCErrNetDown, 59}, {kNCErrAddrInUse, 60},
      {kNCErrNoBuffers, 61}, {kNCErrAborted, 62}, {kNCErrRefused, 63}, {kNCErrNotConnected, 64},
      {kNCErrAlreadyConnected, 65}, {kNCErrClosed, 66}, {kErrOccurGone, 69}, {kErrOccurQueueFull, 70},
      {kErrBadData, 74}, {kExtErrTempFile, 75}, {kExtErrTooOld, 76}, {kExtErrTooNew, 86}, {kErrAttrNotFound, 90},
      {kErrVariantConvert, 91}, {kErrNotAppFile, 101}, {kNCErrMulticastDestination, 108},
      {kNCErrNeedsMulticastDestination, 109}, {kNCErrNotMulticastAddress, 110}, {kNCErrMulticastReceiveOnly, 111},
      {kNCErrMulticastSendOnly, 112}, {kNCErrDatagramTooLarge, 113}, {kErrFlatTooShort, 116},
      {kNCErrBtNoSuchRadio, 37}, {kNCErrBtNotConnectable, 119}, {kNCErrBtModes, 120}, {kNCErrGuidText, 121}, {kErrNotAClient, 1018},
      {kErrObjRefInvalid, 1055}, {kErrXMLNoText, 1102}, {kErrXMLNoTypeTag, 1103}, {kErrXMLBadClose, 1104},
      {kErrXMLWrongElement, 1105}, {kErrXMLTagMismatch, 1106}, {kErrXMLBadChoice, 1107}, {kErrXMLBadValue, 1108},
      {kErrXMLNoForm, 1109}, {kErrStringMemory, 1156},
  };
  // The loop goes on after a mismatch, so one run lists each changed code. If kErrIO became 5, its
  // row would fail with "the code that must be 6". The message has to give the number because the
  // row doesn't hold the name as text.
  for (const auto &row : table) EXPECT_EQ(row.code, row.number) << "the code that must be " << row.number;
}
}  // namespace
