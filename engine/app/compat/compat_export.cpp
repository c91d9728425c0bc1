// The compatibility routine table and its stub.
//
// The table is written as runs in slot order: R(name) is a routine, runs of
// the stub are written as sums of powers of two (STUBS128 STUBS16 ... is a
// run of 144 stubs), and STANDIN(slot) is the stand-in of a routine not
// built yet (compat_routines.cpp). The size is checked at compile time, and
// the table is reached inside the engine through a hidden name so that a
// launcher's table of the same name cannot take its place.
#include <iterator>

#include "zr/app.h"
#include "zr/byte_order.h"
#include "zr/call_chain.h"
#include "app/compat/compat_table.h"
#include "zr/config.h"
#include "zr/cookie_jar.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/devices.h"
#include "zr/diagram_dde.h"
#include "zr/draw.h"
#include "zr/editor.h"
#include "zr/events.h"
#include "zr/extcode.h"
#include "zr/file_refnums.h"
#include "zr/files.h"
#include "zr/flatten.h"
#include "zr/fpu.h"
#include "zr/geometry.h"
#include "zr/manager_settings.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/occurrences.h"
#include "zr/path.h"
#include "zr/printf.h"
#include "zr/quit.h"
#include "zr/resources.h"
#include "zr/run_time_cleanup.h"
#include "zr/run_time_routine_table.h"
#include "zr/scroll_bar.h"
#include "zr/sorting.h"
#include "zr/strings.h"
#include "zr/thread.h"
#include "zr/time.h"
#include "zr/type_desc.h"
#include "zr/typed_data.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace {

// The engine's shared trivial routines of the table.
void CompatReturnAtOnce(void) {}
// Fills slots 1073, 1550 and 1591 to 1593. It declares no parameters, so arguments passed through
// the table are never looked at and no output argument is written.
int32 CompatReturn0(void) { return 0; }
// Used by slot 1641 alone: the caller gets an ordinary error code that it can handle, where a stub
// slot would end in DAbort.
int32 CompatReturn7(void) { return kErrNotFound; }
// Fills slots 1567 and 1612 to 1615. These slots refuse quietly; a STANDIN slot returns the same
// code but also logs its slot and name.
int32 CompatReturn53(void) { return kErrNotSupported; }
// Fills slots 377 and 382, both inside the run of resource routines.
int32 CompatReturnMinus1(void) { return -1; }

const char *CompatStandInName(int32 slot);

// The stand-in of the routine of the slot: it reports the slot and the
// routine's name and answers 53.
template <int32 Slot>
int32 CompatStandInRoutine(void) {
  // The name is searched for at the time of the call, so a slot without a row in kStandIns still
  // compiles and is logged with an empty name. The cast to long matches the %ld in the format.
  DPrintf("compatibility routine %s (slot %ld) is not built", CompatStandInName(Slot), long(Slot));
  return kErrNotSupported;
}

}  // namespace

// The cast drops the routine's signature, so the compiler cannot tell when a routine sits in the
// wrong slot or its parameters change. A caller has to convert the pointer back to the routine's
// real type before calling it. The name must not be overloaded, since the cast gives no way to
// choose; R_OF does that for slot 1056.
#define R(routine) reinterpret_cast<CompatRoutine>(&routine)
// The exported form of a routine whose name the engine also uses for
// another.
#define R_OF(type, routine) reinterpret_cast<CompatRoutine>(static_cast<type>(&routine))
// The slot is a template argument, so each use makes a separate function that knows its own
// number; a caller passes nothing to identify it. The number must equal the entry's position in
// the table and have a row in kStandIns. Neither is checked when compiling.
#define STANDIN(slot) reinterpret_cast<CompatRoutine>(&CompatStandInRoutine<slot>)
// The comma belongs to the macro, so runs are written side by side without commas, while an R or
// STANDIN entry in front of a run needs its own. The stub is stored without a cast, which compiles
// only while its type matches CompatRoutine.
#define STUBS1 &CompatTableStub,
// From here each macro is the previous one twice, so its number is the count of entries it expands
// to. The run for slots 107 to 263 needs 263 - 107 + 1 = 157 stubs, written as 128 + 16 + 8 + 4 +
// 1.
#define STUBS2 STUBS1 STUBS1
#define STUBS4 STUBS2 STUBS2
#define STUBS8 STUBS4 STUBS4
#define STUBS16 STUBS8 STUBS8
#define STUBS32 STUBS16 STUBS16
#define STUBS64 STUBS32 STUBS32
#define STUBS128 STUBS64 STUBS64
// The largest run, slots 1098 to 1466, has 369 stubs: 256 + 64 + 32 + 16 + 1.
#define STUBS256 STUBS128 STUBS128

