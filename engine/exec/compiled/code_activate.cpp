// Activation of a VI's code block for its data space: the header learns the
// block's address and its VI, the trailer its VI, the routine table and the
// data space's type map, the patch list is applied, and only then does the
// view the code runs from become executable. Everything is written through
// the writable view; every address written is one of the executable view.
//
// The block comes from a file. A header or trailer that does not lie inside
// the block, or a bad patch-list entry, marks the VI with kVIBadCodeFlags
// and ends the activation: nothing is written outside the block and the
// code never becomes executable. Wrong tags are only reported, as the
// code's own words still lie inside the block.
#include <cstring>

#include "zr/codegen_target.h"
#include "zr/compiled_code.h"
#include "zr/debug.h"
#include "zr/exec_abi.h"
#include "zr/run_time_routine_table.h"
#include "zr/vi.h"

namespace {

void MarkBad(VI *vi, const char *format, long value) {
  CompilerErrorAlert(format, value);
  vi->viFlags |= kVIBadCodeFlags;
}

uInt32 AddressWord(const void *p) { return uInt32(uintptr_t(p)); }

}  // namespace

void CodeActivate(VICode *code, UPtr dataSpace) {
  VI *vi = DSField<VI *>(dataSpace, ZR_DS_VI);
  const uInt32 length = code->length;
  if (length < ZR_CODE_HEADER_SIZE) return MarkBad(vi, "zrcore code header out of range: len=0x%lx", long(length));
  CodeBlockHeader header;
  std::memcpy(&header, code->writable, sizeof header);
  const bool tagged = header.entryTag == kTagCodeEntry;
  if (tagged && (header.trailer > length || length - header.trailer < ZR_CODE_TRAILER_SIZE))
    return MarkBad(vi, "zrcore code trailer out of range: ofst=0x%lx", long(header.trailer));

  if (tagged) {
    header.vi = AddressWord(vi);
    CodeBlockTrailer trailer;
    std::memcpy(&trailer, code->writable + header.trailer, sizeof trailer);
    if (trailer.endTag == kTagCodeEnd) {
      trailer.vi = AddressWord(vi);
      trailer.routineTable = AddressWord(RunTimeRoutineTable());
      trailer.typeMap = DSField<uInt32>(dataSpace, ZR_DS_TYPE_MAP);
      std::memcpy(code->writable + header.trailer, &trailer, sizeof trailer);
      if (trailer.trailerCopy != header.trailer) DPrintf("CodeEnd does not look right!");
    } else {
      DPrintf("CodeEnd has wrong verifier");
    }
  } else {
    DPrintf("CodeEntry has wrong verifirer");
  }
  header.self = uInt32(code->address);
  std::memcpy(code->writable, &header, sizeof header);

  if (!(vi->viFlags & kVICompileBad) && header.patchList != 0 &&
      PatchCodeViews(code->writable, code->address, length, header.patchList) != 0) {
    vi->viFlags |= kVIBadCodeFlags;
    return;
  }
  int32 osError = 0;
  if (!VICodeMakeExecutable(code, &osError))
    DInternalWarn("VirtualProtect() failed, with error code %d.", int(osError));
}
