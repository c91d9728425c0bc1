// The compatibility routine table: which routine stands in each slot, what
// the trivial and stand-in slots answer, the stub's fatal report, and the
// table reaching external code.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "platform/process/debug_output.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "app/compat/compat_table.h"
#include "zr/extcode.h"
#include "zr/ui_loop.h"

namespace {

// The named routines of the table as runs of consecutive slots: the first
// slot and the names in slot order.
struct NamedRun {
  int32 first;
  const char *names;
};
const NamedRun kNamedRuns[] = {
    {0, "SwapWL SwapBW RevBL RevBQ Abs Min Max IsDigit IsAlpha IsLower IsUpper"},
    {12, "CPStrSize CPStrCmp CPStrInsert CPStrRemove CPStrReplace CPStrIndex StrLen StrCat StrCpy "
         "StrNCpy StrCmp StrNCmp BlockCmp PStrCat PStrCpy PStrNCpy PStrCaseCmp PPStrCaseCmp "
         "PToCStr CToPStr"},
    {33, "LToPStr PToLStr"},
    {37, "QSort FPrintf"},
    {40, "SPrintf SPrintfp PPrintf PPrintfp"},
    {62, "ConvertNum"},
    {65, "HexChar BinSearch"},
    {69, "Pin"},
    {94, "RandomGen"},
    {96, "MilliSecs TimeInSecs DateCString TimeCString ASCIITime SecsToDate DateToSecs LStrCmp"},
    {264, "TrackSBarEvent TrackSBar DrawSBar AZDisposeHandle AZDisposePtr AZGetHandleSize "
         "AZAppendHandle AZHandToHand AZHLock AZHUnlock AZGetHandleFlags AZSetHandleFlags AZHPurge "
         "AZHNoPurge AZNewHandle AZNewHClr AZNewPtr AZNewPClr AZNewHandleFromBytes AZAppendBytes "
         "AZCopyBytesToHandle AZRecoverHandle AZSetHandleSize AZSetHSzClr"},
    {291, "AZHeapCheck AZCheckHandle AZCheckPtr"},
    {295, "DSDisposePtr DSAppendHandle DSNewPtr DSNewPClr DSNewHandleFromBytes DSAppendBytes "
         "DSCopyBytesToHandle DSRecoverHandle DSSetHSzClr"},
    {307, "DSHeapCheck DSDisposeHandle DSGetHandleSize DSHandToHand DSNewHandle DSNewHClr "
         "DSSetHandleSize DSCheckHandle DSCheckPtr"},
    {317, "ClearMem SwapBlock MoveBlock FCreate FCreateAlways FMOpen"},
    {324, "FMClose FMSeek FMTell FGetEOF FSetEOF FMRead FMWrite FFlush FGetInfo FSetInfo FMove "
         "FCopy FRemove FNewDir FListDir FAddPath FAppendName FRelPath FName FNamePtr FDirName "
         "FVolName FMakePath FEmptyPath FPathToPath FDisposePath FUnFlattenPath FFlattenPath "
         "FDepth"},
    {354, "FNotAPath FPathCpy FTextToPath FLockOrUnlockRange FGetVolInfo"},
    {360, "FPathToAZString FPathCmpLexical FPathCmp RCreateFile ROpenFile RUpdateFile RCloseFile"},
    {368, "RGet RGetAttrs RGetString RGetNamed RCount RCountTypes RDetach RGetInd RGetIndType"},
    {378, "RRelease RSetAttrs"},
    {381, "RSize"},
    {383, "RChanged RRemove RUniqueID RGetInfo RGetIndString"},
    {417, "IClose"},
    {420, "ICreatePict ICreatePixmap ICreateSubImage IDraw"},
    {425, "IGet IGetNamed IGetRect IOpen IPtInImage IRelease IAdd ISetCursor ICopyOffscreen "
         "IDrawOffscreen"},
    {445, "CfgGetDefault"},
    {447, "DBPrintf DBAssert DBMgErr"},
    {451, "DevOpenNamed DevTransfer DevCtrlStat DevCancelRequest DevClose Occur AllocOccur "
         "DeallocOccur AllocOccurHdlr DeallocOccurHdlr OnOccurrence CancelOnOccur OccurAtTime"},
    {653, "HObjListInsert HObjListDelete HObjListSearchDelete HObjListSearch HObjListBringToFront "
         "HCompactObjList"},
    {696, "FlattenData FlatSize"},
    {703, "DataSize"},
    {713, "FlatArrayResize FlatArrayResize2"},
    {717, "FlatVectorResize FlatVectorResize2"},
    {731, "SetArraySize"},
    {841, "OneButtonAlert TwoButtonAlert"},
    {855, "FPathToDSString FStringToPath FPathToText"},
    {859, "ProdDriver RTSetCleanupProc MillisecCmp"},
    {866, "PortInByte PortInWord PortOutByte PortOutWord"},
    {875, "PStrCmp StrNCaseCmp PPStrCmp"},
    {879, "DPtAndRect"},
    {885, "FIsAPath"},
    {887, "NumericArrayResize"},
    {895, "FIsEmptyPath"},
    {945, "GetManagerLong"},
    {970, "ClassifyFloatNumber CheckFPStat"},
    {975, "AZMaxMem DSMaxMem"},
    {984, "WMainLoop"},
    {986, "WActiveDocWind WGetStyle WQuit WQuitNestedMainLoop WDrawGrowIcon WSetCloseable "
         "WIsAtRootLevel HasRezExt PStrHasRezExt PStrAppendRezExt PStrStripRezExt"},
    {999, "FGetAccessRights FSetAccessRights FGetDefPerm FGetDefGroup FStrFitsPat FFindMatchCh "
         "FSetPathType FGetPathType FIsAPathOrNotAPath FIsAPathOfType FAppPath"},
    {1025, "UpdateSBar"},
    {1032, "IGetZRPictBits DSMemStats AZMemStats ToUpper ToLower"},
    {1039, "BindOccurHdlr"},
    {1046, "IGetHostBits IPutHostBits"},
    {1050, "OnOccurrenceWithTimeout HandlerTimedOut"},
    {1053, "DCalcHiliteColor"},
    {1056, "GetZRAppWindHandle FIsARefNum FNewRefNum FDisposeRefNum FRefNumToFD FRefNumToPath "
         "FArrToPath FPathToArr"},
    {1074, "SetKeyboardHandlerProc"},
    {1097, "ZRSetDefaultPrinter"},
    {1467, "LStrPrintf FExists"},
    {1473, "LinkDdeCallback"},
    {1499, "GPIBCloseDevOrUnit"},
    {1554, "MCNewJar MCDisposeJar MCNewCookie MCDisposeCookie MCSetCookieInfo MCGetCookieInfo "
         "MCGetCookieList MCIsACookie"},
    {1563, "IsPunct MCJarSize GetFloat64Time InstallQuitNotification"},
    {1568, "InstallBVTagList"},
    {1585, "CallChain TDStandardize"},
    {1588, "VGetAllOpenSessions"},
    {1594, "FindVIByName"},
    {1602, "SetArraySzAndInflateNewElt"},
    {1611, "LStrCaseCmp"},
    {1644, "FlatHandleResize"},
    {1649, "GetSetZRInfo"},
    {1676, "InterruptSafeOccur"},
    {1679, "VectorResize MCNewBigJar MCGetCookieInfoPtr ThMutexCreate ThMutexAcquire ThMutexRelease "
         "ThMutexDestroy"},
    {1695, "FMGetVolInfo FMGetVolPath"},
    {1724, "SesnToCookie"},
    {1729, "ICreatePCMetaFile ISetupToHDC IRestoreFromHDC"},
};

// In the engine library as loaded by a program: each slot of a routine
// that the library exports by name holds that export. Slot 315 shares the
// routine of slot 293 (checked below). Returns the number of slots found
// wrong, each reported; a library that exports too few of the names counts
// as wrong, so the check cannot pass by finding nothing.
int CheckNamedSlotsInLibrary() {
  void *library = dlopen(ZR_BIN_DIR "/libzrcore.so", RTLD_NOW | RTLD_LOCAL);
  if (!library) return fprintf(stderr, "%s\n", dlerror()), 255;
  const auto *table = static_cast<void *const *>(dlsym(library, "ZRCORETable"));
  if (!table) return fprintf(stderr, "no ZRCORETable\n"), 255;
  int wrong = 0, checked = 0;
  for (const NamedRun &run : kNamedRuns) {
    std::istringstream names(run.names);
    std::string name;
    for (int32 slot = run.first; names >> name; ++slot) {
      void *exported = dlsym(library, name.c_str());
      if (!exported || slot == 315) continue;
      ++checked;
      if (table[slot] != exported) {
        fprintf(stderr, "slot %d does not hold %s\n", int(slot), name.c_str());
        ++wrong;
      }
    }
  }
  if (checked < 200) return fprintf(stderr, "only %d names exported\n", checked), 255;
  return wrong > 254 ? 254 : wrong;
}

template <typename Result>
Result Call(int32 slot) {
  return reinterpret_cast<Result (*)()>(CompatTable()[slot])();
}

}  // namespace

class CompatTableTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(CompatTableTest, EachSlotOfANamedExportHoldsIt) {
  EXPECT_EXIT(_exit(CheckNamedSlotsInLibrary()), testing::ExitedWithCode(0), "");
}

TEST_F(CompatTableTest, TrivialSlots) {
  for (int32 slot : {105, 106, 1590}) {
    SCOPED_TRACE(slot);
    Call<void>(slot);
    EXPECT_EQ(CompatTable()[slot], CompatTable()[105]);
  }
  struct Case {
    int32 slot;
    int32 result;
  };
  const Case cases[] = {{1073, 0}, {1550, 0}, {1591, 0},   {1592, 0},   {1593, 0},  {1567, 53}, {1612, 53},
                        {1613, 53}, {1614, 53}, {1615, 53}, {1641, 7}, {377, -1}, {382, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(Call<int32>(c.slot), c.result);
  }
  // One routine in slots 293 and 315: a NULL pointer gives 3, any other 0.
  EXPECT_EQ(CompatTable()[293], CompatTable()[315]);
  auto check = reinterpret_cast<MgErr (*)(void *)>(CompatTable()[315]);
  int32 word = 0;
  EXPECT_EQ(check(nullptr), 3);
  EXPECT_EQ(check(&word), 0);
  EXPECT_EQ(CompatTable(), ZRCORETable);
}

// Slot 992 is the main loop's level: 1 outside any nested loop.
TEST_F(CompatTableTest, Slot992IsTheMainLoopLevel) {
  EXPECT_EQ(CompatTable()[992], reinterpret_cast<CompatRoutine>(&WIsAtRootLevel));
  EXPECT_EQ(Call<int32>(992), 1);
}

// The routines not built yet answer 53 and say which they are. They are
// listed here so that each one built is struck off knowingly.
TEST_F(CompatTableTest, StandInsLeft) {
  const std::string expected =
      "426 IGetNamed, 431 IAdd, 432 ISetCursor, "
      "451 DevOpenNamed, 452 DevTransfer, "
      "454 DevCancelRequest, "
      "1053 DCalcHiliteColor, 1062 FArrToPath, 1063 FPathToArr, 1074 SetKeyboardHandlerProc, "
      "1097 ZRSetDefaultPrinter, 1499 GPIBCloseDevOrUnit, "
      "1568 InstallBVTagList, 1588 VGetAllOpenSessions, 1724 SesnToCookie";
  std::string listed;
  for (int32 i = 0; i < CompatStandInCount(); ++i) {
    const CompatStandIn &standIn = CompatStandIns()[i];
    listed += (i ? ", " : "") + std::to_string(standIn.slot) + " " + standIn.name;
    SCOPED_TRACE(standIn.name);
    int32 result = 0;
    const std::string log = CaptureDebugOutput([&] { result = Call<int32>(standIn.slot); });
    EXPECT_EQ(result, 53);
    EXPECT_NE(log.find(std::string(standIn.name) + " (slot " + std::to_string(standIn.slot) + ")"),
              std::string::npos)
        << log;
  }
  EXPECT_EQ(listed, expected);
}

// A call through a slot without a routine leaves the first message in the
// debug output and ends the process with the second.
TEST_F(CompatTableTest, StubSlotsEndTheProcess) {
  for (int32 slot : {11, 1700}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(CompatTable()[slot], &CompatTableStub);
    EXPECT_EXIT(
        {
          platform::DebugOutputSetVerbose(true);
          Call<void>(slot);
        },
        testing::ExitedWithCode(1),
        "Called a routine not in the compatibility ZRCORE table!!!(.|\n)*Called a routine not in the "
        "compatibility ZRCORE table");
  }
}

// External code receives the table when its functions are bound, from
// the moment the table is installed until it is removed.
TEST_F(CompatTableTest, ExternalLibraryReceivesTheTable) {
  InstallCompatTable();
  ExtLibModule module = nullptr;
  ASSERT_EQ(LoadExternalLib(ZR_TEST_LIB_DIR "/libextcode_test_lib.so", &module, nullptr), 0);
  void *f = nullptr;
  ASSERT_EQ(LoadExternalFunc("ExtPatchedTable", &module, &f), 0);
  int patches = 0;
  EXPECT_EQ(reinterpret_cast<void *(*)(int *)>(f)(&patches), static_cast<const void *>(ZRCORETable));
  EXPECT_GE(patches, 1);
  RemoveCompatTable();
  EXPECT_EQ(ExtCodeRoutineTable(), nullptr);
  UnloadExternalLib(module);
}