extern "C" {
// A const object at namespace scope would otherwise have internal linkage, even inside the extern
// "C" braces. The extern gives it a linker symbol with the plain C name, which the alias after the
// table refers to by string.
[[gnu::visibility("hidden")]] extern const CompatRoutine gCompatTable[];
// An entry's position is its slot number, so adding or dropping one shifts all later slots. To
// fill a slot inside a run, split the run and keep the total: a routine for slot 110 in the run
// 107 to 263 leaves 3 stubs before it (STUBS2 STUBS1) and 153 after it (STUBS128 STUBS16 STUBS8
// STUBS1). The numbers in the comments are only labels and must be kept right by hand.
const CompatRoutine gCompatTable[] = {
    /* 0-10 */ R(SwapWL), R(SwapBW), R(RevBL), R(RevBQ), R(Abs), R(Min), R(Max), R(IsDigit), R(IsAlpha), R(IsLower),
        R(IsUpper),
    /* 11 */ STUBS1
    /* 12-31 */ R(CPStrSize), R(CPStrCmp), R(CPStrInsert), R(CPStrRemove), R(CPStrReplace), R(CPStrIndex), R(StrLen),
        R(StrCat), R(StrCpy), R(StrNCpy), R(StrCmp), R(StrNCmp), R(BlockCmp), R(PStrCat), R(PStrCpy), R(PStrNCpy),
        R(PStrCaseCmp), R(PPStrCaseCmp), R(PToCStr), R(CToPStr),
    /* 32 */ STUBS1
    /* 33-34 */ R(LToPStr), R(PToLStr),
    /* 35-36 */ STUBS2
    /* 37-38 */ R(QSort), R(FPrintf),
    /* 39 */ STUBS1
    /* 40-43 */ R(SPrintf), R(SPrintfp), R(PPrintf), R(PPrintfp),
    /* 44-61 */ STUBS16 STUBS2
    /* 62 */ R(ConvertNum),
    /* 63-64 */ STUBS2
    /* 65-66 */ R(HexChar), R(BinSearch),
    /* 67-68 */ STUBS2
    /* 69 */ R(Pin),
    /* 70-93 */ STUBS16 STUBS8
    /* 94 */ R(RandomGen),
    /* 95 */ STUBS1
    /* 96-103 */ R(MilliSecs), R(TimeInSecs), R(DateCString), R(TimeCString), R(ASCIITime), R(SecsToDate),
        R(DateToSecs), R(LStrCmp),
    /* 104 */ STUBS1
    /* 105-106 */ R(CompatReturnAtOnce), R(CompatReturnAtOnce),
    /* 107-263 */ STUBS128 STUBS16 STUBS8 STUBS4 STUBS1
    /* 264-287 */ R(TrackSBarEvent), R(TrackSBar), R(DrawSBar), R(AZDisposeHandle), R(AZDisposePtr), R(AZGetHandleSize),
        R(AZAppendHandle), R(AZHandToHand), R(AZHLock), R(AZHUnlock), R(AZGetHandleFlags), R(AZSetHandleFlags),
        R(AZHPurge), R(AZHNoPurge), R(AZNewHandle), R(AZNewHClr), R(AZNewPtr), R(AZNewPClr), R(AZNewHandleFromBytes),
        R(AZAppendBytes), R(AZCopyBytesToHandle), R(AZRecoverHandle), R(AZSetHandleSize), R(AZSetHSzClr),
    /* 288-290 */ STUBS2 STUBS1
    /* 291-293 */ R(AZHeapCheck), R(AZCheckHandle), R(AZCheckPtr),
    /* 294 */ STUBS1
    /* 295-303 */ R(DSDisposePtr), R(DSAppendHandle), R(DSNewPtr), R(DSNewPClr), R(DSNewHandleFromBytes),
        R(DSAppendBytes), R(DSCopyBytesToHandle), R(DSRecoverHandle), R(DSSetHSzClr),
    /* 304-306 */ STUBS2 STUBS1
    /* 307-315 */ R(DSHeapCheck), R(DSDisposeHandle), R(DSGetHandleSize), R(DSHandToHand), R(DSNewHandle),
        R(DSNewHClr), R(DSSetHandleSize), R(DSCheckHandle), R(AZCheckPtr),
    /* 316 */ STUBS1
    /* 317-322 */ R(ClearMem), R(SwapBlock), R(MoveBlock), R(FCreate), R(FCreateAlways), R(FMOpen),
    /* 323 */ STUBS1
    /* 324-352 */ R(FMClose), R(FMSeek), R(FMTell), R(FGetEOF), R(FSetEOF), R(FMRead), R(FMWrite), R(FFlush),
        R(FGetInfo), R(FSetInfo), R(FMove), R(FCopy), R(FRemove), R(FNewDir), R(FListDir), R(FAddPath),
        R(FAppendName), R(FRelPath), R(FName), R(FNamePtr), R(FDirName), R(FVolName), R(FMakePath), R(FEmptyPath),
        R(FPathToPath), R(FDisposePath), R(FUnFlattenPath), R(FFlattenPath), R(FDepth),
    /* 353 */ STUBS1
    /* 354-358 */ R(FNotAPath), R(FPathCpy), R(FTextToPath), R(FLockOrUnlockRange), R(FGetVolInfo),
    /* 359 */ STUBS1
    /* 360-366 */ R(FPathToAZString), R(FPathCmpLexical), R(FPathCmp), R(RCreateFile), R(ROpenFile), R(RUpdateFile),
        R(RCloseFile),
    /* 367 */ STUBS1
    /* 368-379 */ R(RGet), R(RGetAttrs), R(RGetString), R(RGetNamed), R(RCount), R(RCountTypes), R(RDetach),
        R(RGetInd), R(RGetIndType), R(CompatReturnMinus1), R(RRelease), R(RSetAttrs),
    /* 380 */ STUBS1
    /* 381-387 */ R(RSize), R(CompatReturnMinus1), R(RChanged), R(RRemove), R(RUniqueID), R(RGetInfo),
        R(RGetIndString),
    /* 388-416 */ STUBS16 STUBS8 STUBS4 STUBS1
    /* 417 */ R(IClose),
    /* 418-419 */ STUBS2
    /* 420-423 */ R(ICreatePict), R(ICreatePixmap), R(ICreateSubImage), R(IDraw),
    /* 424 */ STUBS1
    /* 425-434 */ R(IGet), STANDIN(426), R(IGetRect), R(IOpen), R(IPtInImage), R(IRelease), STANDIN(431),
        STANDIN(432), R(ICopyOffscreen), R(IDrawOffscreen),
    /* 435-444 */ STUBS8 STUBS2
    /* 445 */ R(CfgGetDefault),
    /* 446 */ STUBS1
    /* 447-449 */ R(DBPrintf), R(DBAssert), R(DBMgErr),
    /* 450 */ STUBS1
    /* 451-463 */ STANDIN(451), STANDIN(452), R(DevCtrlStat), STANDIN(454), R(DevClose), R(Occur), R(AllocOccur),
        R(DeallocOccur), R(AllocOccurHdlr), R(DeallocOccurHdlr), R(OnOccurrence), R(CancelOnOccur), R(OccurAtTime),
    /* 464-652 */ STUBS128 STUBS32 STUBS16 STUBS8 STUBS4 STUBS1
    /* 653-658 */ R(HObjListInsert), R(HObjListDelete), R(HObjListSearchDelete), R(HObjListSearch),
        R(HObjListBringToFront), R(HCompactObjList),
    /* 659-695 */ STUBS32 STUBS4 STUBS1
    /* 696-697 */ R(FlattenData), R(FlatSize),
    /* 698-702 */ STUBS4 STUBS1
    /* 703 */ R(DataSize),
    /* 704-712 */ STUBS8 STUBS1
    /* 713-714 */ R(FlatArrayResize), R(FlatArrayResize2),
    /* 715-716 */ STUBS2
    /* 717-718 */ R(FlatVectorResize), R(FlatVectorResize2),
    /* 719-730 */ STUBS8 STUBS4
    /* 731 */ R(SetArraySize),
    /* 732-840 */ STUBS64 STUBS32 STUBS8 STUBS4 STUBS1
    /* 841-842 */ R(OneButtonAlert), R(TwoButtonAlert),
    /* 843-854 */ STUBS8 STUBS4
    /* 855-857 */ R(FPathToDSString), R(FStringToPath), R(FPathToText),
    /* 858 */ STUBS1
    /* 859-861 */ R(ProdDriver), R(RTSetCleanupProc), R(MillisecCmp),
    /* 862-865 */ STUBS4
    /* 866-869 */ R(PortInByte), R(PortInWord), R(PortOutByte), R(PortOutWord),
    /* 870-874 */ STUBS4 STUBS1
    /* 875-877 */ R(PStrCmp), R(StrNCaseCmp), R(PPStrCmp),
    /* 878 */ STUBS1
    /* 879 */ R(DPtAndRect),
    /* 880-884 */ STUBS4 STUBS1
    /* 885 */ R(FIsAPath),
    /* 886 */ STUBS1
    /* 887 */ R(NumericArrayResize),
    /* 888-894 */ STUBS4 STUBS2 STUBS1
    /* 895 */ R(FIsEmptyPath),
    /* 896-944 */ STUBS32 STUBS16 STUBS1
    /* 945 */ R(GetManagerLong),
    /* 946-969 */ STUBS16 STUBS8
    /* 970-971 */ R(ClassifyFloatNumber), R(CheckFPStat),
    /* 972-974 */ STUBS2 STUBS1
    /* 975-976 */ R(AZMaxMem), R(DSMaxMem),
    /* 977-983 */ STUBS4 STUBS2 STUBS1
    /* 984 */ R(WMainLoop),
    /* 985 */ STUBS1
    /* 986-996 */ R(WActiveDocWind), R(WGetStyle), R(WQuit), R(WQuitNestedMainLoop), R(WDrawGrowIcon), R(WSetCloseable),
        R(WIsAtRootLevel), R(HasRezExt), R(PStrHasRezExt), R(PStrAppendRezExt), R(PStrStripRezExt),
    /* 997-998 */ STUBS2
    /* 999-1009 */ R(FGetAccessRights), R(FSetAccessRights), R(FGetDefPerm), R(FGetDefGroup), R(FStrFitsPat),
        R(FFindMatchCh), R(FSetPathType), R(FGetPathType), R(FIsAPathOrNotAPath), R(FIsAPathOfType), R(FAppPath),
    /* 1010-1024 */ STUBS8 STUBS4 STUBS2 STUBS1
    /* 1025 */ R(UpdateSBar),
    /* 1026-1031 */ STUBS4 STUBS2
    /* 1032-1036 */ R(IGetZRPictBits), R(DSMemStats), R(AZMemStats), R(ToUpper), R(ToLower),
    /* 1037-1038 */ STUBS2
    /* 1039 */ R(BindOccurHdlr),
    /* 1040-1045 */ STUBS4 STUBS2
    /* 1046-1047 */ R(IGetHostBits), R(IPutHostBits),
    /* 1048-1049 */ STUBS2
    /* 1050-1051 */ R(OnOccurrenceWithTimeout), R(HandlerTimedOut),
    /* 1052 */ STUBS1
    /* 1053 */ STANDIN(1053),
    /* 1054-1055 */ STUBS2
    /* 1056-1063 */ R_OF(MgErr (*)(int32 *), GetZRAppWindHandle), R(FIsARefNum), R(FNewRefNum), R(FDisposeRefNum),
        R(FRefNumToFD), R(FRefNumToPath), STANDIN(1062), STANDIN(1063),
    /* 1064-1072 */ STUBS8 STUBS1
    /* 1073-1074 */ R(CompatReturn0), STANDIN(1074),
    /* 1075-1096 */ STUBS16 STUBS4 STUBS2
    /* 1097 */ STANDIN(1097),
    /* 1098-1466 */ STUBS256 STUBS64 STUBS32 STUBS16 STUBS1
    /* 1467-1468 */ R(LStrPrintf), R(FExists),
    /* 1469-1472 */ STUBS4
    /* 1473 */ R(LinkDdeCallback),
    /* 1474-1498 */ STUBS16 STUBS8 STUBS1
    /* 1499 */ STANDIN(1499),
    /* 1500-1549 */ STUBS32 STUBS16 STUBS2
    /* 1550 */ R(CompatReturn0),
    /* 1551-1553 */ STUBS2 STUBS1
    /* 1554-1561 */ R(MCNewJar), R(MCDisposeJar), R(MCNewCookie), R(MCDisposeCookie), R(MCSetCookieInfo),
        R(MCGetCookieInfo), R(MCGetCookieList), R(MCIsACookie),
    /* 1562 */ STUBS1
    /* 1563-1568 */ R(IsPunct), R(MCJarSize), R(GetFloat64Time), R(InstallQuitNotification), R(CompatReturn53), STANDIN(1568),
    /* 1569-1584 */ STUBS16
    /* 1585-1586 */ R(CallChain), R(TDStandardize),
    /* 1587 */ STUBS1
    /* 1588 */ STANDIN(1588),
    /* 1589 */ STUBS1
    /* 1590-1594 */ R(CompatReturnAtOnce), R(CompatReturn0), R(CompatReturn0), R(CompatReturn0), R(FindVIByName),
    /* 1595-1601 */ STUBS4 STUBS2 STUBS1
    /* 1602 */ R(SetArraySzAndInflateNewElt),
    /* 1603-1610 */ STUBS8
    /* 1611-1615 */ R(LStrCaseCmp), R(CompatReturn53), R(CompatReturn53), R(CompatReturn53), R(CompatReturn53),
    /* 1616-1640 */ STUBS16 STUBS8 STUBS1
    /* 1641 */ R(CompatReturn7),
    /* 1642-1643 */ STUBS2
    /* 1644 */ R(FlatHandleResize),
    /* 1645-1648 */ STUBS4
    /* 1649 */ R(GetSetZRInfo),
    /* 1650-1675 */ STUBS16 STUBS8 STUBS2
    /* 1676 */ R(InterruptSafeOccur),
    /* 1677-1678 */ STUBS2
    /* 1679-1685 */ R(VectorResize), R(MCNewBigJar), R(MCGetCookieInfoPtr), R(ThMutexCreate), R(ThMutexAcquire),
        R(ThMutexRelease), R(ThMutexDestroy),
    /* 1686-1694 */ STUBS8 STUBS1
    /* 1695-1696 */ R(FMGetVolInfo), R(FMGetVolPath),
    /* 1697-1723 */ STUBS16 STUBS8 STUBS2 STUBS1
    /* 1724 */ STANDIN(1724),
    /* 1725-1728 */ STUBS4
    /* 1729-1731 */ R(ICreatePCMetaFile), R(ISetupToHDC), R(IRestoreFromHDC),
};
// The alias is a second symbol for the same storage, not a copy, so both names show the same
// entries. An alias must name something defined in the same source file, which ties this line to
// the table above. Code here uses gCompatTable instead, because the exported name can be bound to
// another module's symbol at load time.
extern const CompatRoutine ZRCORETable[kCompatTableSlots] __attribute__((alias("gCompatTable")));
}
// The table is defined without a bound so that its real length is counted: slots 0 to 1731 make
// 1732 entries. With a bound in the definition, a short list would be filled up with null pointers
// and still compile. Two swapped entries, or an extra one balanced by a lost one, pass this check.
static_assert(std::size(gCompatTable) == kCompatTableSlots);

