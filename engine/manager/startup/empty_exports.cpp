// Exported names that compiled code and add-ons may call but that have no
// work to do in this engine: each returns 0 and does nothing else. Callers
// pass their arguments by the C convention and clean them up themselves,
// so one argument-less routine serves every caller. Code guarded by
// AutoSetPITool therefore never runs.
#include "zr/empty_exports.h"

#define ZR_EMPTY_EXPORT(name) \
  ZR_EXPORT int32 name(void) { return 0; }

ZR_EMPTY_EXPORT(AutoSetPITool)
ZR_EMPTY_EXPORT(BuildFindVIList)
ZR_EMPTY_EXPORT(DAllocAppColor)
ZR_EMPTY_EXPORT(DEndColorAlloc)
ZR_EMPTY_EXPORT(DNReleaseCookie)
ZR_EMPTY_EXPORT(DNGetTopLevelVIAppDomain)
ZR_EMPTY_EXPORT(DbgPrintf)
ZR_EMPTY_EXPORT(DbgPrintfv)
ZR_EMPTY_EXPORT(DlgDefaultProc)
ZR_EMPTY_EXPORT(DumpDialogsToDirectory)
ZR_EMPTY_EXPORT(FpgaCreateRes)
ZR_EMPTY_EXPORT(FpgaCreateResPort)
ZR_EMPTY_EXPORT(FpgaCreateToplevelPort)
ZR_EMPTY_EXPORT(FpgaCreateVirtualRes)
ZR_EMPTY_EXPORT(FpgaGetPortData)
ZR_EMPTY_EXPORT(FpgaGetResData)
ZR_EMPTY_EXPORT(FpgaGetToplevelPortData)
ZR_EMPTY_EXPORT(FpgaGetVirtualResData)
ZR_EMPTY_EXPORT(FpgaUpdateResData)
ZR_EMPTY_EXPORT(FpgaUpdateResPortData)
ZR_EMPTY_EXPORT(FpgaUpdateToplevelPortData)
ZR_EMPTY_EXPORT(FpgaUpdateVirtualResData)
ZR_EMPTY_EXPORT(GetRsrcIDFromName)
ZR_EMPTY_EXPORT(JustInTimeAdvice)
ZR_EMPTY_EXPORT(ZRImageToGIF)
ZR_EMPTY_EXPORT(OpenShowObj)
ZR_EMPTY_EXPORT(ProgrammaticFind)
ZR_EMPTY_EXPORT(RTConnectionActive)
ZR_EMPTY_EXPORT(WSetDocIcon)