namespace {
// Holds one row for each of the 15 STANDIN entries in the table. When such a routine gets built,
// its table entry becomes R(name) and its row here goes too, or CompatStandInCount still counts
// it. The order of rows does not matter to the name lookup.
const CompatStandIn kStandIns[] = {
    {426, "IGetNamed"},
    {431, "IAdd"},
    {432, "ISetCursor"},
    {451, "DevOpenNamed"},
    {452, "DevTransfer"},
    {454, "DevCancelRequest"},
    {1053, "DCalcHiliteColor"},
    {1062, "FArrToPath"},
    {1063, "FPathToArr"},
    {1074, "SetKeyboardHandlerProc"},
    {1097, "ZRSetDefaultPrinter"},
    {1499, "GPIBCloseDevOrUnit"},
    {1568, "InstallBVTagList"},
    {1588, "VGetAllOpenSessions"},
    {1724, "SesnToCookie"},
};
}  // namespace

// The pointer carries no length: valid indexes run from 0 to kCompatTableSlots - 1. The table has
// static storage, so the caller must not free it.
const CompatRoutine *CompatTable(void) { return gCompatTable; }

// One function serves all the stub slots and receives no slot number, so its message cannot say
// which slot was called. To find out, look at the caller in the debugger.
void CompatTableStub(void) {
  DPrintf("Called a routine not in the compatibility ZRCORE table!!!");
  DAbort("Called a routine not in the compatibility ZRCORE table");
}

// The cast only satisfies the setter's parameter type. The array is defined const, so a write
// through this pointer is undefined behaviour and whoever receives it may only read.
void InstallCompatTable(void) { ExtCodeSetRoutineTable(const_cast<CompatRoutine *>(gCompatTable)); }
// Passes null to the same setter and frees nothing, so CompatTable still returns the table
// afterwards and InstallCompatTable can be called again.
void RemoveCompatTable(void) { ExtCodeSetRoutineTable(nullptr); }

// Gives the length of the array that CompatStandIns returns, at present 15, so valid indexes there
// are 0 to 14. It is taken from the array itself and follows when rows are added or removed.
int32 CompatStandInCount(void) { return int32(std::size(kStandIns)); }
const CompatStandIn *CompatStandIns(void) { return kStandIns; }

namespace {
// Searches the rows from the first: slot 426 is found at once, slot 1724 after all 15. The result
// points to a string literal and must not be freed.
const char *CompatStandInName(int32 slot) {
  for (const CompatStandIn &standIn : kStandIns)
    if (standIn.slot == slot) return standIn.name;
  return "";
}
}  // namespace
